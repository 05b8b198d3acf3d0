#include "platform/appointments/series_expansion.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace wendalore {
namespace {

// A THISANDFUTURE change moves later occurrences by at most this much as far as searches go.
constexpr std::int64_t kMaxRangeShiftSeconds = 400 * kSecondsPerDay;

template <typename T>
bool Contains(const std::vector<T>& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

LocalKey Widened(LocalKey key, std::int64_t by) {
  if (by > 0 && key > std::numeric_limits<LocalKey>::max() - by) {
    return std::numeric_limits<LocalKey>::max();
  }
  if (by < 0 && key < std::numeric_limits<LocalKey>::min() - by) {
    return std::numeric_limits<LocalKey>::min();
  }
  return key + by;
}

// The series' EXDATE times that can fall in [low, high): those placed when read, and the
// pending ones whose wall-clock time lies within `margin` of it, placed now.
std::vector<LocalKey> ExdatesNear(const ParsedEvent& series, LocalKey low, LocalKey high,
                                  std::int64_t margin, const LocalZone& local) {
  std::vector<LocalKey> near = series.exdates;
  const LocalKey first = Widened(low, -margin);
  const LocalKey last = Widened(high, margin);
  auto it = std::lower_bound(series.pendingExdates.begin(), series.pendingExdates.end(), first,
                             [](const PendingExdate& e, LocalKey wall) { return e.wall < wall; });
  for (; it != series.pendingExdates.end() && it->wall <= last; ++it) {
    LocalKey key = 0;
    if (PlaceExdate(*it, local, &key)) near.push_back(key);
  }
  return near;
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

// The most days of the searcher's clock a cap counts by; a longer search counts by the series'
// days, every start left out counted.
constexpr std::int64_t kMostCountedDays = 400;

// A cap counted on local times as the series' wall clock counts it: each local time where
// counting begins again stands for the wall-clock times of every offset between the clocks
// found a day either side of it, so that a change of offset nearby moves no stretch past a
// start it should have counted.
DayCap OnWallClock(const DayCap& cap, const Zone& zone, const LocalZone& local) {
  DayCap wall = cap;
  wall.restarts.clear();
  wall.countFrom = kWallMin;
  wall.countUntil = kWallMax;
  wall.total = 0;  // every start counts: none may end the listing
  if (cap.countFrom == kWallMin || cap.perDay == 0 || cap.countUntil == kWallMax ||
      cap.countUntil - cap.countFrom > kMostCountedDays * kSecondsPerDay) {
    return wall;
  }
  constexpr std::int64_t kSpread = kSecondsPerDay + 3 * 3600;
  auto walls = [&](LocalKey at, std::vector<WallSeconds>* out) {
    for (const WallSeconds probe : {at - kSpread, at, at + kSpread}) {
      LocalKey key = 0;
      if (WallToKey(probe, zone, local, &key)) out->push_back(at - (key - probe));
    }
  };
  std::vector<WallSeconds> first;
  std::vector<WallSeconds> last;
  walls(cap.countFrom, &first);
  walls(cap.countUntil, &last);
  if (first.empty() || last.empty()) return wall;
  wall.restarts = first;
  wall.restarts.insert(wall.restarts.end(), last.begin(), last.end());
  for (std::int64_t day = DayOf(cap.countFrom) + 1; day * kSecondsPerDay < cap.countUntil; ++day) {
    walls(day * kSecondsPerDay, &wall.restarts);
  }
  std::sort(wall.restarts.begin(), wall.restarts.end());
  wall.restarts.erase(std::unique(wall.restarts.begin(), wall.restarts.end()), wall.restarts.end());
  // Starts between the first wall-clock time the search can use and the last are counted by
  // their stretches; from the last on, surely of use, in all.
  wall.total = cap.total;
  wall.totalFrom = *std::max_element(first.begin(), first.end());
  wall.countFrom = *std::min_element(first.begin(), first.end());
  wall.countUntil = *std::max_element(last.begin(), last.end());
  return wall;
}

// The series' starts within [low, high), as (local key, day of the series' wall clock), in
// order and each once.
std::vector<std::pair<LocalKey, std::int64_t>> Candidates(const ParsedEvent& event, LocalKey low,
                                                          LocalKey high, std::int64_t margin,
                                                          const DayCap& cap, WalkBudget budget,
                                                          const LocalZone& local) {
  std::vector<std::pair<LocalKey, std::int64_t>> candidates;
  // Only a rule of several starts a day has days to cap.
  const bool dense = std::any_of(event.rules.begin(), event.rules.end(), [](const auto& r) {
    return r.freq == Frequency::kSecondly || r.freq == Frequency::kMinutely ||
           r.freq == Frequency::kHourly || !r.byHour.empty() || !r.byMinute.empty() ||
           !r.bySecond.empty();
  });
  const DayCap wallCap = dense ? OnWallClock(cap, event.zone, local) : DayCap(cap.perDay);
  auto consider = [&](LocalKey key, std::int64_t day) {
    if (key >= low && key < high) candidates.push_back({key, day});
  };
  consider(event.startKey, DayOf(event.startWall));
  for (const LocalKey key : event.rdates) consider(key, DayOf(key));
  std::vector<WallSeconds> walls;
  for (const RecurrenceRule& rule : event.rules) {
    walls.clear();
    ExpandRule(rule, event.startWall, event.isDate, low - margin, high + margin, true, wallCap,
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
                  std::int64_t margin, const DayCap& cap, WalkBudget budget, const LocalZone& local,
                  std::vector<Occurrence>* out) {
  const Changes applied(series, changes);
  // A day keeps enough starts for what its exceptions and changes take away.
  DayCap kept = cap;
  if (cap.perDay != 0) {
    kept.perDay += series.exdates.size() + series.pendingExdates.size() + applied.replaced.size() +
                   applied.ranges.size();
  }
  // Moved ranges of occurrences are counted by the series' days.
  if (!applied.ranges.empty()) kept.countFrom = kWallMin;
  const LocalKey low = from - applied.widenEarlier;
  const LocalKey high = until + applied.widenLater;
  const std::vector<LocalKey> exdates = ExdatesNear(series, low, high, margin, local);
  for (const auto& [key, day] : Candidates(series, low, high, margin, kept, budget, local)) {
    if (Contains(exdates, key) || Contains(series.exdateDays, day) || applied.Replaces(key, day)) {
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
                          LocalKey from, LocalKey until, std::int64_t margin,
                          const LocalZone& local, std::vector<Occurrence>* out) {
  if (series != nullptr && series->usable) {
    const std::int64_t day =
        series->isDate ? change.recurrenceIdDay : DayOf(change.recurrenceIdKey);
    const LocalKey at = change.recurrenceIdKey;
    if (Contains(ExdatesNear(*series, at, Widened(at, 1), margin, local), at) ||
        Contains(series->exdateDays, day)) {
      return;
    }
  }
  if (change.startKey >= from && change.startKey < until) {
    out->push_back({change.startKey, id, id});
  }
}

}  // namespace wendalore
