/*
 * Plays a search over the appointments a test supplies. Find rebuilds the list of matches and
 * hands out the first, and FindNext moves a shared cursor on to the next, both through Deliver.
 * The matches are pointers into the appointments list, so that list must stay unchanged between a
 * Find and its last FindNext. Calls are recorded and counted before a forced failure, so a failed
 * call uses up an index too.
 */
#include "support/fake_appointment_store.h"

#include <algorithm>

#include "platform/local_time.h"

namespace wendalore {
namespace {

LocalKey KeyOf(const SYSTEMTIME& t) {
  return MakeLocalKey(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

SYSTEMTIME EndOf(const FakeAppointment& a) {
  if (a.end) return *a.end;
  return a.allDay ? SystemTimeFromLocalKey(KeyOf(a.start) + kSecondsPerDay) : a.start;
}

}  // namespace

HRESULT FakeAppointmentStore::Logon() {
  calls.push_back("Logon");
  ++logonCount;
  return logonResult;
}

void FakeAppointmentStore::Logoff() {
  calls.push_back("Logoff");
  ++logoffCount;
}

HRESULT FakeAppointmentStore::Find(const AppointmentQuery& query, Appointment* item,
                                   bool* found) {
  calls.push_back("Find");
  findQueries.push_back(query);
  const int index = findCount++;
  // Emptied before the forced failure below, so a FindNext after a failed Find has nothing left
  // over from an earlier search.
  matches_.clear();
  next_ = 0;
  if (found != nullptr) *found = false;
  if (index == failFindAt) return E_FAIL;
  if (!applyQuery) {
    for (const FakeAppointment& a : appointments) matches_.push_back(&a);
    return Deliver(item, found);
  }
  auto key = [](const FakeAppointment* a) { return KeyOf(a->start); };
  for (const FakeAppointment& a : appointments) {
    const LocalKey k = key(&a);
    // A covering query keeps what starts before until and ends at or after from, so an end equal
    // to from still matches. Otherwise the start alone decides, with from included and until
    // excluded.
    if (query.covering ? (k >= query.until || KeyOf(EndOf(a)) < query.from)
                       : (k < query.from || k >= query.until)) {
      continue;
    }
    if (!PassesFilters(query, a.categories, a.subject)) continue;
    matches_.push_back(&a);
  }
  // Stable, so appointments with equal starts keep their list order.
  std::stable_sort(
      matches_.begin(), matches_.end(),
      [&](const FakeAppointment* x, const FakeAppointment* y) { return key(x) < key(y); });
  return Deliver(item, found);
}

HRESULT FakeAppointmentStore::FindNext(Appointment* item, bool* found) {
  calls.push_back("FindNext");
  const int index = findNextCount++;
  if (found != nullptr) *found = false;
  if (index == failFindNextAt) return E_FAIL;
  return Deliver(item, found);
}

HRESULT FakeAppointmentStore::Deliver(Appointment* item, bool* found) {
  if (item == nullptr || found == nullptr) return E_FAIL;
  *found = false;
  // Running out of matches is a success with found left false, not an error.
  if (next_ >= matches_.size()) return S_OK;
  const FakeAppointment& a = *matches_[next_++];
  item->subject = a.subject;
  item->start = a.start;
  item->end = EndOf(a);
  item->allDay = a.allDay;
  item->location = a.location;
  item->categories = a.categories;
  item->calendarName = a.calendarName;
  *found = true;
  return S_OK;
}

}  // namespace wendalore
