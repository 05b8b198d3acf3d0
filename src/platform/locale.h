// The user locale's date and time forms.
#pragma once

#include "platform/types.h"

namespace wendalore {

// The short date "yyyy/MM/dd". A date the locale rejects, or a text that does not fit
// `capacity` with its terminator, leaves the buffer untouched.
void FormatShortDate(const SYSTEMTIME& t, char16_t* buffer, int capacity);
// The time of day without seconds, "H:mm". Out-of-range times leave the buffer untouched.
void FormatTimeNoSeconds(const SYSTEMTIME& t, char16_t* buffer, int capacity);

}  // namespace wendalore
