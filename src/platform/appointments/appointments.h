// The appointment store: the user's calendar, searched with typed queries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/local_time.h"
#include "platform/types.h"

namespace wendalore {

struct Appointment {
  std::u16string subject;
  SYSTEMTIME start;  // local time
  // Local time. An all-day appointment runs from 00:00 of its first day to 00:00 of the day
  // after its last; one that lasts no time ends where it starts.
  SYSTEMTIME end;
  bool allDay = false;
  std::u16string location;
  std::vector<std::u16string> categories;
  // The calendar it came from: its X-WR-CALNAME, else the name of its folder or file.
  std::u16string calendarName;
};

// What a search delivers: the appointments that start within [from, until), or (`covering`)
// those that cover any second of it, i.e. start before `until` and end at or after `from`
// (one that lasts no time ends where it starts); of those, the ones carrying `category` among
// their categories and whose subject contains `subject` (see ContainsText), when given.
struct AppointmentQuery {
  LocalKey from = 0;   // first second inside
  LocalKey until = 0;  // first second past
  bool covering = false;
  std::optional<std::u16string> category;  // compared exactly
  std::optional<std::u16string> subject;
  // How many starts of one series on one local day the search can use, counted from the first
  // that reaches the window: of a series finer than a day no more are listed (and the day's
  // last), nor more than that many in all, as a list read from its beginning uses. Without it,
  // what marking the days needs.
  std::optional<std::size_t> startsPerSeriesDay;

  bool operator==(const AppointmentQuery&) const = default;
};

// The window of `days` whole local days from 00:00 of the given day.
inline AppointmentQuery DaysQuery(std::int64_t year, int month, int day, std::int64_t days,
                                  bool covering) {
  AppointmentQuery query;
  query.from = MakeLocalKey(year, month, day, 0, 0, 0);
  query.until = query.from + days * kSecondsPerDay;
  query.covering = covering;
  return query;
}

// Whether `pattern` occurs in `text` as a run of UTF-16 units, compared exactly (case-sensitive,
// no normalisation); an empty pattern occurs everywhere.
inline bool ContainsText(std::u16string_view text, std::u16string_view pattern) {
  return text.find(pattern) != std::u16string_view::npos;
}

// Whether an appointment with these categories and subject passes the query's filters.
inline bool PassesFilters(const AppointmentQuery& query,
                          const std::vector<std::u16string>& categories,
                          std::u16string_view subject) {
  if (query.category) {
    bool carried = false;
    for (const std::u16string& c : categories) carried = carried || c == *query.category;
    if (!carried) return false;
  }
  return !query.subject || ContainsText(subject, *query.subject);
}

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
  // order; a failure code when the store cannot be searched.
  virtual HRESULT Find(const AppointmentQuery& query, Appointment* item, bool* found) = 0;
  // The next match of the last Find; S_OK with *found false after the last one.
  virtual HRESULT FindNext(Appointment* item, bool* found) = 0;
  // Whether the last Find left out starts it could use, keeping to its startsPerSeriesDay.
  virtual bool LeftOutStarts() const { return false; }
};

}  // namespace wendalore
