#include "support/fake_appointment_store.h"

#include <algorithm>

#include "platform/appointments/appointment_restriction.h"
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

HRESULT FakeAppointmentStore::Find(std::u16string_view restriction, Appointment* item,
                                   bool* found) {
  calls.push_back("Find");
  findRestrictions.emplace_back(restriction);
  const int index = findCount++;
  matches_.clear();
  next_ = 0;
  if (found != nullptr) *found = false;
  if (index == failFindAt) return E_FAIL;
  if (!applyRestriction) {
    for (const FakeAppointment& a : appointments) matches_.push_back(&a);
    return Deliver(item, found);
  }
  AppointmentRestriction parsed;
  if (!ParseAppointmentRestriction(restriction, &parsed)) return E_FAIL;
  auto key = [](const FakeAppointment* a) { return KeyOf(a->start); };
  for (const FakeAppointment& a : appointments) {
    const LocalKey k = key(&a);
    if (parsed.covering ? (k >= parsed.until || KeyOf(EndOf(a)) < parsed.from)
                        : (k < parsed.from || k >= parsed.until)) {
      continue;
    }
    if (parsed.hasCategory && std::find(a.categories.begin(), a.categories.end(),
                                        parsed.category) == a.categories.end()) {
      continue;
    }
    matches_.push_back(&a);
  }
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
  if (next_ >= matches_.size()) return S_OK;
  const FakeAppointment& a = *matches_[next_++];
  item->subject = a.subject;
  item->start = a.start;
  item->end = EndOf(a);
  item->allDay = a.allDay;
  *found = true;
  return S_OK;
}

}  // namespace wendalore
