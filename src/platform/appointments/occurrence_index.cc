#include "platform/appointments/occurrence_index.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <new>
#include <string_view>
#include <unordered_map>

namespace wendalore {
namespace {

// How far a written wall-clock time can lie from the local time it stands for, beyond the
// largest offset a calendar declares: the process's zone and the system zones stay within it.
constexpr std::int64_t kZoneSlackSeconds = 2 * kSecondsPerDay;

// The dates of the year (month * 100 + day) that a window of wall-clock times touches.
class YearDates {
 public:
  YearDates(WallSeconds low, WallSeconds high) {
    if (high - low > 370 * kSecondsPerDay) {
      std::fill(std::begin(touched_), std::end(touched_), true);
      return;
    }
    for (std::int64_t day = low / kSecondsPerDay - 1; day <= high / kSecondsPerDay + 1; ++day) {
      std::int64_t year = 0;
      int month = 0;
      int dayOfMonth = 0;
      CivilFromDays(day, &year, &month, &dayOfMonth);
      touched_[month * 100 + dayOfMonth] = true;
    }
  }
  bool Touches(int date) const { return touched_[date]; }

 private:
  bool touched_[13 * 100] = {};
};

}  // namespace

OccurrenceIndex::OccurrenceIndex() : margin_(kZoneSlackSeconds) {}

OccurrenceIndex::FileReading OccurrenceIndex::AddFile(FileBytes bytes) {
  ScannedCalendar scan = ScanCalendarText(bytes.view());
  FileReading reading{scan.isCalendar, scan.events.size(), {}};
  if (!scan.isCalendar || scan.events.empty()) return reading;
  const auto fileIndex = static_cast<std::uint32_t>(files_.size());
  const auto firstEvent = static_cast<std::uint32_t>(events_.size());
  const std::int64_t margin = margin_;
  const std::int64_t longest = longest_;
  try {
    AddScannedFile(std::move(bytes), std::move(scan));
    reading.droppedZones = files_.back()->zones.LeftOut();
  } catch (const std::bad_alloc&) {
    events_.erase(events_.begin() + firstEvent, events_.end());
    files_.erase(files_.begin() + fileIndex, files_.end());
    margin_ = margin;
    longest_ = longest;
    throw;
  }
  return reading;
}

void OccurrenceIndex::AddScannedFile(FileBytes bytes, ScannedCalendar scan) {
  const auto fileIndex = static_cast<std::uint32_t>(files_.size());
  const auto firstEvent = static_cast<std::uint32_t>(events_.size());
  for (std::size_t i = 0; i < scan.events.size(); ++i) {
    const ScannedEvent& s = scan.events[i];
    EventEntry e;
    e.file = fileIndex;
    e.index = static_cast<std::uint32_t>(i);
    e.first = s.first;
    e.last = s.last;
    e.recurring = s.recurring;
    e.yearlyDate = s.yearlyDate;
    e.isChange = s.hasRecurrenceId;
    events_.push_back(std::move(e));
    longest_ = std::max(longest_, s.length);
  }
  margin_ = std::max(margin_, kZoneSlackSeconds + scan.largestOffsetSeconds);
  const std::string_view text = bytes.view();
  CalendarZones zones(text, std::move(scan.zones), std::move(scan.calendarZone));
  files_.push_back(std::make_unique<CalendarFile>(
      CalendarFile{std::move(bytes), std::move(scan), std::move(zones)}));
  LinkVersions(fileIndex, firstEvent);
}

void OccurrenceIndex::Finish() {
  parsed_.resize(events_.size());
  for (std::uint32_t id = 0; id < events_.size(); ++id) {
    const EventEntry& e = events_[id];
    if (!e.live) continue;
    if (e.recurring || e.first == kWallMin || e.first != e.last) {
      series_.push_back(id);
    } else {
      singles_.push_back({e.first, id});
    }
  }
  std::sort(singles_.begin(), singles_.end());
}

// Within one file, the events of one UID are one series and the changes of its occurrences.
// Of several versions of the series the one with the highest SEQUENCE counts (the last of
// equals); so does one change per occurrence.
void OccurrenceIndex::LinkVersions(std::uint32_t fileIndex, std::uint32_t firstEvent) {
  const std::vector<ScannedEvent>& scanned = files_[fileIndex]->scan.events;
  std::unordered_map<std::string_view, std::uint32_t> masters;
  masters.reserve(scanned.size());
  std::map<std::pair<std::string_view, WallSeconds>, std::uint32_t> changes;
  for (std::uint32_t i = 0; i < scanned.size(); ++i) {
    const ScannedEvent& s = scanned[i];
    if (s.uid.empty()) continue;
    const std::uint32_t id = firstEvent + i;
    std::uint32_t& slot = s.hasRecurrenceId
                              ? changes.try_emplace({s.uid, s.recurrenceId}, kNoEvent).first->second
                              : masters.try_emplace(s.uid, kNoEvent).first->second;
    if (slot != kNoEvent) {
      if (scanned[slot - firstEvent].sequence > s.sequence) {
        events_[id].live = false;
        continue;
      }
      events_[slot].live = false;
    }
    slot = id;
  }
  for (const auto& [key, id] : changes) {
    const auto master = masters.find(key.first);
    if (master == masters.end()) continue;
    EventEntry& change = events_[id];
    EventEntry& series = events_[master->second];
    change.master = master->second;
    series.changes.push_back(id);
    if (scanned[change.index].thisAndFuture) {
      // Later occurrences move with the change: the series may show up anywhere.
      series.first = kWallMin;
      series.last = kWallMax;
      series.yearlyDate = 0;
    }
  }
}

const std::vector<Occurrence>& OccurrenceIndex::OccurrencesIn(LocalKey from, LocalKey until) {
  if (cacheValid_ && cacheFrom_ == from && cacheUntil_ == until) return cache_;
  cacheValid_ = false;
  cache_.clear();
  const WallSeconds low = from - margin_;
  const WallSeconds high = until + margin_;
  auto it = std::lower_bound(singles_.begin(), singles_.end(),
                             std::pair<WallSeconds, std::uint32_t>{low, 0});
  for (; it != singles_.end() && it->first <= high; ++it) AddOccurrences(it->second, from, until);
  // Series that recur on one date a year need not be looked at when the window misses it.
  const YearDates dates(low, high);
  for (const std::uint32_t id : series_) {
    const EventEntry& e = events_[id];
    if (e.last < low || e.first > high || (e.yearlyDate != 0 && !dates.Touches(e.yearlyDate))) {
      continue;
    }
    AddOccurrences(id, from, until);
  }
  std::sort(cache_.begin(), cache_.end(), [](const Occurrence& a, const Occurrence& b) {
    return a.key != b.key ? a.key < b.key : a.order < b.order;
  });
  cacheValid_ = true;
  cacheFrom_ = from;
  cacheUntil_ = until;
  return cache_;
}

const std::vector<Occurrence>& OccurrenceIndex::OccurrencesCovering(LocalKey from, LocalKey until) {
  covering_.clear();
  // An occurrence that covers the window starts at most the longest length before it, give or
  // take the zones between its start and its end as written.
  for (const Occurrence& o :
       OccurrencesIn(SaturatingAdd(from, -SaturatingAdd(longest_, margin_)), until)) {
    if (SaturatingAdd(o.key, Event(o.content).length) >= from) covering_.push_back(o);
  }
  return covering_;
}

void OccurrenceIndex::AddOccurrences(std::uint32_t id, LocalKey from, LocalKey until) {
  const ParsedEvent& event = Event(id);
  if (!event.usable || event.cancelled) return;
  const EventEntry& entry = events_[id];
  if (entry.isChange) {
    const ParsedEvent* series = entry.master != kNoEvent ? &Event(entry.master) : nullptr;
    AddChangedOccurrence(id, event, series, from, until, &cache_);
    return;
  }
  std::vector<SeriesChange> changes;
  changes.reserve(entry.changes.size());
  for (const std::uint32_t changeId : entry.changes)
    changes.push_back({changeId, &Event(changeId)});
  ExpandSeries(id, event, changes, from, until, margin_,
               WalkBudget(&events_[id].walkLeft, &walkLeft_), &cache_);
}

const ParsedEvent& OccurrenceIndex::Event(std::uint32_t id) {
  std::unique_ptr<ParsedEvent>& slot = parsed_[id];
  if (!slot) {
    EventEntry& entry = events_[id];
    CalendarFile& file = *files_[entry.file];
    const ScannedEvent& scanned = file.scan.events[entry.index];
    const std::string_view block =
        file.bytes.view().substr(scanned.begin, scanned.end - scanned.begin);
    slot = std::make_unique<ParsedEvent>(
        ParseEvent(block, entry.isChange, file.zones, WalkBudget(&entry.walkLeft, &walkLeft_)));
  }
  return *slot;
}

}  // namespace wendalore
