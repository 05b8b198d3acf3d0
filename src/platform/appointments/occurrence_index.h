// The events of the calendar files indexed by the span their occurrences can cover, so that a
// search parses and expands only the events that can reach its window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/appointments/calendar_source.h"
#include "platform/appointments/event_parsing.h"
#include "platform/appointments/ics_scan.h"
#include "platform/appointments/series_expansion.h"
#include "platform/appointments/zones.h"
#include "platform/local_time.h"

namespace wendalore {

class OccurrenceIndex {
 public:
  // Local times are those of `local`, which must outlive the index. `runWalkLeft` and
  // `runCountPeriodsLeft`, when given, are what libical's walks and counting COUNTs may still
  // cost the whole run, shared with the other calendars of the run; otherwise the index has
  // allowances of its own.
  explicit OccurrenceIndex(const LocalZone& local, std::int64_t* runWalkLeft = nullptr,
                           std::int64_t* runCountPeriodsLeft = nullptr);
  OccurrenceIndex(const OccurrenceIndex&) = delete;
  OccurrenceIndex& operator=(const OccurrenceIndex&) = delete;

  // What one file gave, for explanations.
  struct FileReading {
    bool isCalendar = false;
    std::size_t events = 0;
    // TZIDs of the file's VTIMEZONE definitions left out as unsafe, their times then read as
    // those of a zone without a definition.
    std::vector<std::string> droppedZones;
    std::vector<ScanProblem> problems;  // broken events, for explanations
  };

  // Adds the events of one calendar file, after those of the files before it; a file that is
  // not a calendar adds nothing. When memory runs out (std::bad_alloc) the file adds nothing
  // either and the index stays as it was.
  FileReading AddFile(std::unique_ptr<CalendarSource> source);
  // Orders the index once the last file is in.
  void Finish();

  // The occurrences starting in [from, until), in start order, ties in file order. The list
  // lives until a search for another window; a search that runs out of memory leaves none.
  // With `listedPerDay` above 0 a series gives each local day no more than that many starts
  // (and its last), counted from the first that reaches the window, nor more than that many in
  // all; otherwise a series' day gives kStartsPerSeriesDay (and its last), what marking the
  // day needs.
  const std::vector<Occurrence>& OccurrencesIn(LocalKey from, LocalKey until,
                                               std::size_t listedPerDay = 0);

  // The occurrences that start before `until` and end at or after `from` (an occurrence that
  // lasts no time ends where it starts), in start order, ties in file order: those that cover
  // the window, also when they began before it. The list lives until the next search.
  const std::vector<Occurrence>& OccurrencesCovering(LocalKey from, LocalKey until,
                                                     std::size_t listedPerDay = 0);

  // How many starts of the window the last search left out, keeping to its `listedPerDay`
  // (none are counted without one); a start the counting cannot place counts too.
  std::size_t UnlistedStarts() const { return unlisted_; }

  // The event an occurrence's content comes from, parsed once: it lives as long as the index.
  const ParsedEvent& Event(std::uint32_t id);

  // The files that added events, numbered from 0 in the order they were added; the one event
  // `id` came from, and a file's X-WR-CALNAME as written (empty without one).
  std::size_t FileCount() const { return files_.size(); }
  std::uint32_t FileOf(std::uint32_t id) const { return events_[id].file; }
  const std::string& CalendarNameOf(std::uint32_t file) const {
    return files_[file]->scan.calendarName;
  }

  // What libical's walks may still cost the run, in candidate times.
  std::int64_t walkCandidatesLeft() const { return *walkLeft_; }

  // A series whose walks were not paid for all of a searched window: its starts within
  // [cut.from, cut.to] (its own wall clock) were not looked for.
  struct SeriesCut {
    std::uint32_t event;
    WalkCut cut;
  };
  // The series cut by the searches since the last call, each once a search.
  std::vector<SeriesCut> TakeWalkCuts() { return std::exchange(walkCuts_, {}); }

 private:
  struct CalendarFile {
    std::unique_ptr<CalendarSource> source;
    ScannedCalendar scan;
    CalendarZones zones;
  };

  // What the index adds to an event's scan (its span, start and kind stay there).
  struct EventEntry {
    std::uint32_t file = 0;
    std::uint32_t index = 0;           // in the file's scan
    std::uint32_t master = kNoEvent;   // for a change of one occurrence: the live series of its UID
    std::uint32_t changes = kNoEvent;  // for a series: its entry in changes_, if any
    bool live = true;
    bool isChange = false;
    bool rangeChanges = false;  // for a series: a change of it moves later occurrences too
  };

  static constexpr std::uint32_t kNoEvent = 0xFFFFFFFFu;
  class UidTable;

  void AddScannedFile(std::unique_ptr<CalendarSource> source, ScannedCalendar scan);
  void LinkVersions(std::uint32_t fileIndex, std::uint32_t firstEvent);
  void AddOccurrences(std::uint32_t id, LocalKey from, LocalKey until);
  const ScannedEvent& Scanned(std::uint32_t id) const {
    return files_[events_[id].file]->scan.events[events_[id].index];
  }

  const DayOffsetZone local_;  // the local zone, each day's offset asked once
  ZoneLibrary zoneLibrary_;    // before the files, whose zones it holds
  // Each apart: moving a file's scan can run out of memory, so a growing list never moves them.
  std::vector<std::unique_ptr<CalendarFile>> files_;
  std::vector<EventEntry> events_;
  std::vector<std::vector<std::uint32_t>> changes_;  // the live changes of a series' occurrences
  // The events parsed so far, a few of all, and an open-addressed table of them by id, at most
  // half full.
  std::vector<std::unique_ptr<ParsedEvent>> parsed_;
  struct ParsedSlot {
    std::uint32_t id = kNoEvent;
    const ParsedEvent* event = nullptr;
  };
  std::vector<ParsedSlot> parsedById_ = std::vector<ParsedSlot>(64);
  ParsedSlot& ParsedSlotOf(std::uint32_t id);
  std::string scratch_;  // an event's block read again from its file
  std::size_t openSources_ = 0;
  std::vector<std::pair<WallSeconds, std::uint32_t>> singles_;  // by wall-clock start
  std::vector<std::uint32_t> series_;
  std::int64_t margin_;                    // how far a wall-clock time can lie from local time
  std::int64_t longest_ = kSecondsPerDay;  // how long any occurrence can last
  std::vector<Occurrence> covering_;
  std::int64_t ownWalkLeft_ = kRunWalkCandidates;
  std::int64_t* walkLeft_;  // what libical's walks may still cost the run
  std::vector<SeriesCut> walkCuts_;
  std::int64_t ownCountPeriodsLeft_ = kRunCountPeriods;
  std::int64_t* countPeriodsLeft_;  // what counting COUNTs may still cost the run
  // What libical's walks of each series parsed so far may still cost.
  std::unordered_map<std::uint32_t, std::int64_t> seriesWalkLeft_;
  WalkBudget BudgetOf(std::uint32_t id, std::vector<WalkCut>* cuts, std::int64_t* periods) {
    return WalkBudget(&seriesWalkLeft_.try_emplace(id, kSeriesWalkCandidates).first->second,
                      walkLeft_, cuts, periods);
  }
  std::uint64_t uidSeed_;

  bool cacheValid_ = false;
  LocalKey cacheFrom_ = 0;
  LocalKey cacheUntil_ = 0;
  LocalKey cacheCoverFrom_ = kWallMin;
  std::size_t cacheListed_ = 0;
  std::size_t listedPerDay_ = 0;  // while a search collects
  std::size_t unlisted_ = 0;
  LocalKey windowFrom_ = 0;  // while a search collects: where its window begins and ends
  LocalKey windowUntil_ = 0;
  // While a covering search collects: its own start, so that each series is expanded from no
  // earlier than its own length before it.
  LocalKey coverFrom_ = kWallMin;
  std::vector<Occurrence> cache_;
};

}  // namespace wendalore
