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
// libical's walks are paid from `budget`. Local times are those of `local`.
void ExpandSeries(std::uint32_t id, const ParsedEvent& series,
                  const std::vector<SeriesChange>& changes, LocalKey from, LocalKey until,
                  std::int64_t margin, WalkBudget budget, const LocalZone& local,
                  std::vector<Occurrence>* out);

// Appends the occurrence change `id` stands for if it starts in [from, until), unless its
// series (when known) has since dropped that occurrence.
void AddChangedOccurrence(std::uint32_t id, const ParsedEvent& change, const ParsedEvent* series,
                          LocalKey from, LocalKey until, std::vector<Occurrence>* out);

}  // namespace wendalore
