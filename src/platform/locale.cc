/*
 * Formats a date or time of day into a local array, then copies it out whole or not at all, so a
 * rejected value or a short buffer leaves the caller's text as it was.
 */
#include "platform/locale.h"

#include <cstddef>

#include "platform/local_time.h"

namespace wendalore {
namespace {

// Appends `value` in decimal with at least `minDigits` digits.
std::size_t AppendNumber(char16_t* out, std::size_t at, unsigned value, int minDigits) {
  // Ten digits hold the largest 32-bit value, 4294967295.
  char16_t digits[10];
  int count = 0;
  // Runs at least once, so 0 yields a digit. Digits come out lowest first and are reversed on the
  // way into out.
  do {
    digits[count++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count < minDigits) digits[count++] = u'0';
  while (count > 0) out[at++] = digits[--count];
  return at;
}

void CopyOut(const char16_t* text, std::size_t length, char16_t* buffer, int capacity) {
  // The extra unit is for the terminator: "2008/02/29" needs a capacity of 11.
  if (buffer == nullptr || capacity <= 0 || length + 1 > static_cast<std::size_t>(capacity)) {
    return;
  }
  for (std::size_t i = 0; i < length; ++i) buffer[i] = text[i];
  buffer[length] = u'\0';
}

}  // namespace

void FormatShortDate(const SYSTEMTIME& t, char16_t* buffer, int capacity) {
  if (t.wYear < kLocaleFirstYear || t.wYear > kLocaleLastYear || t.wMonth < 1 || t.wMonth > 12 ||
      t.wDay < 1 || t.wDay > DaysInMonthOfYear(t.wYear, t.wMonth)) {
    return;
  }
  // A five-digit year makes the longest text, 11 units.
  char16_t text[16];
  std::size_t n = AppendNumber(text, 0, t.wYear, 4);
  text[n++] = u'/';
  n = AppendNumber(text, n, t.wMonth, 2);
  text[n++] = u'/';
  n = AppendNumber(text, n, t.wDay, 2);
  CopyOut(text, n, buffer, capacity);
}

void FormatTimeNoSeconds(const SYSTEMTIME& t, char16_t* buffer, int capacity) {
  if (t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 || t.wMilliseconds > 999) return;
  char16_t text[8];
  std::size_t n = AppendNumber(text, 0, t.wHour, 1);
  text[n++] = u':';
  n = AppendNumber(text, n, t.wMinute, 2);
  CopyOut(text, n, buffer, capacity);
}

}  // namespace wendalore
