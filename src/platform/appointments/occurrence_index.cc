#include "platform/appointments/occurrence_index.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <random>
#include <string_view>
#include <unordered_map>

namespace wendalore {
namespace {

// How far a written wall-clock time can lie from the local time it stands for, beyond the
// largest offset a calendar declares: the process's zone and the system zones stay within it.
constexpr std::int64_t kZoneSlackSeconds = 2 * kSecondsPerDay;
// Large files whose descriptors stay open for reading their events again.
constexpr std::size_t kOpenSources = 64;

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

// A hash of a UID, keyed by a number drawn for the run so that no calendar can be written to
// make its UIDs collide.
std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 32;
  x *= 0xD6E8FEB86659FD93u;
  x ^= x >> 32;
  x *= 0xD6E8FEB86659FD93u;
  return x ^ (x >> 32);
}

std::uint64_t UidHash(std::string_view uid, std::uint64_t seed) {
  std::uint64_t h = seed ^ (uid.size() * 0x9E3779B97F4A7C15u);
  std::size_t i = 0;
  for (; i + 8 <= uid.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, uid.data() + i, 8);
    h = Mix(h ^ word);
  }
  std::uint64_t tail = 0;
  if (i < uid.size()) std::memcpy(&tail, uid.data() + i, uid.size() - i);
  return Mix(h ^ tail);
}

// Sorts (start, id) pairs given in the order of their ids, each id once, as sorting the pairs
// would: by start, then by id. A stable radix sort of the starts, 11 bits a pass over the span
// they cover, takes a fraction of the comparisons a large calendar's events would cost.
void SortByStart(std::vector<std::pair<WallSeconds, std::uint32_t>>* pairs) {
  using Pair = std::pair<WallSeconds, std::uint32_t>;
  constexpr int kBits = 11;
  constexpr std::size_t kBuckets = std::size_t{1} << kBits;
  std::vector<Pair> other;
  std::vector<std::size_t> starts;
  try {
    if (pairs->size() >= 2048) {
      other.resize(pairs->size());
      starts.resize(kBuckets + 1);
    }
  } catch (const std::bad_alloc&) {
  }
  // Few pairs, or no room for a second list: compared.
  if (starts.empty()) {
    std::sort(pairs->begin(), pairs->end());
    return;
  }
  const auto [low, high] = std::minmax_element(
      pairs->begin(), pairs->end(), [](const Pair& a, const Pair& b) { return a.first < b.first; });
  const WallSeconds base = low->first;
  const std::uint64_t span =
      static_cast<std::uint64_t>(high->first) - static_cast<std::uint64_t>(base);
  for (int shift = 0; shift < 64 && (span >> shift) != 0; shift += kBits) {
    const auto digit = [&](const Pair& p) {
      return static_cast<std::size_t>(
          ((static_cast<std::uint64_t>(p.first) - static_cast<std::uint64_t>(base)) >> shift) &
          (kBuckets - 1));
    };
    std::fill(starts.begin(), starts.end(), 0);
    for (const Pair& p : *pairs) ++starts[digit(p) + 1];
    for (std::size_t b = 1; b <= kBuckets; ++b) starts[b] += starts[b - 1];
    for (const Pair& p : *pairs) other[starts[digit(p)]++] = p;
    pairs->swap(other);
  }
}

}  // namespace

// The series of one file by UID: an open-addressed table of the scanned events' indexes, at
// most half full.
class OccurrenceIndex::UidTable {
 public:
  UidTable(const ScannedCalendar& scan, std::uint32_t firstEvent, std::uint64_t seed)
      : scan_(scan), firstEvent_(firstEvent), seed_(seed) {
    std::size_t size = 16;
    while (size < 2 * scan.events.size()) size *= 2;
    slots_.reserve(size);
    AdviseHugePages(slots_.data(), size * sizeof(Entry));
    slots_.assign(size, Entry{kNoEvent, 0});
    mask_ = size - 1;
  }

  // The entry for the UID of scanned event `i`: kNoEvent until an event (of that UID) is put
  // there.
  std::uint64_t Hash(std::string_view uid) const { return UidHash(uid, seed_); }

  // Starts fetching the slots of a hash into the cache ahead of its turn.
  void Prefetch(std::uint64_t hash) const { __builtin_prefetch(&slots_[hash & mask_]); }

  std::uint32_t& Slot(std::uint32_t i, std::uint64_t hash) {
    const std::string_view uid = scan_.Uid(scan_.events[i]);
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      Entry& e = slots_[at];
      if (e.id == kNoEvent) {
        e.tag = tag;
        return e.id;
      }
      if (e.tag == tag && UidOf(e.id) == uid) return e.id;
    }
  }

  // The event id of the live series of `uid` (of that Hash); kNoEvent when there is none.
  std::uint32_t Find(std::string_view uid, std::uint64_t hash) const {
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const Entry& e = slots_[at];
      if (e.id == kNoEvent) return kNoEvent;
      if (e.tag == tag && UidOf(e.id) == uid) return e.id;
    }
  }

 private:
  struct Entry {
    std::uint32_t id;   // the event that counts for the UID
    std::uint32_t tag;  // the hash's high half, which spares most comparisons
  };

  std::string_view UidOf(std::uint32_t id) const {
    return scan_.Uid(scan_.events[id - firstEvent_]);
  }

  const ScannedCalendar& scan_;
  std::uint32_t firstEvent_;
  std::uint64_t seed_;
  std::vector<Entry> slots_;
  std::size_t mask_ = 0;
};

OccurrenceIndex::OccurrenceIndex(const LocalZone& local, std::int64_t* runWalkLeft,
                                 std::int64_t* runCountPeriodsLeft)
    : local_(local),
      margin_(kZoneSlackSeconds),
      walkLeft_(runWalkLeft ? runWalkLeft : &ownWalkLeft_),
      countPeriodsLeft_(runCountPeriodsLeft ? runCountPeriodsLeft : &ownCountPeriodsLeft_) {
  std::random_device random;
  uidSeed_ = (std::uint64_t{random()} << 32) ^ random();
}

OccurrenceIndex::FileReading OccurrenceIndex::AddFile(std::unique_ptr<CalendarSource> source) {
  ScannedCalendar scan = ScanCalendarSource(*source);
  FileReading reading{scan.isCalendar, scan.events.size(), {}, std::move(scan.problems)};
  if (!scan.isCalendar || scan.events.empty()) return reading;
  // A file read again in parts keeps its descriptor, up to a few such files.
  if (source->open() && ++openSources_ > kOpenSources) source->Release();
  const auto fileIndex = static_cast<std::uint32_t>(files_.size());
  const auto firstEvent = static_cast<std::uint32_t>(events_.size());
  const std::size_t changeLists = changes_.size();
  const std::int64_t margin = margin_;
  const std::int64_t longest = longest_;
  try {
    AddScannedFile(std::move(source), std::move(scan));
    reading.droppedZones = files_.back()->zones.LeftOut();
  } catch (const std::bad_alloc&) {
    events_.erase(events_.begin() + firstEvent, events_.end());
    files_.erase(files_.begin() + fileIndex, files_.end());
    changes_.resize(changeLists);
    margin_ = margin;
    longest_ = longest;
    throw;
  }
  return reading;
}

void OccurrenceIndex::AddScannedFile(std::unique_ptr<CalendarSource> source, ScannedCalendar scan) {
  const auto fileIndex = static_cast<std::uint32_t>(files_.size());
  const auto firstEvent = static_cast<std::uint32_t>(events_.size());
  if (events_.capacity() < events_.size() + scan.events.size()) {
    events_.reserve(std::max(events_.size() + scan.events.size(), 2 * events_.capacity()));
    AdviseHugePages(events_.data(), events_.capacity() * sizeof(EventEntry));
  }
  for (std::size_t i = 0; i < scan.events.size(); ++i) {
    const ScannedEvent& s = scan.events[i];
    EventEntry e;
    e.file = fileIndex;
    e.index = static_cast<std::uint32_t>(i);
    e.isChange = s.hasRecurrenceId;
    events_.push_back(std::move(e));
  }
  longest_ = std::max(longest_, scan.longestSeconds);
  margin_ = std::max(margin_, kZoneSlackSeconds + scan.largestOffsetSeconds);
  CalendarSource& kept = *source;
  CalendarZones zones(kept, zoneLibrary_, std::move(scan.zones), std::move(scan.calendarZone),
                      local_);
  files_.push_back(std::make_unique<CalendarFile>(
      CalendarFile{std::move(source), std::move(scan), std::move(zones)}));
  LinkVersions(fileIndex, firstEvent);
}

void OccurrenceIndex::Finish() {
  std::size_t singles = 0;
  for (std::uint32_t id = 0; id < events_.size(); ++id) {
    if (!events_[id].live) continue;
    const ScannedEvent& e = Scanned(id);
    singles += !(e.recurring || e.first == kWallMin || e.first != e.last);
  }
  singles_.reserve(singles);
  series_.reserve(events_.size() - singles);
  for (std::uint32_t id = 0; id < events_.size(); ++id) {
    if (!events_[id].live) continue;
    const ScannedEvent& e = Scanned(id);
    if (e.recurring || e.first == kWallMin || e.first != e.last) {
      series_.push_back(id);
    } else {
      singles_.push_back({e.first, id});
    }
  }
  SortByStart(&singles_);
}

// Within one file, the events of one UID are one series and the changes of its occurrences.
// Of several versions of the series those with the highest SEQUENCE count, each distinct one
// (some tools give every event one UID), an exact copy once; of the changes of one occurrence
// the one with the highest SEQUENCE (the last of equals).
void OccurrenceIndex::LinkVersions(std::uint32_t fileIndex, std::uint32_t firstEvent) {
  CalendarFile& file = *files_[fileIndex];
  std::vector<ScannedEvent>& scanned = file.scan.events;
  const ScannedCalendar& scan = file.scan;
  UidTable masters(scan, firstEvent, uidSeed_);
  // The other live versions of equal SEQUENCE of a UID, linked from the one its slot holds;
  // made only when a UID comes twice.
  std::vector<std::uint32_t> siblings;
  // Those versions by UID and span, to find an exact copy among many.
  std::unordered_multimap<std::uint64_t, std::uint32_t> versions;
  std::vector<bool> listed;
  auto versionKey = [&](std::uint32_t id, std::uint64_t uidHash) {
    const ScannedEvent& x = scanned[id - firstEvent];
    return Mix(uidHash ^ Mix(static_cast<std::uint64_t>(x.first) ^
                             Mix(static_cast<std::uint64_t>(x.last) ^ (x.end - x.begin))));
  };
  auto list = [&](std::uint32_t id, std::uint64_t uidHash) {
    if (listed[id - firstEvent]) return;
    listed[id - firstEvent] = true;
    versions.emplace(versionKey(id, uidHash), id);
  };
  std::string scratchA;
  std::string scratchB;
  auto sameText = [&](std::uint32_t a, std::uint32_t b) {
    const ScannedEvent& x = scanned[a - firstEvent];
    const ScannedEvent& y = scanned[b - firstEvent];
    if (x.end - x.begin != y.end - y.begin || x.first != y.first || x.last != y.last) return false;
    const std::string_view textA = file.source->Part(x.begin, x.end, &scratchA);
    return textA == file.source->Part(y.begin, y.end, &scratchB);
  };
  auto next = [&](std::uint32_t id) {
    return siblings.empty() ? kNoEvent : siblings[id - firstEvent];
  };
  // The changes of occurrences with the occurrence each names, sorted below.
  struct ChangeKey {
    std::uint64_t hash;  // of the UID, which spares most comparisons of UIDs
    std::string_view uid;
    WallSeconds at;
    std::uint32_t id;
  };
  std::vector<ChangeKey> changes;
  // The table is far larger than the caches: its slots are fetched some events ahead.
  constexpr std::uint32_t kAhead = 16;
  std::uint64_t hashes[kAhead] = {};
  for (std::uint32_t i = 0; i < std::min<std::size_t>(kAhead, scanned.size()); ++i) {
    hashes[i] = masters.Hash(scan.Uid(scanned[i]));
    masters.Prefetch(hashes[i]);
  }
  for (std::uint32_t i = 0; i < scanned.size(); ++i) {
    const ScannedEvent& s = scanned[i];
    const std::uint64_t hash = hashes[i % kAhead];
    if (i + kAhead < scanned.size()) {
      hashes[i % kAhead] = masters.Hash(scan.Uid(scanned[i + kAhead]));
      masters.Prefetch(hashes[i % kAhead]);
    }
    const std::string_view uid = scan.Uid(s);
    if (uid.empty()) continue;
    const std::uint32_t id = firstEvent + i;
    if (s.hasRecurrenceId) {
      changes.push_back({hash, uid, s.recurrenceId, id});
      continue;
    }
    std::uint32_t& slot = masters.Slot(i, hash);
    if (slot == kNoEvent) {
      slot = id;
      continue;
    }
    const std::int64_t held = scanned[slot - firstEvent].sequence;
    if (held > s.sequence) {
      events_[id].live = false;
      continue;
    }
    if (held < s.sequence) {
      for (std::uint32_t old = slot; old != kNoEvent; old = next(old)) events_[old].live = false;
      slot = id;
      continue;
    }
    if (siblings.empty()) {
      siblings.assign(scanned.size(), kNoEvent);
      listed.assign(scanned.size(), false);
    }
    list(slot, hash);
    bool copy = false;
    const auto [from, to] = versions.equal_range(versionKey(id, hash));
    for (auto it = from; it != to && !copy; ++it) {
      copy = events_[it->second].live && sameText(it->second, id);
    }
    if (copy) {
      events_[id].live = false;
      continue;
    }
    list(id, hash);
    // The slot holds a series in preference to a single event: the changes of the UID are
    // its occurrences'.
    if (scanned[slot - firstEvent].recurring && !s.recurring) {
      siblings[i] = next(slot);
      siblings[slot - firstEvent] = id;
    } else {
      siblings[i] = slot;
      slot = id;
    }
  }
  // Grouped by UID, in no order of the UIDs themselves; each UID's by occurrence.
  std::sort(changes.begin(), changes.end(), [](const ChangeKey& a, const ChangeKey& b) {
    if (a.hash != b.hash) return a.hash < b.hash;
    if (a.uid != b.uid) return a.uid < b.uid;
    return a.at != b.at ? a.at < b.at : a.id < b.id;
  });
  for (std::size_t first = 0; first < changes.size();) {
    std::size_t end = first + 1;
    while (end < changes.size() && changes[end].hash == changes[first].hash &&
           changes[end].at == changes[first].at && changes[end].uid == changes[first].uid) {
      ++end;
    }
    // Of the changes of one occurrence the last of the highest SEQUENCE counts.
    std::size_t kept = first;
    for (std::size_t k = first + 1; k < end; ++k) {
      if (scanned[changes[k].id - firstEvent].sequence >=
          scanned[changes[kept].id - firstEvent].sequence) {
        kept = k;
      }
    }
    for (std::size_t k = first; k < end; ++k) {
      if (k != kept) events_[changes[k].id].live = false;
    }
    const std::uint32_t id = changes[kept].id;
    const std::uint32_t master = masters.Find(changes[kept].uid, changes[kept].hash);
    first = end;
    if (master == kNoEvent) continue;
    EventEntry& change = events_[id];
    EventEntry& series = events_[master];
    ScannedEvent& seriesScan = scanned[master - firstEvent];
    change.master = master;
    if (series.changes == kNoEvent) {
      series.changes = static_cast<std::uint32_t>(changes_.size());
      changes_.emplace_back();
    }
    changes_[series.changes].push_back(id);
    if (scanned[change.index].thisAndFuture) {
      // Later occurrences move with the change: the series may show up anywhere.
      series.rangeChanges = true;
      seriesScan.first = kWallMin;
      seriesScan.last = kWallMax;
      seriesScan.yearlyDate = 0;
    }
  }
}

const std::vector<Occurrence>& OccurrenceIndex::OccurrencesIn(LocalKey from, LocalKey until,
                                                              std::size_t listedPerDay) {
  if (cacheValid_ && cacheFrom_ == from && cacheUntil_ == until && cacheCoverFrom_ == coverFrom_ &&
      cacheListed_ == listedPerDay) {
    return cache_;
  }
  cacheValid_ = false;
  cache_.clear();
  unlisted_ = 0;
  listedPerDay_ = listedPerDay;
  // The stretch searched counts from its start, the whole window's when a covering search
  // collects.
  windowFrom_ = coverFrom_ != kWallMin ? coverFrom_ : from;
  windowUntil_ = until;
  const WallSeconds low = from - margin_;
  const WallSeconds high = until + margin_;
  auto it = std::lower_bound(singles_.begin(), singles_.end(),
                             std::pair<WallSeconds, std::uint32_t>{low, 0});
  for (; it != singles_.end() && it->first <= high; ++it) AddOccurrences(it->second, from, until);
  // Series that recur on one date a year need not be looked at when the window misses it.
  const YearDates dates(low, high);
  for (const std::uint32_t id : series_) {
    const ScannedEvent& e = Scanned(id);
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
  cacheCoverFrom_ = coverFrom_;
  cacheListed_ = listedPerDay;
  return cache_;
}

const std::vector<Occurrence>& OccurrenceIndex::OccurrencesCovering(LocalKey from, LocalKey until,
                                                                    std::size_t listedPerDay) {
  covering_.clear();
  // An occurrence that covers the window starts at most the longest length before it, give or
  // take the zones between its start and its end as written; a series is expanded only as far
  // back as its own occurrences last.
  coverFrom_ = from;
  const std::vector<Occurrence>& found =
      OccurrencesIn(SaturatingAdd(from, -SaturatingAdd(longest_, margin_)), until, listedPerDay);
  coverFrom_ = kWallMin;
  for (const Occurrence& o : found) {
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
    AddChangedOccurrence(id, event, series, from, until, margin_, local_, &cache_);
    return;
  }
  std::vector<SeriesChange> changes;
  if (entry.changes != kNoEvent) {
    // Only a change of an occurrence near the window can replace one in it, unless a change
    // moves later occurrences too; the others are not parsed.
    const WallSeconds low = SaturatingAdd(from, -(margin_ + kSecondsPerDay));
    const WallSeconds high = SaturatingAdd(until, margin_ + kSecondsPerDay);
    for (const std::uint32_t changeId : changes_[entry.changes]) {
      const EventEntry& change = events_[changeId];
      const WallSeconds at = files_[change.file]->scan.events[change.index].recurrenceId;
      if (entry.rangeChanges || at == kWallMin || (at >= low && at <= high)) {
        changes.push_back({changeId, &Event(changeId)});
      }
    }
  }
  if (coverFrom_ != kWallMin) {
    // Its changes may last longer than the series.
    const std::int64_t length = changes.empty() ? event.length : longest_;
    from = std::max(from, SaturatingAdd(coverFrom_, -SaturatingAdd(length, margin_)));
  }
  DayCap cap(kStartsPerSeriesDay);
  if (listedPerDay_ != 0) {
    // Counted from the first start whose occurrence reaches the window.
    cap.perDay = std::min(listedPerDay_, kMostListedPerSeriesDay);
    cap.total = cap.perDay;  // a list read from its beginning uses no more in all
    cap.countFrom = SaturatingAdd(windowFrom_, -event.length);
    cap.countUntil = windowUntil_;
    cap.unlisted = &unlisted_;
  }
  std::vector<WalkCut> cuts;
  ExpandSeries(id, event, changes, from, until, margin_, cap, BudgetOf(id, &cuts, nullptr), local_,
               &cache_);
  if (!cuts.empty()) {
    WalkCut whole = cuts.front();
    for (const WalkCut& cut : cuts) {
      whole.from = std::min(whole.from, cut.from);
      whole.to = std::max(whole.to, cut.to);
    }
    walkCuts_.push_back({id, whole});
  }
}

OccurrenceIndex::ParsedSlot& OccurrenceIndex::ParsedSlotOf(std::uint32_t id) {
  const std::size_t mask = parsedById_.size() - 1;
  const auto hash = static_cast<std::size_t>((id * 0x9E3779B97F4A7C15u) >> 32);
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    ParsedSlot& slot = parsedById_[at];
    if (slot.id == id || slot.id == kNoEvent) return slot;
  }
}

const ParsedEvent& OccurrenceIndex::Event(std::uint32_t id) {
  if (const ParsedSlot& known = ParsedSlotOf(id); known.id == id) return *known.event;
  EventEntry& entry = events_[id];
  // A change names its occurrence on the clock of its series.
  const Zone* seriesZone = nullptr;
  if (entry.isChange && entry.master != kNoEvent) {
    const ParsedEvent& series = Event(entry.master);
    if (series.usable) seriesZone = &series.zone;
  }
  CalendarFile& file = *files_[entry.file];
  const ScannedEvent& scanned = file.scan.events[entry.index];
  const std::string_view block = file.source->Part(scanned.begin, scanned.end, &scratch_);
  auto parsed = std::make_unique<ParsedEvent>(ParseEvent(
      block, entry.isChange, seriesZone, file.zones, BudgetOf(id, nullptr, countPeriodsLeft_)));
  // Room first, so that nothing is lost when memory runs out.
  if (parsed_.size() == parsed_.capacity()) {
    parsed_.reserve(std::max<std::size_t>(64, 2 * parsed_.capacity()));
  }
  if (2 * (parsed_.size() + 1) > parsedById_.size()) {
    std::vector<ParsedSlot> larger(2 * parsedById_.size());
    larger.swap(parsedById_);
    for (const ParsedSlot& old : larger) {
      if (old.id != kNoEvent) ParsedSlotOf(old.id) = old;
    }
  }
  ParsedSlotOf(id) = ParsedSlot{id, parsed.get()};
  parsed_.push_back(std::move(parsed));
  return *parsed_.back();
}

}  // namespace wendalore
