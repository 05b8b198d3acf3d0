// The appointment store: the user's calendar, searched with restriction texts.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace wendalore {

struct Appointment {
  std::u16string subject;
  SYSTEMTIME start;  // local time
  // Local time. An all-day appointment runs from 00:00 of its first day to 00:00 of the day
  // after its last; one that lasts no time ends where it starts.
  SYSTEMTIME end;
  bool allDay = false;
};

// A restriction text holds two bounds in the locale forms of FormatShortDate and
// FormatTimeNoSeconds and optionally a [Categories] = "..." clause. Either both bound [Start],
// for the appointments that start within the minutes between them, e.g.
//   [Start] >= "2008/02/01 0:00" AND [Start] <= "2008/02/29 23:59" AND [Categories] = "Work"
// or the first bounds [End], for those that cover any of those minutes: that start by the upper
// bound's minute and end at or after the lower bound, e.g.
//   [End] >= "2008/02/01 0:00" AND [Start] <= "2008/02/29 23:59"
class AppointmentStore {
 public:
  AppointmentStore() = default;
  AppointmentStore(const AppointmentStore&) = delete;
  AppointmentStore& operator=(const AppointmentStore&) = delete;
  virtual ~AppointmentStore() = default;

  // Opens a session; S_OK or a failure code. Logoff is called after every Logon, failed or not.
  virtual HRESULT Logon() = 0;
  virtual void Logoff() = 0;
  // Starts a search. S_OK with *found telling whether *item holds the first match, in start
  // order; a failure code when the restriction cannot be read or the store cannot be searched.
  virtual HRESULT Find(std::u16string_view restriction, Appointment* item, bool* found) = 0;
  // The next match of the last Find; S_OK with *found false after the last one.
  virtual HRESULT FindNext(Appointment* item, bool* found) = 0;
};

}  // namespace wendalore
