#include "render/holiday_calendars.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "calendar/dates.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "render/render_frame.h"

namespace wendalore {
namespace {

// A date as one number that orders as dates do.
std::int32_t DateNumber(std::int32_t year, std::int32_t month, std::int32_t day) {
  return year * 10000 + month * 100 + day;
}
std::int32_t DateNumber(const SYSTEMTIME& t) { return DateNumber(t.wYear, t.wMonth, t.wDay); }

}  // namespace

std::uint32_t MarkedDays(const Appointment& appointment, std::int16_t year, std::int16_t month) {
  const std::int32_t first = DateNumber(appointment.start);
  // The first day past the appointment.
  const std::int32_t past =
      appointment.allDay ? std::max(DateNumber(appointment.end), first + 1) : first + 1;
  std::uint32_t days = 0;
  const std::int16_t length = DaysInMonth(month, year);
  for (std::int32_t day = 1; day <= length; ++day) {
    const std::int32_t date = DateNumber(year, month, day);
    if (date >= first && date < past) days |= std::uint32_t{1} << day;
  }
  return days;
}

bool StoreHolidayCalendars::HolidaysIn(const std::u16string& path, std::int16_t year,
                                       std::int16_t month, std::uint32_t* days) {
  *days = 0;
  auto [slot, isNew] = stores_.try_emplace(path);
  if (isNew) slot->second = open_(path);
  AppointmentStore* store = slot->second.get();
  const std::int16_t length = DaysInMonth(month, year);
  if (store == nullptr || length == 0) return false;

  struct Session {
    AppointmentStore& store;
    ~Session() { store.Logoff(); }
  } session{*store};
  if (FAILED(store->Logon())) return false;
  Appointment item;
  bool found = false;
  std::uint32_t marked = 0;
  if (FAILED(store->Find(DaysQuery(year, month, 1, length, true), &item, &found))) return false;
  while (found) {
    marked |= MarkedDays(item, year, month);
    if (FAILED(store->FindNext(&item, &found))) return false;
  }
  *days = marked;
  return true;
}

MonthHolidays ChooseHolidays(const HolidaySource& source, std::int16_t year, std::int16_t month,
                             const HolidayFiles& files, Explain& explain) {
  MonthHolidays holidays;
  if (source.kind == HolidayKind::kBuiltin) return holidays;
  holidays.builtin = false;
  if (source.kind == HolidayKind::kNone) return holidays;
  const std::string named = "holidays " + Quoted(source.path);
  if (source.path.empty()) {
    explain.Say(named + " names no calendar: only Sundays are holidays");
    return holidays;
  }
  const std::u16string path = ResolvePictureName(files.baseDirectory, source.path);
  if (path.empty()) {
    explain.Say(named + ": the path is longer than " + std::to_string(kPathCapacity - 1) +
                " characters, only Sundays are holidays");
    return holidays;
  }
  if (!files.calendars.HolidaysIn(path, year, month, &holidays.days)) {
    holidays.days = 0;
    explain.Say(named + ": no calendar file or folder can be read at " + Utf16ToUtf8(path) +
                ", only Sundays are holidays");
    return holidays;
  }
  if (explain.Listening()) {
    std::string days;
    for (int day = 1; day <= 31; ++day) {
      if ((holidays.days >> day & 1u) == 0) continue;
      days += (days.empty() ? " " : ", ") + std::to_string(day);
    }
    char shown[16];
    std::snprintf(shown, sizeof shown, "%04d-%02d", year, month);
    explain.Say(named + " (" + Utf16ToUtf8(path) + ") in " + shown + ": " +
                (days.empty() ? std::string("no day besides Sundays") : "days" + days));
  }
  return holidays;
}

}  // namespace wendalore
