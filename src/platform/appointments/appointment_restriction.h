// Reading the restriction texts the month grid builds for the appointment store:
//   [Start] >= "D T" AND [Start] <= "D T" [AND [Categories] = "C" ]
//   [End] >= "D T" AND [Start] <= "D T" [AND [Categories] = "C" ]
// with D and T in the locale forms of FormatShortDate and FormatTimeNoSeconds, each clause
// followed by one space, and every '"' inside C doubled.
#pragma once

#include <string>
#include <string_view>

#include "platform/local_time.h"

namespace wendalore {

struct AppointmentRestriction {
  LocalKey from = 0;      // first second inside, the lower bound's minute
  LocalKey until = 0;     // first second past the upper bound's minute
  bool covering = false;  // `from` bounds the end: the appointments that cover the window
  bool hasCategory = false;
  std::u16string category;  // quotes undoubled
};

// False for any other text, or for dates and times the locale forms would not produce.
bool ParseAppointmentRestriction(std::u16string_view text, AppointmentRestriction* out);

}  // namespace wendalore
