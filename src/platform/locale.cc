#include "platform/locale.h"

#include <cstdio>

namespace wendalore {
namespace {

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int MonthLength(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

void CopyOut(const char* text, int length, char16_t* buffer, int capacity) {
  if (!buffer || length < 0 || length + 1 > capacity) return;
  for (int i = 0; i < length; ++i) buffer[i] = static_cast<char16_t>(text[i]);
  buffer[length] = u'\0';
}

}  // namespace

void FormatShortDate(const SYSTEMTIME& t, char16_t* buffer, int capacity) {
  if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
      t.wDay > MonthLength(t.wMonth, t.wYear)) {
    return;
  }
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%04u/%02u/%02u", unsigned{t.wYear},
                              unsigned{t.wMonth}, unsigned{t.wDay});
  CopyOut(text, n, buffer, capacity);
}

void FormatTimeNoSeconds(const SYSTEMTIME& t, char16_t* buffer, int capacity) {
  if (t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 || t.wMilliseconds > 999) return;
  char text[16];
  const int n =
      std::snprintf(text, sizeof text, "%u:%02u", unsigned{t.wHour}, unsigned{t.wMinute});
  CopyOut(text, n, buffer, capacity);
}

}  // namespace wendalore
