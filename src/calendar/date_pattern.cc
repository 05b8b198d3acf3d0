#include "calendar/date_pattern.h"

#include <cstdint>

namespace wendalore {
namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Appends to a bounded buffer; the first unit that does not fit ends the output, and takes back
// a high surrogate whose partner it is.
class Output {
 public:
  Output(char16_t* out, std::size_t size) : out_(out), capacity_(size - 1) {}

  void Put(char16_t c) {
    if (full_) return;
    if (length_ == capacity_) {
      full_ = true;
      if (length_ > 0 && IsHighSurrogate(out_[length_ - 1]) && IsLowSurrogate(c)) --length_;
      out_[length_] = u'\0';
      return;
    }
    out_[length_++] = c;
    out_[length_] = u'\0';
  }

  // A name slot, read up to its terminator and never past its end.
  template <std::size_t Size>
  void PutName(const char16_t (&slot)[Size]) {
    for (std::size_t i = 0; i < Size && slot[i] != u'\0'; ++i) Put(slot[i]);
  }

  // A number as "%d", or as "%02d" when `twoDigits`.
  void PutNumber(unsigned number, bool twoDigits) {
    char16_t digits[8];
    int count = 0;
    do {
      digits[count++] = static_cast<char16_t>(u'0' + number % 10);
      number /= 10;
    } while (number != 0);
    if (twoDigits && count < 2) digits[count++] = u'0';
    while (count > 0) Put(digits[--count]);
  }

  bool Full() const { return full_; }

 private:
  char16_t* out_;
  std::size_t capacity_;
  std::size_t length_ = 0;
  bool full_ = false;
};

// The pattern's text for `date`, with the names of `weekday` (0 Sunday) in the weekday fields.
void Expand(const char16_t* pattern, CivilDate date, int weekday, const NameTables& names,
            char16_t* out, std::size_t outSize) {
  if (out == nullptr || outSize == 0) return;
  const auto day = static_cast<unsigned>(date.Day());
  const auto month = static_cast<unsigned>(date.Month());
  const auto year = static_cast<unsigned>(date.Year());
  Output output(out, outSize);
  out[0] = u'\0';
  if (pattern == nullptr) return;
  const char16_t* p = pattern;
  while (*p != u'\0' && !output.Full()) {
    const char16_t letter = *p;
    if (letter != u'd' && letter != u'M' && letter != u'y' && letter != u'g') {
      output.Put(letter);
      ++p;
      continue;
    }
    std::size_t run = 0;
    while (*p == letter) {
      ++run;
      ++p;
    }
    if (letter == u'd') {
      if (run <= 2) {
        output.PutNumber(day, run == 2);
      } else if (run == 3) {
        output.PutName(names.shortWeekdayNames[weekday]);
      } else {
        output.PutName(names.longWeekdayNames[weekday]);
      }
    } else if (letter == u'M') {
      if (run <= 2) {
        output.PutNumber(month, run == 2);
      } else if (run == 3) {
        output.PutName(names.shortMonthNames[month - 1]);
      } else {
        output.PutName(names.longMonthNames[month - 1]);
      }
    } else if (letter == u'y') {
      if (run <= 2) {
        output.PutNumber(year % 100u, true);
      } else {
        output.PutNumber(year, false);
      }
    }
  }
}

}  // namespace

void FormatDatePattern(const char16_t* pattern, CivilDate date, const NameTables& names,
                       char16_t* out, std::size_t outSize) {
  Expand(pattern, date, date.Weekday(), names, out, outSize);
}

CivilDate MeasuringDate() { return CivilDate::Clamped(2033, 12, 23); }

void FormatMeasuringText(const char16_t* pattern, const NameTables& names, char16_t* out,
                         std::size_t outSize) {
  Expand(pattern, MeasuringDate(), 0, names, out, outSize);
}

}  // namespace wendalore
