// An in-memory appointment store for tests: holds given appointments, records every call, and
// fails on demand.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/appointments/appointments.h"

namespace wendalore {

struct FakeAppointment {
  std::u16string subject;
  SYSTEMTIME start;  // local time
  std::vector<std::u16string> categories;
  // Absent: the start, or for an all-day appointment 00:00 of the next day.
  std::optional<SYSTEMTIME> end = std::nullopt;
  bool allDay = false;
  std::u16string location = {};
  std::u16string calendarName = {};
};

class FakeAppointmentStore final : public AppointmentStore {
 public:
  // What to deliver. With `applyQuery` (the default) a search reads its query as the real store
  // does: only appointments inside the window (covering it, for a covering query), carrying the
  // category and containing the subject are delivered, in start order. Without it every search
  // delivers all appointments in list order.
  std::vector<FakeAppointment> appointments;
  bool applyQuery = true;
  // What LeftOutStarts says after every search.
  bool leftOutStarts = false;

  // Failures on demand: Logon returns `logonResult`; the Find call with index `failFindAt` and
  // the FindNext call with index `failFindNextAt` (both counted from 0 over the store's life)
  // return E_FAIL; -1 never fails.
  HRESULT logonResult = S_OK;
  int failFindAt = -1;
  int failFindNextAt = -1;

  // What happened, in order: "Logon", "Logoff", "Find", "FindNext".
  std::vector<std::string> calls;
  std::vector<AppointmentQuery> findQueries;
  int logonCount = 0;
  int logoffCount = 0;
  int findCount = 0;
  int findNextCount = 0;

  HRESULT Logon() override;
  void Logoff() override;
  HRESULT Find(const AppointmentQuery& query, Appointment* item, bool* found) override;
  HRESULT FindNext(Appointment* item, bool* found) override;
  bool LeftOutStarts() const override { return leftOutStarts; }

 private:
  HRESULT Deliver(Appointment* item, bool* found);

  std::vector<const FakeAppointment*> matches_;
  std::size_t next_ = 0;
};

}  // namespace wendalore
