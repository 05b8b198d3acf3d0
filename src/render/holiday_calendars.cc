/*
 * Works out which days of a month count as holidays. ChooseHolidays answers at once for the
 * built-in table or for none; otherwise it resolves the layout's path and asks the
 * HolidayCalendars it was handed. StoreHolidayCalendars answers that question from an appointment
 * store, and MarkedDays turns each appointment found into bits of the month's mask. When a
 * calendar cannot be used the mask stays 0, and the Explain object is told the reason.
 */
#include "render/holiday_calendars.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "calendar/holidays.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "render/appointment_icons.h"
#include "render/render_frame.h"

namespace wendalore {
namespace {

// A month as the explanations write it, "2032-03".
std::string MonthText(CivilDate month) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d", month.Year(), month.Month());
  return text;
}

}  // namespace

std::uint32_t MarkedDays(const Appointment& appointment, CivilDate month) {
  const CivilDate first = LocalDateOf(appointment.start);
  // The first day past the appointment.
  const CivilDate past = appointment.allDay
                             ? std::max(LocalDateOf(appointment.end), first.AddDays(1))
                             : first.AddDays(1);
  std::uint32_t days = 0;
  const CivilDate start = month.FirstOfMonth();
  // Walking the month instead of the appointment clips long entries to this month and bounds the
  // work to 31 steps. An all-day entry from 30 April to an end of 3 May, asked for May, sets bits
  // 1 and 2, giving 6.
  for (int day = 1; day <= month.DaysInMonth(); ++day) {
    const CivilDate date = start.AddDays(day - 1);
    if (date >= first && date < past) days |= std::uint32_t{1} << day;
  }
  return days;
}

// Two maps lead to a store: keys_ takes the path as spelt to a key, and stores_ takes the key to
// the store. The file status is asked only the first time a spelling is seen.
bool StoreHolidayCalendars::HolidaysIn(const std::u16string& path, CivilDate month,
                                       std::uint32_t* days) {
  *days = 0;
  // The path itself is the provisional key. It stays the key when nothing exists there, so two
  // different missing paths do not share an entry.
  auto [known, isNewPath] = keys_.try_emplace(path, path);
  if (isNewPath) {
    const FileStatus status = files_.StatusOf(Utf16ToUtf8(path));
    if (status.kind != FileKind::kMissing) known->second = status.identity;
  }
  auto [slot, isNew] = stores_.try_emplace(known->second);
  // A null result is kept in the map too, so a path that names no calendar is not opened again.
  if (isNew) slot->second = open_(path);
  AppointmentStore* store = slot->second.get();
  if (store == nullptr) return false;

  // Logs off on every return below. It is built before Logon, so Logoff also runs when Logon
  // fails.
  struct Session {
    AppointmentStore& store;
    ~Session() { store.Logoff(); }
  } session{*store};
  if (FAILED(store->Logon())) return false;
  Appointment item;
  bool found = false;
  // Bits gather here and reach *days only after the last item, so a failure midway leaves 0 and
  // not half a month.
  std::uint32_t marked = 0;
  if (FAILED(store->Find(MonthQuery(month, true), &item, &found))) return false;
  while (found) {
    marked |= MarkedDays(item, month);
    if (FAILED(store->FindNext(&item, &found))) return false;
  }
  *days = marked;
  return true;
}

namespace {

// The built-in table is Japan's, whatever the names and the layout: a user who did not ask for
// it learns why a day is red.
void ExplainBuiltinTable(CivilDate month, Explain& explain) {
  if (!explain.Listening()) return;
  if (!HolidayTableCovers(month.Year())) {
    explain.Say("the built-in holidays cover the years " +
                std::to_string(kHolidayTableFirstYear) + " to " +
                std::to_string(kHolidayTableLastYear) + ": in " + MonthText(month) +
                " only Sundays are holidays");
    return;
  }
  std::string days;
  int count = 0;
  const CivilDate first = month.FirstOfMonth();
  for (int day = 0; day < first.DaysInMonth(); ++day) {
    const CivilDate date = first.AddDays(day);
    // Sundays are left out of the list because they count as holidays anyway, even when the table
    // names one.
    if (date.Weekday() == 0 || !IsHoliday(date)) continue;
    // The leading blank joins the list to "day" or "days" in the sentence: 3, 4 and 5 give " 3, 4,
    // 5".
    days += (days.empty() ? " " : ", ") + std::to_string(date.Day());
    ++count;
  }
  explain.Say("holidays: the built-in table of Japan's national holidays as they were in "
              "2003-2006, used for every year from " + std::to_string(kHolidayTableFirstYear) +
              " to " + std::to_string(kHolidayTableLastYear) + "; in " + MonthText(month) +
              " it marks " +
              (days.empty() ? std::string("no day besides Sundays")
                            : (count == 1 ? "day" : "days") + days) +
              " (holidays=\"none\" marks Sundays alone, holidays=\"FILE.ics\" takes a "
              "calendar of your country's public holidays)");
}

}  // namespace

MonthHolidays ChooseHolidays(const HolidaySource& source, CivilDate month,
                             const HolidayFiles& files, Explain& explain) {
  MonthHolidays holidays;
  if (source.kind == HolidayKind::kBuiltin) {
    ExplainBuiltinTable(month, explain);
    return holidays;
  }
  // From here on the mask decides, and it is still 0, so each early return below means Sundays
  // only.
  holidays.builtin = false;
  if (source.kind == HolidayKind::kNone) return holidays;
  const std::string named = "holidays " + Quoted(source.path);
  // Tested before resolving, since an empty name would resolve to the base directory itself.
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
  if (!files.calendars.HolidaysIn(path, month, &holidays.days)) {
    // Cleared here as well, so the result does not depend on what an implementation leaves behind
    // on failure.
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
    explain.Say(named + " (" + Utf16ToUtf8(path) + ") in " + MonthText(month) + ": " +
                (days.empty() ? std::string("no day besides Sundays") : "days" + days));
  }
  return holidays;
}

}  // namespace wendalore
