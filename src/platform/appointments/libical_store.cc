#include "platform/appointments/libical_store.h"

#include <fcntl.h>
#include <libical/ical.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/appointments/appointment_restriction.h"
#include "platform/appointments/calendar_folder.h"
#include "platform/appointments/ical_recurrence.h"
#include "platform/appointments/ics_scan.h"
#include "platform/local_time.h"
#include "platform/text.h"

namespace wendalore {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;
// How far a written wall-clock time can lie from the local time it stands for, beyond the
// largest offset a calendar declares: the process's zone and the system zones stay within it.
constexpr std::int64_t kZoneSlackSeconds = 2 * kSecondsPerDay;
// A THISANDFUTURE change moves later occurrences by at most this much as far as searches go.
constexpr std::int64_t kMaxRangeShiftSeconds = 400 * kSecondsPerDay;

struct ComponentDeleter {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

struct ZoneDeleter {
  void operator()(icaltimezone* z) const { icaltimezone_free(z, 1); }
};
using ZonePtr = std::unique_ptr<icaltimezone, ZoneDeleter>;

// libical's parser prints a warning on stderr for some damaged text (an END line without its
// BEGIN) and offers no way to turn that off; while it runs, stderr goes to /dev/null.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ < 0) return;
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const bool quiet = null >= 0 && ::dup2(null, STDERR_FILENO) >= 0;
    if (null >= 0) ::close(null);
    if (!quiet) {
      ::close(saved_);
      saved_ = -1;
    }
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// Parses one component's text with libical; the text need not end in a terminator.
ComponentPtr ParseComponent(std::string_view text) {
  const std::string copy(text);
  const QuietStderr quiet;
  ComponentPtr component(icalparser_parse_string(copy.c_str()));
  icalerror_clear_errno();
  return component;
}

// What a time value stands for once its zone is known.
enum class TimeKind { kDate, kFloating, kUtc, kZoned };

struct Zone {
  TimeKind kind = TimeKind::kFloating;
  icaltimezone* zone = nullptr;  // for kZoned
};

// A zone name safe to look up among the system's zone files.
bool IsPlainZoneName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '/' ||
      name.find("..") != std::string_view::npos) {
    return false;
  }
  for (const char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '/' || c == '_' || c == '-' || c == '+';
    if (!ok) return false;
  }
  return true;
}

icaltimezone* SystemZone(std::string_view name) {
  if (!IsPlainZoneName(name)) return nullptr;
  const std::string copy(name);
  icaltimezone* zone = icaltimezone_get_builtin_timezone(copy.c_str());
  icalerror_clear_errno();
  return zone;
}

// A Windows zone name ("W. Europe Standard Time") as Outlook and Exchange write it, through
// ICU's mapping to the IANA zones.
icaltimezone* WindowsZone(std::string_view name) {
  if (name.empty() || name.size() > 128) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString id;
  icu::TimeZone::getIDForWindowsID(icu::UnicodeString::fromUTF8(icu::StringPiece(
                                       name.data(), static_cast<int32_t>(name.size()))),
                                   nullptr, id, status);
  if (U_FAILURE(status) || id.isEmpty()) return nullptr;
  std::string iana;
  id.toUTF8String(iana);
  if (icaltimezone* zone = SystemZone(iana)) return zone;
  // The system may know the zone by another of its names.
  const int32_t count = icu::TimeZone::countEquivalentIDs(id);
  for (int32_t i = 0; i < count; ++i) {
    std::string other;
    icu::TimeZone::getEquivalentID(id, i).toUTF8String(other);
    if (icaltimezone* zone = SystemZone(other)) return zone;
  }
  return nullptr;
}

struct ParsedEvent {
  bool usable = false;
  bool cancelled = false;
  std::u16string subject;
  std::vector<std::u16string> categories;
  Zone zone;
  bool isDate = false;
  WallSeconds startWall = 0;
  LocalKey startKey = 0;
  std::vector<icalrecurrencetype> rules;
  std::vector<LocalKey> rdates;
  std::vector<LocalKey> exdates;
  std::vector<std::int64_t> exdateDays;  // DATE values: days of the series' wall clock
  bool hasRecurrenceId = false;
  bool thisAndFuture = false;
  bool recurrenceIdIsDate = false;
  LocalKey recurrenceIdKey = 0;
};

struct EventEntry {
  std::uint32_t file = 0;
  std::uint32_t index = 0;  // in the file's scan
  WallSeconds first = kWallMin;
  WallSeconds last = kWallMax;
  std::uint32_t master = kNone;  // for a change of one occurrence: the live series of its UID
  bool live = true;
  bool recurring = false;
  int yearlyDate = 0;  // month * 100 + day of a series on one date of the year
  bool override = false;
  std::vector<std::uint32_t> overrides;  // for a series: the live changes of its occurrences
};

struct CalendarFile {
  FileBytes bytes;
  std::string_view text;
  ScannedCalendar scan;
  std::vector<ZonePtr> ownedZones;
  std::unordered_map<std::string, Zone> zonesByTzid;
};

struct Occurrence {
  LocalKey key;
  std::uint32_t order;    // the event whose place in the files breaks ties
  std::uint32_t content;  // the event whose subject and categories it carries
};

std::int64_t DayOf(WallSeconds wall) {
  return wall >= 0 ? wall / kSecondsPerDay : (wall + 1) / kSecondsPerDay - 1;
}

// Splits a CATEGORIES value at unescaped commas and undoes the TEXT escapes.
void AddCategories(std::string_view value, std::vector<std::u16string>* out) {
  std::string current;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      const char e = value[++i];
      current.push_back(e == 'n' || e == 'N' ? '\n' : e);
    } else if (c == ',') {
      out->push_back(Utf8ToUtf16(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  out->push_back(Utf8ToUtf16(current));
}

class LibicalAppointmentStore final : public AppointmentStore {
 public:
  explicit LibicalAppointmentStore(std::string folder) : folder_(std::move(folder)) {}

  HRESULT Logon() override { return S_OK; }
  void Logoff() override {}

  HRESULT Find(std::u16string_view restriction, Appointment* item, bool* found) override {
    results_.clear();
    next_ = 0;
    if (item == nullptr || found == nullptr) return E_FAIL;
    *found = false;
    AppointmentRestriction parsed;
    if (!ParseAppointmentRestriction(restriction, &parsed)) return E_FAIL;
    Load();
    if (parsed.from < parsed.until) {
      for (const Occurrence& o : OccurrencesIn(parsed.from, parsed.until)) {
        if (parsed.hasCategory) {
          const std::vector<std::u16string>& categories = parsed_[o.content]->categories;
          if (std::find(categories.begin(), categories.end(), parsed.category) ==
              categories.end()) {
            continue;
          }
        }
        results_.push_back(o);
      }
    }
    return FindNext(item, found);
  }

  HRESULT FindNext(Appointment* item, bool* found) override {
    if (item == nullptr || found == nullptr) return E_FAIL;
    *found = false;
    if (next_ >= results_.size()) return S_OK;
    const Occurrence& o = results_[next_++];
    item->subject = parsed_[o.content]->subject;
    item->start = SystemTimeFromLocalKey(o.key);
    *found = true;
    return S_OK;
  }

 private:
  void Load();
  void LinkVersions(std::uint32_t fileIndex, std::uint32_t firstEvent);
  const std::vector<Occurrence>& OccurrencesIn(LocalKey from, LocalKey until);
  void AddOccurrences(std::uint32_t id, LocalKey from, LocalKey until);
  const ParsedEvent& Parsed(std::uint32_t id);
  void ParseEvent(const EventEntry& entry, ParsedEvent* event);
  Zone ZoneFor(CalendarFile& file, const char* tzid);
  bool TimeToKey(const icaltimetype& t, const Zone& zone, LocalKey* key) const;
  bool WallToKey(WallSeconds wall, const ParsedEvent& event, LocalKey* key) const;
  bool PropertyTime(CalendarFile& file, icalproperty* property, const icaltimetype& t,
                    const Zone& fallback, LocalKey* key);

  std::string folder_;
  bool loaded_ = false;
  std::vector<CalendarFile> files_;
  std::vector<EventEntry> events_;
  std::vector<std::unique_ptr<ParsedEvent>> parsed_;
  std::vector<std::pair<WallSeconds, std::uint32_t>> singles_;  // by wall-clock start
  std::vector<std::uint32_t> series_;
  std::int64_t margin_ = kZoneSlackSeconds;

  bool cacheValid_ = false;
  LocalKey cacheFrom_ = 0;
  LocalKey cacheUntil_ = 0;
  std::vector<Occurrence> cache_;
  std::vector<Occurrence> results_;
  std::size_t next_ = 0;
};

void LibicalAppointmentStore::Load() {
  if (loaded_) return;
  loaded_ = true;
  icalerror_set_errors_are_fatal(0);
  for (const std::string& path : ListCalendarFiles(folder_)) {
    CalendarFile file;
    if (!ReadCalendarFile(path, &file.bytes)) continue;
    file.text = file.bytes.view();
    file.scan = ScanCalendarText(file.text);
    if (!file.scan.isCalendar || (file.scan.events.empty())) continue;
    const auto fileIndex = static_cast<std::uint32_t>(files_.size());
    const auto firstEvent = static_cast<std::uint32_t>(events_.size());
    for (std::size_t i = 0; i < file.scan.events.size(); ++i) {
      const ScannedEvent& s = file.scan.events[i];
      EventEntry e;
      e.file = fileIndex;
      e.index = static_cast<std::uint32_t>(i);
      e.first = s.first;
      e.last = s.last;
      e.recurring = s.recurring;
      e.yearlyDate = s.yearlyDate;
      e.override = s.hasRecurrenceId;
      events_.push_back(std::move(e));
    }
    margin_ = std::max(margin_, kZoneSlackSeconds + file.scan.largestOffsetSeconds);
    files_.push_back(std::move(file));
    LinkVersions(fileIndex, firstEvent);
  }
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
void LibicalAppointmentStore::LinkVersions(std::uint32_t fileIndex, std::uint32_t firstEvent) {
  std::vector<ScannedEvent>& scanned = files_[fileIndex].scan.events;
  std::unordered_map<std::string_view, std::uint32_t> masters;
  masters.reserve(scanned.size());
  std::map<std::pair<std::string_view, WallSeconds>, std::uint32_t> changes;
  for (std::uint32_t i = 0; i < scanned.size(); ++i) {
    const ScannedEvent& s = scanned[i];
    if (s.uid.empty()) continue;
    const std::uint32_t id = firstEvent + i;
    std::uint32_t* slot = nullptr;
    if (s.hasRecurrenceId) {
      slot = &changes.try_emplace({s.uid, s.recurrenceId}, kNone).first->second;
    } else {
      slot = &masters.try_emplace(s.uid, kNone).first->second;
    }
    if (*slot != kNone) {
      if (scanned[*slot - firstEvent].sequence > s.sequence) {
        events_[id].live = false;
        continue;
      }
      events_[*slot].live = false;
    }
    *slot = id;
  }
  for (const auto& [key, id] : changes) {
    const auto master = masters.find(key.first);
    if (master == masters.end()) continue;
    EventEntry& change = events_[id];
    EventEntry& series = events_[master->second];
    change.master = master->second;
    series.overrides.push_back(id);
    if (scanned[change.index].thisAndFuture) {
      // Later occurrences move with the change: the series may show up anywhere.
      series.first = kWallMin;
      series.last = kWallMax;
      series.yearlyDate = 0;
    }
  }
}

const std::vector<Occurrence>& LibicalAppointmentStore::OccurrencesIn(LocalKey from,
                                                                      LocalKey until) {
  if (cacheValid_ && cacheFrom_ == from && cacheUntil_ == until) return cache_;
  cache_.clear();
  const WallSeconds low = from - margin_;
  const WallSeconds high = until + margin_;
  auto it = std::lower_bound(singles_.begin(), singles_.end(),
                             std::pair<WallSeconds, std::uint32_t>{low, 0});
  for (; it != singles_.end() && it->first <= high; ++it) AddOccurrences(it->second, from, until);
  // The dates of the year the window touches, for series that recur on one date a year.
  bool dates[13 * 100] = {};
  if (high - low > 370 * kSecondsPerDay) {
    std::fill(std::begin(dates), std::end(dates), true);
  } else {
    for (std::int64_t day = low / kSecondsPerDay - 1; day <= high / kSecondsPerDay + 1; ++day) {
      std::int64_t year = 0;
      int month = 0;
      int dayOfMonth = 0;
      CivilFromDays(day, &year, &month, &dayOfMonth);
      dates[month * 100 + dayOfMonth] = true;
    }
  }
  for (const std::uint32_t id : series_) {
    const EventEntry& e = events_[id];
    if (e.last < low || e.first > high || (e.yearlyDate != 0 && !dates[e.yearlyDate])) continue;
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

void LibicalAppointmentStore::AddOccurrences(std::uint32_t id, LocalKey from, LocalKey until) {
  const ParsedEvent& event = Parsed(id);
  if (!event.usable || event.cancelled) return;
  const EventEntry& entry = events_[id];
  if (entry.override) {
    // A change stands for one occurrence, unless the series has since dropped that occurrence.
    if (entry.master != kNone) {
      const ParsedEvent& series = Parsed(entry.master);
      if (series.usable) {
        if (std::find(series.exdates.begin(), series.exdates.end(), event.recurrenceIdKey) !=
            series.exdates.end()) {
          return;
        }
        const std::int64_t day = DayOf(event.recurrenceIdKey);
        if (std::find(series.exdateDays.begin(), series.exdateDays.end(), day) !=
            series.exdateDays.end()) {
          return;
        }
      }
    }
    if (event.startKey >= from && event.startKey < until)
      cache_.push_back({event.startKey, id, id});
    return;
  }

  // Changes of single occurrences and of this-and-future ranges.
  std::vector<LocalKey> replaced;
  std::vector<std::int64_t> replacedDays;
  struct RangeChange {
    LocalKey at;
    std::int64_t shift;
    std::uint32_t content;
    bool cancelled;
  };
  std::vector<RangeChange> ranges;
  std::int64_t widenEarlier = 0;
  std::int64_t widenLater = 0;
  for (const std::uint32_t changeId : entry.overrides) {
    const ParsedEvent& change = Parsed(changeId);
    if (!change.usable || !change.hasRecurrenceId) continue;
    if (change.recurrenceIdIsDate && !event.isDate) {
      replacedDays.push_back(DayOf(change.recurrenceIdKey));
    } else {
      replaced.push_back(change.recurrenceIdKey);
    }
    if (change.thisAndFuture) {
      const std::int64_t shift = std::clamp<std::int64_t>(
          change.startKey - change.recurrenceIdKey, -kMaxRangeShiftSeconds, kMaxRangeShiftSeconds);
      ranges.push_back({change.recurrenceIdKey, shift, changeId, change.cancelled});
      widenEarlier = std::max(widenEarlier, shift);
      widenLater = std::max(widenLater, -shift);
    }
  }
  std::sort(ranges.begin(), ranges.end(),
            [](const RangeChange& a, const RangeChange& b) { return a.at < b.at; });

  // Candidate occurrences as (local key, day of the series' wall clock).
  std::vector<std::pair<LocalKey, std::int64_t>> candidates;
  const LocalKey low = from - widenEarlier;
  const LocalKey high = until + widenLater;
  auto consider = [&](LocalKey key, std::int64_t day) {
    if (key >= low && key < high) candidates.push_back({key, day});
  };
  consider(event.startKey, DayOf(event.startWall));
  for (const LocalKey key : event.rdates) consider(key, DayOf(key));
  if (!event.rules.empty()) {
    std::vector<WallSeconds> walls;
    for (const icalrecurrencetype& rule : event.rules) {
      walls.clear();
      ExpandRule(rule, event.startWall, event.isDate, low - margin_, high + margin_, true, &walls);
      for (const WallSeconds wall : walls) {
        LocalKey key = 0;
        if (!WallToKey(wall, event, &key)) continue;
        consider(key, DayOf(wall));
      }
    }
  }
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }),
                   candidates.end());
  for (const auto& [key, day] : candidates) {
    if (std::find(event.exdates.begin(), event.exdates.end(), key) != event.exdates.end() ||
        std::find(event.exdateDays.begin(), event.exdateDays.end(), day) !=
            event.exdateDays.end() ||
        std::find(replaced.begin(), replaced.end(), key) != replaced.end() ||
        std::find(replacedDays.begin(), replacedDays.end(), day) != replacedDays.end()) {
      continue;
    }
    LocalKey shown = key;
    std::uint32_t content = id;
    auto range = std::upper_bound(ranges.begin(), ranges.end(), key,
                                  [](LocalKey k, const RangeChange& r) { return k < r.at; });
    if (range != ranges.begin()) {
      --range;
      if (range->cancelled) continue;
      shown = key + range->shift;
      content = range->content;
    }
    if (shown >= from && shown < until) cache_.push_back({shown, id, content});
  }
}

const ParsedEvent& LibicalAppointmentStore::Parsed(std::uint32_t id) {
  std::unique_ptr<ParsedEvent>& slot = parsed_[id];
  if (!slot) {
    slot = std::make_unique<ParsedEvent>();
    ParseEvent(events_[id], slot.get());
  }
  return *slot;
}

bool LibicalAppointmentStore::TimeToKey(const icaltimetype& t, const Zone& zone,
                                        LocalKey* key) const {
  // A date that is not in the calendar (30 February) stands for no time at all.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonthOfYear(t.year, t.month) ||
      (!t.is_date && (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 ||
                      t.second > 60))) {
    return false;
  }
  const WallSeconds wall = t.is_date
                               ? MakeLocalKey(t.year, t.month, t.day, 0, 0, 0)
                               : MakeLocalKey(t.year, t.month, t.day, t.hour, t.minute, t.second);
  if (t.is_date) {
    *key = wall;
    return true;
  }
  if (icaltime_is_utc(t) || zone.kind == TimeKind::kUtc) return LocalKeyFromUtc(wall, key);
  if (zone.kind == TimeKind::kZoned && zone.zone != nullptr) {
    icaltimetype local = t;
    local.zone = nullptr;
    int isDaylight = 0;
    const int offset = icaltimezone_get_utc_offset(zone.zone, &local, &isDaylight);
    icalerror_clear_errno();
    return LocalKeyFromUtc(wall - offset, key);
  }
  *key = wall;
  return true;
}

// An occurrence start of `event`'s series, in its wall clock, as local time.
bool LibicalAppointmentStore::WallToKey(WallSeconds wall, const ParsedEvent& event,
                                        LocalKey* key) const {
  if (event.isDate || event.zone.kind == TimeKind::kFloating) {
    *key = wall;
    return true;
  }
  if (event.zone.kind == TimeKind::kUtc) return LocalKeyFromUtc(wall, key);
  std::int64_t year = 0;
  int month = 0;
  int day = 0;
  const std::int64_t days = DayOf(wall);
  CivilFromDays(days, &year, &month, &day);
  const std::int64_t seconds = wall - days * kSecondsPerDay;
  icaltimetype t = icaltime_null_time();
  t.year = static_cast<int>(year);
  t.month = month;
  t.day = day;
  t.hour = static_cast<int>(seconds / 3600);
  t.minute = static_cast<int>(seconds / 60 % 60);
  t.second = static_cast<int>(seconds % 60);
  return TimeToKey(t, event.zone, key);
}

Zone LibicalAppointmentStore::ZoneFor(CalendarFile& file, const char* tzid) {
  if (tzid == nullptr || *tzid == '\0') return Zone{};
  const std::string name(tzid);
  auto cached = file.zonesByTzid.find(name);
  if (cached != file.zonesByTzid.end()) return cached->second;
  Zone zone;
  for (const ScannedZone& z : file.scan.zones) {
    if (z.tzid != name) continue;
    ComponentPtr component = ParseComponent(file.text.substr(z.begin, z.end - z.begin));
    if (!component || icalcomponent_isa(component.get()) != ICAL_VTIMEZONE_COMPONENT) break;
    ZonePtr owned(icaltimezone_new());
    if (owned && icaltimezone_set_component(owned.get(), component.get())) {
      component.release();  // now the zone's
      zone.kind = TimeKind::kZoned;
      zone.zone = owned.get();
      file.ownedZones.push_back(std::move(owned));
    }
    break;
  }
  if (zone.zone == nullptr) {
    icaltimezone* system = SystemZone(name);
    if (system == nullptr && !name.empty() && name.front() == '/') {
      // Prefixed names such as "/mozilla.org/20050126_1/Europe/Berlin".
      for (std::size_t slash = name.find('/', 1); system == nullptr && slash != std::string::npos;
           slash = name.find('/', slash + 1)) {
        system = SystemZone(std::string_view(name).substr(slash + 1));
      }
    }
    if (system == nullptr) system = WindowsZone(name);
    if (system != nullptr) {
      zone.kind = TimeKind::kZoned;
      zone.zone = system;
    }
  }
  if (zone.zone != nullptr && zone.zone == icaltimezone_get_utc_timezone()) {
    zone.kind = TimeKind::kUtc;
  }
  file.zonesByTzid.emplace(name, zone);
  return zone;
}

// A time of an event's property; one without zone or "Z" is read in the event's own zone,
// as exports write EXDATE and RECURRENCE-ID of zoned series.
bool LibicalAppointmentStore::PropertyTime(CalendarFile& file, icalproperty* property,
                                           const icaltimetype& t, const Zone& fallback,
                                           LocalKey* key) {
  if (icaltime_is_null_time(t)) return false;
  Zone zone = fallback;
  if (icalparameter* param = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER)) {
    zone = ZoneFor(file, icalparameter_get_tzid(param));
  } else if (zone.kind == TimeKind::kDate) {
    zone = Zone{};
  }
  return TimeToKey(t, zone, key);
}

// Names of the properties the store reads; the rest of an event is never given to libical.
bool IsReadProperty(std::string_view name) {
  static constexpr std::string_view kNames[] = {"DTSTART", "RRULE",         "RDATE", "EXDATE",
                                                "SUMMARY", "RECURRENCE-ID", "STATUS"};
  for (const std::string_view n : kNames) {
    if (EqualsIgnoreCase(name, n)) return true;
  }
  return false;
}

void LibicalAppointmentStore::ParseEvent(const EventEntry& entry, ParsedEvent* event) {
  CalendarFile& file = files_[entry.file];
  const ScannedEvent& scanned = file.scan.events[entry.index];
  const std::string_view block = file.text.substr(scanned.begin, scanned.end - scanned.begin);

  // The event's own properties only, without its alarms and long texts.
  std::string text = "BEGIN:VEVENT\r\n";
  ContentLineReader reader(block);
  std::string_view line;
  std::size_t start = 0;
  reader.Next(&line, &start);  // BEGIN:VEVENT
  int depth = 0;
  while (reader.Next(&line, &start)) {
    std::string_view name;
    std::string_view params;
    std::string_view value;
    if (!SplitContentLine(line, &name, &params, &value)) continue;
    if (EqualsIgnoreCase(name, "BEGIN")) {
      ++depth;
    } else if (EqualsIgnoreCase(name, "END")) {
      if (depth == 0) break;
      --depth;
    } else if (depth == 0) {
      if (EqualsIgnoreCase(name, "CATEGORIES")) {
        AddCategories(value, &event->categories);
      } else if (IsReadProperty(name)) {
        text.append(line);
        text.append("\r\n");
      }
    }
  }
  text.append("END:VEVENT\r\n");
  ComponentPtr component = ParseComponent(text);
  if (!component || icalcomponent_isa(component.get()) != ICAL_VEVENT_COMPONENT) return;
  icalcomponent* c = component.get();

  icalproperty* dtstart = icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY);
  icalproperty* recurrenceId = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
  icalproperty* startProperty = dtstart != nullptr ? dtstart : recurrenceId;
  if (startProperty == nullptr) return;
  icaltimetype startTime = dtstart != nullptr ? icalproperty_get_dtstart(dtstart)
                                              : icalproperty_get_recurrenceid(recurrenceId);
  if (icaltime_is_null_time(startTime)) return;
  event->isDate = startTime.is_date != 0;
  if (event->isDate) {
    event->zone.kind = TimeKind::kDate;
  } else if (icaltime_is_utc(startTime)) {
    event->zone.kind = TimeKind::kUtc;
  } else if (icalparameter* p =
                 icalproperty_get_first_parameter(startProperty, ICAL_TZID_PARAMETER)) {
    event->zone = ZoneFor(file, icalparameter_get_tzid(p));
  }
  event->startWall = event->isDate
                         ? MakeLocalKey(startTime.year, startTime.month, startTime.day, 0, 0, 0)
                         : MakeLocalKey(startTime.year, startTime.month, startTime.day,
                                        startTime.hour, startTime.minute, startTime.second);
  if (!TimeToKey(startTime, event->zone, &event->startKey)) return;

  event->cancelled = icalcomponent_get_status(c) == ICAL_STATUS_CANCELLED;
  if (const char* summary = icalcomponent_get_summary(c)) event->subject = Utf8ToUtf16(summary);

  if (recurrenceId != nullptr) {
    const icaltimetype rid = icalproperty_get_recurrenceid(recurrenceId);
    if (PropertyTime(file, recurrenceId, rid, event->zone, &event->recurrenceIdKey)) {
      event->hasRecurrenceId = true;
      event->recurrenceIdIsDate = rid.is_date != 0;
      if (icalparameter* range =
              icalproperty_get_first_parameter(recurrenceId, ICAL_RANGE_PARAMETER)) {
        event->thisAndFuture = icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE;
      }
    }
  }
  if (!entry.override) {
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_RRULE_PROPERTY)) {
      icalrecurrencetype rule = icalproperty_get_rrule(p);
      if (rule.freq == ICAL_NO_RECURRENCE) continue;
      if (rule.rscale != nullptr) {
        // Points into the property; only the Gregorian calendar is followed.
        const bool gregorian = EqualsIgnoreCase(rule.rscale, "GREGORIAN");
        rule.rscale = nullptr;
        if (!gregorian) continue;
      }
      if (!icaltime_is_null_time(rule.until) && icaltime_is_utc(rule.until)) {
        // The rule walks the series' wall clock; so must its end.
        const icaltimetype u = rule.until;
        const WallSeconds utc = MakeLocalKey(u.year, u.month, u.day, u.hour, u.minute, u.second);
        WallSeconds wall = utc;
        if (event->zone.kind == TimeKind::kZoned) {
          icaltimetype copy = u;
          int isDaylight = 0;
          wall =
              utc + icaltimezone_get_utc_offset_of_utc_time(event->zone.zone, &copy, &isDaylight);
        } else if (event->zone.kind != TimeKind::kUtc && !LocalKeyFromUtc(utc, &wall)) {
          wall = utc;
        }
        SetRuleUntil(&rule, wall, event->isDate);
      }
      ReplaceCountByUntil(&rule, event->startWall, event->isDate);
      event->rules.push_back(rule);
    }
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_RDATE_PROPERTY)) {
      const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
      const icaltimetype t = icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time;
      LocalKey key = 0;
      if (PropertyTime(file, p, t, event->zone, &key)) event->rdates.push_back(key);
    }
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_EXDATE_PROPERTY)) {
      const icaltimetype t = icalproperty_get_exdate(p);
      LocalKey key = 0;
      if (!PropertyTime(file, p, t, event->zone, &key)) continue;
      if (t.is_date && !event->isDate) {
        event->exdateDays.push_back(DayOf(key));
      } else {
        event->exdates.push_back(key);
      }
    }
  }
  icalerror_clear_errno();
  event->usable = true;
}

}  // namespace

std::unique_ptr<AppointmentStore> CreateCalendarFolderStore(const std::string& calendarFolderUtf8) {
  return std::make_unique<LibicalAppointmentStore>(calendarFolderUtf8);
}

}  // namespace wendalore
