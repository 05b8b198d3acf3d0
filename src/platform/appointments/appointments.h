// The appointment store: the user's calendar, searched with restriction texts.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace wendalore {

struct Appointment {
  std::u16string subject;
  SYSTEMTIME start;  // local time
};

// A restriction text holds two bounds on [Start] in the locale forms of FormatShortDate and
// FormatTimeNoSeconds and optionally a [Categories] = "..." clause, e.g.
//   [Start] >= "2008/02/01 0:00" AND [Start] <= "2008/02/29 23:59" AND [Categories] = "Work"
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
