// The occurrences one event gives within a search window: a single event's start, a series'
// starts from its rules and dates less its exceptions, with the changes of its occurrences
// applied.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/appointments/event_parsing.h"
#include "platform/appointments/ical_recurrence.h"
#include "platform/local_time.h"

namespace wendalore {

// The starts a search keeps of one series on one day of its clock (and the day's last): more
// than any day of the month grid, the holidays or an agenda's day can show.
constexpr std::size_t kStartsPerSeriesDay = 48;
// The most a search may ask for instead, so that what it is given stays small.
constexpr std::size_t kMostListedPerSeriesDay = 1024;

struct Occurrence {
  LocalKey key;
  std::uint32_t order;    // the event whose place in the files breaks ties
  std::uint32_t content;  // the event whose subject and categories it carries
};

// A parsed change of one occurrence of a series (or of it and all later ones).
struct SeriesChange {
  std::uint32_t id;
  const ParsedEvent* event;
};

// Appends the occurrences of event `id` starting in [from, until). The occurrences a change
// stands for are left out (the change gives its own), later ones of a this-and-future change
// move with it. `margin` is how far a wall-clock time can lie from the local time it stands for.
// A day with more than `cap.perDay` starts (0: no limit) gives its first `cap.perDay` and its
// last: every day it touches still shows it, and what it covers from its last start, without
// listing every second of a rule finer than a day. Here `cap.countFrom` and `cap.countUntil`
// are local times, and counting begins again at the first and at each local midnight between
// them; without both, by the days of the series' clock alone. libical's walks are paid from
// `budget`. Local times are those of `local`.
void ExpandSeries(std::uint32_t id, const ParsedEvent& series,
                  const std::vector<SeriesChange>& changes, LocalKey from, LocalKey until,
                  std::int64_t margin, const DayCap& cap, WalkBudget budget, const LocalZone& local,
                  std::vector<Occurrence>* out);

// Appends the occurrence change `id` stands for if it starts in [from, until), unless its
// series (when known) has since dropped that occurrence. `margin` and `local` as above.
void AddChangedOccurrence(std::uint32_t id, const ParsedEvent& change, const ParsedEvent* series,
                          LocalKey from, LocalKey until, std::int64_t margin,
                          const LocalZone& local, std::vector<Occurrence>* out);

}  // namespace wendalore
