#include "platform/appointments/series_expansion.h"

#include <algorithm>
#include <utility>

namespace wendalore {
namespace {

// A THISANDFUTURE change moves later occurrences by at most this much as far as searches go.
constexpr std::int64_t kMaxRangeShiftSeconds = 400 * kSecondsPerDay;

template <typename T>
bool Contains(const std::vector<T>& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// A change of an occurrence and all later ones.
struct RangeChange {
  LocalKey at;
  std::int64_t shift;
  std::uint32_t content;
  bool cancelled;
};

// The occurrences the changes of a series stand for, and the ranges they move.
struct Changes {
  std::vector<LocalKey> replaced;
  std::vector<std::int64_t> replacedDays;  // of an all-day series, or by DATE values
  std::vector<RangeChange> ranges;         // by `at`
  std::int64_t widenEarlier = 0;  // how much earlier than the window a moved occurrence begins
  std::int64_t widenLater = 0;

  Changes(const ParsedEvent& series, const std::vector<SeriesChange>& changes) {
    for (const SeriesChange& c : changes) {
      const ParsedEvent& change = *c.event;
      if (!change.usable || !change.hasRecurrenceId) continue;
      // An all-day series' occurrence is named by its date, whatever the value's type.
      const LocalKey at =
          series.isDate ? change.recurrenceIdDay * kSecondsPerDay : change.recurrenceIdKey;
      if (series.isDate || change.recurrenceIdIsDate) {
        replacedDays.push_back(DayOf(at));
      } else {
        replaced.push_back(at);
      }
      if (change.thisAndFuture) {
        const std::int64_t shift = std::clamp<std::int64_t>(
            change.startKey - at, -kMaxRangeShiftSeconds, kMaxRangeShiftSeconds);
        ranges.push_back({at, shift, c.id, change.cancelled});
        widenEarlier = std::max(widenEarlier, shift);
        widenLater = std::max(widenLater, -shift);
      }
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const RangeChange& a, const RangeChange& b) { return a.at < b.at; });
  }

  bool Replaces(LocalKey key, std::int64_t day) const {
    return Contains(replaced, key) || Contains(replacedDays, day);
  }

  // The range change that covers an occurrence, if any.
  const RangeChange* RangeOf(LocalKey key) const {
    auto range = std::upper_bound(ranges.begin(), ranges.end(), key,
                                  [](LocalKey k, const RangeChange& r) { return k < r.at; });
    return range == ranges.begin() ? nullptr : &*--range;
  }
};

// The series' starts within [low, high), as (local key, day of the series' wall clock), in
// order and each once.
std::vector<std::pair<LocalKey, std::int64_t>> Candidates(const ParsedEvent& event, LocalKey low,
                                                          LocalKey high, std::int64_t margin,
                                                          std::size_t perDay, WalkBudget budget,
                                                          const LocalZone& local) {
  std::vector<std::pair<LocalKey, std::int64_t>> candidates;
  auto consider = [&](LocalKey key, std::int64_t day) {
    if (key >= low && key < high) candidates.push_back({key, day});
  };
  consider(event.startKey, DayOf(event.startWall));
  for (const LocalKey key : event.rdates) consider(key, DayOf(key));
  std::vector<WallSeconds> walls;
  for (const RecurrenceRule& rule : event.rules) {
    walls.clear();
    ExpandRule(rule, event.startWall, event.isDate, low - margin, high + margin, true, perDay,
               budget, &walls);
    for (const WallSeconds wall : walls) {
      LocalKey key = 0;
      if (WallToKey(wall, event.zone, local, &key)) consider(key, DayOf(wall));
    }
  }
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }),
                   candidates.end());
  return candidates;
}

}  // namespace

void ExpandSeries(std::uint32_t id, const ParsedEvent& series,
                  const std::vector<SeriesChange>& changes, LocalKey from, LocalKey until,
                  std::int64_t margin, std::size_t perDay, WalkBudget budget,
                  const LocalZone& local, std::vector<Occurrence>* out) {
  const Changes applied(series, changes);
  // A day keeps enough starts for what its exceptions and changes take away.
  const std::size_t kept = perDay == 0 ? 0
                                       : perDay + series.exdates.size() + applied.replaced.size() +
                                             applied.ranges.size();
  for (const auto& [key, day] :
       Candidates(series, from - applied.widenEarlier, until + applied.widenLater, margin, kept,
                  budget, local)) {
    if (Contains(series.exdates, key) || Contains(series.exdateDays, day) ||
        applied.Replaces(key, day)) {
      continue;
    }
    LocalKey shown = key;
    std::uint32_t content = id;
    if (const RangeChange* range = applied.RangeOf(key)) {
      if (range->cancelled) continue;
      shown = key + range->shift;
      content = range->content;
    }
    if (shown >= from && shown < until) out->push_back({shown, id, content});
  }
}

void AddChangedOccurrence(std::uint32_t id, const ParsedEvent& change, const ParsedEvent* series,
                          LocalKey from, LocalKey until, std::vector<Occurrence>* out) {
  if (series != nullptr && series->usable) {
    const std::int64_t day =
        series->isDate ? change.recurrenceIdDay : DayOf(change.recurrenceIdKey);
    if (Contains(series->exdates, change.recurrenceIdKey) || Contains(series->exdateDays, day)) {
      return;
    }
  }
  if (change.startKey >= from && change.startKey < until) {
    out->push_back({change.startKey, id, id});
  }
}

}  // namespace wendalore
