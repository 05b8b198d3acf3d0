// The holidays an element colours: the built-in table, none besides Sundays, or the days that a
// calendar named by the layout marks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "calendar/dates.h"
#include "layout/element.h"
#include "platform/appointments/appointments.h"
#include "platform/explain.h"
#include "platform/files.h"

namespace wendalore {

// The holiday calendars a layout names, asked one month at a time.
class HolidayCalendars {
 public:
  HolidayCalendars() = default;
  HolidayCalendars(const HolidayCalendars&) = delete;
  HolidayCalendars& operator=(const HolidayCalendars&) = delete;
  virtual ~HolidayCalendars() = default;

  // Sets *days to the days of the month of `month` that the calendar at `path` (an iCalendar
  // file or a folder of them, absolute) marks, bit d for day d. False, with *days 0, when the
  // calendar cannot be read. A calendar is read at most once, however often it is asked.
  virtual bool HolidaysIn(const std::u16string& path, CivilDate month, std::uint32_t* days) = 0;
};

// Holiday calendars read through appointment stores, one store per file or folder (told apart
// by its identity, however the paths that reach it are spelt: "h", "h/", "./h", a link), made at
// the first question about it and kept for the run, so that each calendar is read once.
class StoreHolidayCalendars final : public HolidayCalendars {
 public:
  // Makes the store of a calendar path; null when the path names no calendar.
  using StoreOpener = std::function<std::unique_ptr<AppointmentStore>(const std::u16string& path)>;
  // `files` (which must outlive the value) tells which file or folder a path reaches.
  StoreHolidayCalendars(FileSystem& files, StoreOpener open)
      : files_(files), open_(std::move(open)) {}

  bool HolidaysIn(const std::u16string& path, CivilDate month, std::uint32_t* days) override;

 private:
  // A store's key: the identity of what its path reached, or the path when it reached nothing.
  using Key = std::variant<FileIdentity, std::u16string>;

  FileSystem& files_;
  StoreOpener open_;
  std::map<std::u16string, Key> keys_;
  std::map<Key, std::unique_ptr<AppointmentStore>> stores_;
};

// The days of the month of `month` an appointment marks, bit d for day d: every day an all-day
// one covers (its end day not included; its first day when it ends no later than it starts), the
// start day of a timed one.
std::uint32_t MarkedDays(const Appointment& appointment, CivilDate month);

// The holiday calendars a layout names, resolved against the base directory as pictures are.
struct HolidayFiles {
  HolidayCalendars& calendars;
  const std::u16string& baseDirectory;
};

// The holidays of one shown month.
struct MonthHolidays {
  bool builtin = true;     // the built-in table decides
  std::uint32_t days = 0;  // otherwise bit d marks day d; Sundays count in every case
};

// The holidays `source` gives for the month of `month`. A calendar path that is empty, too long
// or unreadable gives Sundays only, and so does the built-in table in a year it does not cover;
// `explain` hears which days a calendar marked, or why none.
MonthHolidays ChooseHolidays(const HolidaySource& source, CivilDate month,
                             const HolidayFiles& files, Explain& explain);

}  // namespace wendalore
