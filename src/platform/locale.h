// The user locale's date and time texts: the short date "yyyy/MM/dd" and the time without
// seconds "H:mm", e.g. "2008/02/29" and "23:59".
#pragma once

#include "platform/types.h"

namespace wendalore {

// Write the text and its terminator into `buffer`. A date outside what the locale accepts (month
// outside 1-12, a day not in the month, a year outside 1601-30827), a time of day out of range,
// or a text that does not fit in `capacity` units leaves the buffer untouched.
void FormatShortDate(const SYSTEMTIME& t, char16_t* buffer, int capacity);
void FormatTimeNoSeconds(const SYSTEMTIME& t, char16_t* buffer, int capacity);

// The range of years the locale forms accept.
constexpr int kLocaleFirstYear = 1601;
constexpr int kLocaleLastYear = 30827;

}  // namespace wendalore
