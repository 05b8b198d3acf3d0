// One event's block read into what searches need of it: its start and zone, its length,
// subject, location, categories, status, and for a series its rules and dates. What is written
// plainly is read here; libical reads the rest, and an event written plainly throughout never
// reaches it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/appointments/ical_recurrence.h"
#include "platform/appointments/recurrence_rule.h"
#include "platform/appointments/wall_time.h"
#include "platform/appointments/zones.h"
#include "platform/local_time.h"

namespace wendalore {

// An EXDATE time of a timed series as written, put on the local clock (PlaceExdate) only when a
// search comes near it: a long-kept series has many, and a search needs few.
struct PendingExdate {
  WallSeconds wall = 0;
  Zone zone;         // the zone it is read in
  bool utc = false;  // written as UTC
};

struct ParsedEvent {
  bool usable = false;  // false: no readable start, or not an event at all
  bool cancelled = false;
  std::u16string subject;
  std::u16string location;
  std::vector<std::u16string> categories;
  Zone zone;
  bool isDate = false;
  WallSeconds startWall = 0;
  LocalKey startKey = 0;
  // How long each occurrence lasts, to DTEND or for DURATION; without either (or with an end
  // before the start) a date lasts its day and a time no time at all.
  std::int64_t length = 0;
  std::vector<RecurrenceRule> rules;  // COUNT already turned into UNTIL where it could be
  std::vector<LocalKey> rdates;
  std::vector<LocalKey> exdates;              // the EXDATE times placed as they were read
  std::vector<PendingExdate> pendingExdates;  // the others, by their wall-clock time
  // Days of the series' wall clock: the DATE values of a timed series, every value of an
  // all-day one.
  std::vector<std::int64_t> exdateDays;
  bool hasRecurrenceId = false;
  bool thisAndFuture = false;
  bool recurrenceIdIsDate = false;
  LocalKey recurrenceIdKey = 0;
  std::int64_t recurrenceIdDay = 0;  // the date it names as an occurrence of an all-day series
};

// Parses the event whose lines are `block` (BEGIN:VEVENT to END:VEVENT), with the zones of its
// file. A change of one occurrence (`isChange`) is read without rules and dates; `seriesZone`,
// the zone of the series it changes when known, names the occurrence. Walking a rule with
// COUNT to its end is paid from `budget`.
// Where a pending EXDATE falls on the local clock; false when it falls nowhere.
bool PlaceExdate(const PendingExdate& exdate, const LocalZone& local, LocalKey* key);

ParsedEvent ParseEvent(std::string_view block, bool isChange, const Zone* seriesZone,
                       CalendarZones& zones, WalkBudget budget);

}  // namespace wendalore
