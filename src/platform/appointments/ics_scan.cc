#include "platform/appointments/ics_scan.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "platform/appointments/calendar_source.h"
#include "platform/appointments/content_line.h"
#include "platform/appointments/recurrence_rule.h"
#include "platform/appointments/rule_span.h"
#include "platform/local_time.h"

namespace wendalore {
namespace {

constexpr int kMaxNesting = 200;
constexpr std::size_t kMaxOffset = 0xFFFFFFFFu;

// The length of the whole logical lines at the start of `text`: up to a line break that the
// text shows is not followed by a folded continuation.
std::size_t WholeLines(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    const std::size_t newline = text.rfind('\n', end - 1);
    if (newline == std::string_view::npos) return 0;
    if (newline + 1 < text.size() && text[newline + 1] != ' ' && text[newline + 1] != '\t') {
      return newline + 1;
    }
    end = newline;
  }
  return 0;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool ReadDigits(std::string_view text, std::size_t at, int count, int* value) {
  if (at + count > text.size()) return false;
  int v = 0;
  for (int i = 0; i < count; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

bool ParseInteger(std::string_view text, std::int64_t* value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size() || text.size() - i > 12) return false;
  std::int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  *value = negative ? -v : v;
  return true;
}

// Widens [first, last] by the period starts of an RDATE value list.
bool AddRdates(std::string_view value, WallSeconds* first, WallSeconds* last) {
  std::size_t i = 0;
  while (i <= value.size()) {
    std::size_t j = value.find(',', i);
    if (j == std::string_view::npos) j = value.size();
    std::string_view item = value.substr(i, j - i);
    const std::size_t slash = item.find('/');
    if (slash != std::string_view::npos) item = item.substr(0, slash);
    WallSeconds wall = 0;
    bool isDate = false;
    if (!ParseWallTime(item, &wall, &isDate)) return false;
    *first = std::min(*first, wall);
    *last = std::max(*last, wall);
    i = j + 1;
  }
  return true;
}

std::int64_t OffsetMagnitude(std::string_view value) {
  // "+hhmm" or "-hhmmss"
  int hours = 0;
  int minutes = 0;
  if (value.size() < 5 || !ReadDigits(value, 1, 2, &hours) || !ReadDigits(value, 3, 2, &minutes)) {
    return 0;
  }
  return hours * 3600 + minutes * 60 + 59;
}

// What the index needs of an event's start and recurrence, gathered while its lines pass.
struct EventFacts {
  bool haveDtstart = false;
  bool dtstartKnown = false;
  WallSeconds dtstart = 0;
  bool dtendKnown = false;
  WallSeconds dtend = 0;
  std::int64_t duration = 0;
  std::size_t ruleCount = 0;
  bool rdatesUnbounded = false;
  WallSeconds rdateFirst = kWallMax;
  WallSeconds rdateLast = kWallMin;

  bool hasRdates() const { return rdatesUnbounded || rdateLast != kWallMin; }
};

// One pass over the lines of a calendar, given in pieces of whole logical lines. Events and
// zones count only directly inside calendars; their own subcomponents (alarms, zone
// observances) are passed over.
class CalendarScanner {
 public:
  // `expectedBytes`, the size of the text, only sizes the lists. A scanner `between` events
  // takes its text as what follows an event of a calendar read so far: a part of the calendar
  // after the first.
  explicit CalendarScanner(std::size_t expectedBytes, bool between = false)
      : expectedBytes_(expectedBytes) {
    if (!between) return;
    started_ = true;
    result_.isCalendar = true;
    Reserve();
  }

  // Whether nothing more need be given: the text is not a calendar, or nests too deep.
  bool done() const { return done_; }
  // Whether the lines so far leave the scan inside a calendar between its components, as a
  // scanner `between` events begins.
  bool between() const {
    return started_ && !done_ && result_.isCalendar && owner_ == Owner::kNone &&
           foreignDepth_ == 0 && open_.size() == 1;
  }

  // Scans `text`, whole logical lines starting at offset `base` of the calendar's text.
  void Lines(std::string_view text, std::size_t base) {
    if (done_) return;
    ContentLineReader reader(text);
    reader_ = &reader;
    base_ = base;
    std::string_view line;
    std::size_t lineStart = 0;
    if (!started_) {
      if (base == 0 && text.substr(0, 3) == "\xEF\xBB\xBF") reader.Skip(3);
      if (!reader.Next(&line, &lineStart)) return;  // blank lines only, so far
      started_ = true;
      const bool bare =
          EqualsIgnoreCase(line, "BEGIN:VEVENT") || EqualsIgnoreCase(line, "BEGIN:VTIMEZONE");
      if (!bare && !EqualsIgnoreCase(line, "BEGIN:VCALENDAR")) {
        done_ = true;
        return;
      }
      result_.isCalendar = true;
      Reserve();
      // Some tools store events without the calendar around them.
      if (bare) Begin(line.substr(line.find(':') + 1), base + lineStart);
    }
    std::string_view head;
    std::size_t nameSize = 0;
    while (reader.NextHead(&head, &lineStart)) {
      // A long text's folds are passed over unjoined once its name, whole in the first
      // physical line, says it is not wanted.
      if (reader.folded() && head.find_first_of(":;") != std::string_view::npos &&
          Wanted(head, &nameSize) == Name::kOther) {
        reader.SkipFolds();
        continue;
      }
      line = reader.Join(head);
      if (line.empty()) continue;
      const Name name = Wanted(line, &nameSize);
      if (name == Name::kOther) continue;
      std::string_view params;
      std::string_view value;
      if (!SplitAfterName(line, nameSize, &params, &value)) continue;
      switch (name) {
        case Name::kBegin:
          // Offsets are kept in 32 bits.
          if (open_.size() >= kMaxNesting || base + text.size() > kMaxOffset) {
            done_ = true;
            reader_ = nullptr;
            return;
          }
          Begin(value, base + lineStart);
          break;
        case Name::kEnd:
          End();
          break;
        case Name::kTzid:
          // Matched with the unescaped TZID parameters of the events.
          if (open_.size() == ownerDepth_) zone_.tzid = UnescapeText(value);
          break;
        case Name::kTzOffset:
          result_.largestOffsetSeconds =
              std::max(result_.largestOffsetSeconds, OffsetMagnitude(value));
          break;
        case Name::kCalendarName:
        case Name::kCalendarZone: {
          // The first of each counts.
          std::string& kept =
              name == Name::kCalendarName ? result_.calendarName : result_.calendarZone;
          if (kept.empty()) kept.assign(value);
          break;
        }
        default:
          EventProperty(name, params, value);
          break;
      }
    }
    reader_ = nullptr;
  }

  ScannedCalendar Finish() {
    // An event still open at the end of the text was never ended: it is not read.
    if (owner_ == Owner::kEvent && !done_) {
      ScanProblem* problem = EventProblem();
      if (problem) problem->closed = false;
    }
    return std::move(result_);
  }

 private:
  enum class Owner { kNone, kEvent, kZone };

  // The lines the index reads, by their names: component bounds, a zone's name and offsets, the
  // calendar's name and zone, and an event's own times, rules, UID and sequence.
  enum class Name {
    kOther,  // any other line, or one of these where it is not read
    kBegin,
    kEnd,
    kTzid,
    kTzOffset,
    kCalendarName,
    kCalendarZone,
    kDtstart,
    kDtend,
    kDuration,
    kRrule,
    kRdate,
    kRecurrenceId,
    kUid,
    kSequence,
  };

  // Most lines are neither component bounds nor properties the index needs: which one a line
  // is, and the length of its name, is told from its first letters without splitting it.
  [[gnu::always_inline]] Name Wanted(std::string_view line, std::size_t* nameSize) const {
    Name found = Name::kOther;
    const auto is = [&](std::string_view name, Name kind) {
      if (!HasName(line, name)) return false;
      *nameSize = name.size();
      found = kind;
      return true;
    };
    const char c = Upper(line[0]);
    if (c == 'B' || c == 'E') {
      is("BEGIN", Name::kBegin) || is("END", Name::kEnd);
    } else if (owner_ == Owner::kZone) {
      c == 'T' && (is("TZID", Name::kTzid) || is("TZOFFSETTO", Name::kTzOffset) ||
                   is("TZOFFSETFROM", Name::kTzOffset));
    } else if (owner_ == Owner::kNone && foreignDepth_ == 0 && open_.size() == 1) {
      c == 'X' &&
          (is("X-WR-TIMEZONE", Name::kCalendarZone) || is("X-WR-CALNAME", Name::kCalendarName));
    } else if (owner_ == Owner::kEvent && open_.size() == ownerDepth_) {
      switch (c) {
        case 'D':
          is("DTSTART", Name::kDtstart) || is("DTEND", Name::kDtend) ||
              is("DURATION", Name::kDuration);
          break;
        case 'R':
          is("RRULE", Name::kRrule) || is("RDATE", Name::kRdate) ||
              is("RECURRENCE-ID", Name::kRecurrenceId);
          break;
        case 'U':
          is("UID", Name::kUid);
          break;
        case 'S':
          is("SEQUENCE", Name::kSequence);
          break;
        default:
          break;
      }
    }
    return found;
  }

  void Reserve() {
    // Reserved address space costs nothing until used, and spares copies while the lists
    // grow: an event takes at least 256 bytes of a calendar, its UID about a twentieth. Where
    // even the address space is short the lists grow as they must.
    try {
      result_.events.reserve(expectedBytes_ / 256 + 1);
      AdviseHugePages(result_.events.data(), result_.events.capacity() * sizeof(ScannedEvent));
      result_.uids.reserve(expectedBytes_ / 16 + 64);
    } catch (const std::bad_alloc&) {
    }
  }

  // The kNoEnd problem of the event being read, made on first use; null past the limit.
  ScanProblem* EventProblem() {
    if (eventProblem_ == kNone) {
      if (result_.problems.size() >= kMaxScanProblems) return nullptr;
      eventProblem_ = result_.problems.size();
      result_.problems.push_back({ScanProblem::Kind::kNoEnd, event_.begin, 0, true, {}});
    }
    return &result_.problems[eventProblem_];
  }

  void AddProblem(ScanProblem::Kind kind, std::string_view value) {
    if (result_.problems.size() >= kMaxScanProblems) return;
    result_.problems.push_back({kind, event_.begin, 0, true, std::string(value.substr(0, 40))});
  }

  void Begin(std::string_view component, std::size_t lineStart) {
    const bool isCalendar = EqualsIgnoreCase(component, "VCALENDAR");
    // An event begun inside an event: the outer one's END:VEVENT is missing.
    if (owner_ == Owner::kEvent && EqualsIgnoreCase(component, "VEVENT")) {
      if (ScanProblem* problem = EventProblem()) ++problem->swallowed;
    }
    if (foreignDepth_ == 0 && owner_ == Owner::kNone) {
      if (EqualsIgnoreCase(component, "VEVENT")) {
        owner_ = Owner::kEvent;
        event_ = ScannedEvent();
        event_.begin = static_cast<std::uint32_t>(lineStart);
        eventProblem_ = kNone;
        facts_ = EventFacts();
        ownerDepth_ = open_.size() + 1;
      } else if (EqualsIgnoreCase(component, "VTIMEZONE")) {
        owner_ = Owner::kZone;
        zone_ = ScannedZone();
        zone_.begin = lineStart;
        ownerDepth_ = open_.size() + 1;
      }
    }
    open_.push_back(isCalendar);
    if (!isCalendar) ++foreignDepth_;
  }

  void End() {
    if (open_.empty()) return;
    const std::size_t depth = open_.size();
    if (!open_.back()) --foreignDepth_;
    open_.pop_back();
    if (depth != ownerDepth_) return;
    if (owner_ == Owner::kEvent) {
      FinishEvent();
    } else if (owner_ == Owner::kZone) {
      zone_.end = base_ + reader_->position();
      if (!zone_.tzid.empty()) result_.zones.push_back(std::move(zone_));
    }
    owner_ = Owner::kNone;
  }

  void EventProperty(Name name, std::string_view params, std::string_view value) {
    if (name == Name::kDtstart) {
      if (facts_.haveDtstart) return;
      facts_.haveDtstart = true;
      bool isDate = false;
      facts_.dtstartKnown = ParseWallTime(value, &facts_.dtstart, &isDate);
      if (!facts_.dtstartKnown) AddProblem(ScanProblem::Kind::kUnreadableStart, value);
    } else if (name == Name::kDtend) {
      WallSeconds end = 0;
      bool isDate = false;
      if (ParseWallTime(value, &end, &isDate)) {
        facts_.dtend = facts_.dtendKnown ? std::max(facts_.dtend, end) : end;
        facts_.dtendKnown = true;
      }
    } else if (name == Name::kDuration) {
      std::int64_t seconds = 0;
      if (ParseDurationSeconds(value, &seconds))
        facts_.duration = std::max(facts_.duration, seconds);
    } else if (name == Name::kRrule) {
      // Copies: a folded line lives only until the next one.
      if (facts_.ruleCount == rules_.size()) rules_.emplace_back();
      rules_[facts_.ruleCount++].assign(value);
    } else if (name == Name::kRdate) {
      if (!AddRdates(value, &facts_.rdateFirst, &facts_.rdateLast)) facts_.rdatesUnbounded = true;
    } else if (name == Name::kRecurrenceId) {
      event_.hasRecurrenceId = true;
      event_.thisAndFuture = EqualsIgnoreCase(FindParameter(params, "RANGE"), "THISANDFUTURE");
      bool isDate = false;
      if (!ParseWallTime(value, &event_.recurrenceId, &isDate)) event_.recurrenceId = kWallMin;
    } else if (name == Name::kUid) {
      // Copied: the text of a large file is gone once scanned.
      KeepUid(value);
    } else if (name == Name::kSequence) {
      std::int64_t sequence = 0;
      if (!ParseInteger(value, &sequence)) sequence = 0;
      event_.sequence = static_cast<std::int32_t>(
          std::clamp<std::int64_t>(sequence, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max()));
    }
  }

  void KeepUid(std::string_view value) {
    std::string& uids = result_.uids;
    // An empty UID is kept as none is, at 0, wherever the scan is.
    if (value.empty()) {
      event_.uidAt = 0;
      event_.uidSize = 0;
      return;
    }
    event_.uidAt = static_cast<std::uint32_t>(uids.size());
    if (value.size() < ScannedCalendar::kLongUid) {
      event_.uidSize = static_cast<std::uint16_t>(value.size());
    } else {
      event_.uidSize = ScannedCalendar::kLongUid;
      const auto size = static_cast<std::uint32_t>(value.size());
      uids.append(reinterpret_cast<const char*>(&size), sizeof size);
    }
    uids.append(value);
  }

  void FinishEvent() {
    event_.end = static_cast<std::uint32_t>(base_ + reader_->position());
    if (!facts_.haveDtstart && !event_.hasRecurrenceId) {
      AddProblem(ScanProblem::Kind::kNoStart, {});
      return;
    }
    if (!facts_.haveDtstart) {
      // A change without its own start keeps the start of the occurrence it changes.
      facts_.dtstart = event_.recurrenceId;
      facts_.dtstartKnown = event_.recurrenceId != kWallMin;
    }
    std::int64_t& longest = result_.longestSeconds;
    if (facts_.dtendKnown && facts_.dtstartKnown) {
      longest = std::max(longest, facts_.dtend - facts_.dtstart);
    }
    longest = std::max(longest, facts_.duration);
    event_.recurring = !event_.hasRecurrenceId && (facts_.ruleCount > 0 || facts_.hasRdates());
    if (!facts_.dtstartKnown) {
      event_.first = kWallMin;
      event_.last = kWallMax;
    } else if (!event_.recurring) {
      event_.first = event_.last = facts_.dtstart;
    } else {
      BoundSeries();
    }
    result_.events.push_back(std::move(event_));
  }

  // The span a series' occurrences can cover, from its start, rules and dates.
  void BoundSeries() {
    const WallSeconds dtstart = facts_.dtstart;
    event_.first = dtstart;
    event_.last = dtstart;
    for (std::size_t i = 0; i < facts_.ruleCount; ++i) {
      ReadRecurrenceRule(rules_[i], &rule_);
      event_.last = std::max(event_.last, RuleBound(rule_, dtstart));
      if (facts_.ruleCount == 1 && !facts_.hasRdates()) {
        event_.yearlyDate = static_cast<std::uint16_t>(RuleYearlyDate(rule_, dtstart));
      }
    }
    if (facts_.rdatesUnbounded) {
      event_.first = kWallMin;
      event_.last = kWallMax;
    } else if (facts_.hasRdates()) {
      event_.first = std::min(event_.first, facts_.rdateFirst);
      event_.last = std::max(event_.last, facts_.rdateLast);
    }
  }

  std::size_t expectedBytes_;
  bool started_ = false;
  bool done_ = false;
  ContentLineReader* reader_ = nullptr;  // over the lines being scanned
  std::size_t base_ = 0;                 // their offset in the calendar's text
  ScannedCalendar result_;
  std::vector<bool> open_{true};  // the open components; true for a VCALENDAR
  int foreignDepth_ = 0;          // open components that are not VCALENDAR
  Owner owner_ = Owner::kNone;    // the event or zone being read
  std::size_t ownerDepth_ = 0;    // its depth
  ScannedEvent event_;
  EventFacts facts_;
  ScannedZone zone_;
  std::vector<std::string> rules_;  // the event's RRULE values, reused from event to event
  RecurrenceRule rule_;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t eventProblem_ = kNone;  // the event's kNoEnd problem in result_.problems
};

// Where a part of a calendar after the first may begin: a line that begins an event as
// calendar programs write it. The first at or after `from` and before `to`; `to` when there is
// none. (Any line would do: a part that does not begin between events is scanned again.)
std::size_t EventLineIn(std::string_view text, std::size_t from, std::size_t to) {
  constexpr std::string_view kLine = "\nBEGIN:VEVENT";
  for (std::size_t at = from == 0 ? 0 : from - 1; at < to;) {
    at = text.find(kLine, at);
    if (at == std::string_view::npos || at + 1 >= to) break;
    const std::size_t next = at + kLine.size();
    if (next < text.size() && (text[next] == '\r' || text[next] == '\n')) return at + 1;
    at = next;
  }
  return to;
}

// The same in a file read for the first time, a window at a time.
std::size_t EventLineIn(const CalendarSource& source, std::size_t from, std::size_t to) {
  constexpr std::size_t kWindow = std::size_t{64} << 10;
  constexpr std::size_t kOverlap = 16;  // a whole BEGIN line
  std::unique_ptr<char[]> buffer;
  std::size_t capacity = 0;
  for (std::size_t at = from == 0 ? 0 : from - 1; at < to;) {
    std::size_t got = 0;
    while (got < kWindow + kOverlap) {
      const std::size_t n =
          source.ReadChunk(at + got, at + kWindow + kOverlap, &buffer, &capacity, got);
      if (n == 0) break;
      got += n;
    }
    if (got == 0) break;
    const std::string_view window(buffer.get(), got);
    // Offsets within the window stand for at + offset.
    const std::size_t found = EventLineIn(window, 1, std::min(to - at, got));
    if (found < std::min(to - at, got)) return at + found;
    if (got <= kOverlap) break;
    at += got - kOverlap;
  }
  return to;
}

// The offsets at which the parts of a calendar of `size` bytes begin, the first at 0: as many
// as the threads, each cut near an equal share of at least partBytes. `eventLineIn(from, to)`
// finds where a part may begin.
template <class EventLineFinder>
std::vector<std::size_t> PartStarts(std::size_t size, const ScanParts& parts,
                                    EventLineFinder eventLineIn) {
  std::vector<std::size_t> starts{0};
  const std::size_t count =
      std::min(std::max<std::size_t>(parts.threads, 1),
               std::max<std::size_t>(size / std::max<std::size_t>(parts.partBytes, 1), 1));
  for (std::size_t k = 1; k < count; ++k) {
    const std::size_t from = std::max(size / count * k, starts.back() + 1);
    const std::size_t to = k + 1 < count ? size / count * (k + 1) : size;
    if (from >= to) continue;
    const std::size_t start = eventLineIn(from, to);
    if (start < to) starts.push_back(start);
  }
  return starts;
}

// Runs job(0) to job(count - 1) at once, all but the first on threads of their own, and waits
// for all of them. A job whose thread cannot be started runs on the calling thread; what a
// job throws is thrown again once all are done, the first job's first.
template <class Job>
void RunAtOnce(std::size_t count, Job job) {
  std::vector<std::exception_ptr> failures(count);
  auto guarded = [&](std::size_t k) {
    try {
      job(k);
    } catch (...) {
      failures[k] = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> threads;  // joined as the block ends
    threads.reserve(count);
    std::vector<std::size_t> here{0};  // the calling thread's jobs
    here.reserve(count);
    for (std::size_t k = 1; k < count; ++k) {
      try {
        threads.emplace_back(guarded, k);
      } catch (const std::exception&) {
        here.push_back(k);  // no thread could be started for it
      }
    }
    for (const std::size_t k : here) guarded(k);
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

// Adds the scan of the part that follows `into` to it.
void AppendPart(ScannedCalendar* into, ScannedCalendar part) {
  const std::size_t uidBase = into->uids.size();
  if (into->events.capacity() < into->events.size() + part.events.size()) {
    into->events.reserve(into->events.size() + part.events.size());
  }
  for (ScannedEvent& e : part.events) {
    if (e.uidSize != 0) e.uidAt += static_cast<std::uint32_t>(uidBase);
    into->events.push_back(e);
  }
  std::vector<ScannedEvent>().swap(part.events);
  into->uids.append(part.uids);
  std::move(part.zones.begin(), part.zones.end(), std::back_inserter(into->zones));
  if (into->calendarZone.empty()) into->calendarZone = std::move(part.calendarZone);
  if (into->calendarName.empty()) into->calendarName = std::move(part.calendarName);
  into->largestOffsetSeconds = std::max(into->largestOffsetSeconds, part.largestOffsetSeconds);
  into->longestSeconds = std::max(into->longestSeconds, part.longestSeconds);
  for (ScanProblem& problem : part.problems) {
    if (into->problems.size() >= kMaxScanProblems) break;
    into->problems.push_back(std::move(problem));
  }
}

// Scans the parts beginning at `starts` of a calendar of `size` bytes at once, each with
// `scan(scanner, begin, end)`, and joins what they found. A part that did not end between
// events leaves the rest of the calendar to be scanned after it, as one scan would.
template <class ScanRange>
ScannedCalendar ScanInParts(std::size_t size, const std::vector<std::size_t>& starts,
                            ScanRange scan) {
  const std::size_t count = starts.size();
  if (count == 1) {
    CalendarScanner scanner(size);
    scan(scanner, 0, size);
    return scanner.Finish();
  }
  auto endOf = [&](std::size_t k) { return k + 1 < count ? starts[k + 1] : size; };
  // Each scanner is made on its own thread, its lists among that thread's memory: scanners
  // made one after the other share cache lines that each writes at every line. The first
  // part's lists are sized for the whole calendar, which they come to hold.
  std::vector<std::unique_ptr<CalendarScanner>> scanners(count);
  RunAtOnce(count, [&](std::size_t k) {
    scanners[k] = std::make_unique<CalendarScanner>(k == 0 ? size : endOf(k) - starts[k], k > 0);
    scan(*scanners[k], starts[k], endOf(k));
  });
  std::size_t last = 0;
  while (last + 1 < count && scanners[last]->between()) ++last;
  if (last + 1 < count && !scanners[last]->done()) scan(*scanners[last], endOf(last), size);
  ScannedCalendar result = scanners[0]->Finish();
  for (std::size_t k = 1; k <= last; ++k) {
    AppendPart(&result, scanners[k]->Finish());
    scanners[k].reset();
  }
  return result;
}

// Scans [begin, end) of a file not kept, a chunk at a time; `end` is the file's end or the
// start of a line.
void ScanFileRange(const CalendarSource& source, std::size_t begin, std::size_t end,
                   CalendarScanner& scanner) {
  std::unique_ptr<char[]> buffer;
  std::size_t capacity = 0;
  std::size_t used = 0;      // bytes in the buffer not yet scanned
  std::size_t base = begin;  // their offset in the file
  for (;;) {
    const std::size_t got = source.ReadChunk(base + used, end, &buffer, &capacity, used);
    used += got;
    const std::string_view pending(buffer.get(), used);
    const bool last = got == 0 || base + used >= end;
    const std::size_t cut = last ? used : WholeLines(pending);
    if (cut > 0) scanner.Lines(pending.substr(0, cut), base);
    if (last || scanner.done()) break;
    std::memmove(buffer.get(), buffer.get() + cut, used - cut);
    used -= cut;
    base += cut;
  }
}

}  // namespace

bool ParseWallTime(std::string_view value, WallSeconds* wall, bool* isDate) {
  int year = 0;
  int month = 0;
  int day = 0;
  if (!ReadDigits(value, 0, 4, &year) || !ReadDigits(value, 4, 2, &month) ||
      !ReadDigits(value, 6, 2, &day) || month < 1 || month > 12 || day < 1 || day > 31) {
    return false;
  }
  int hour = 0;
  int minute = 0;
  int second = 0;
  if (value.size() == 8) {
    *isDate = true;
  } else {
    if (value.size() < 15 || (value[8] != 'T' && value[8] != 't') ||
        !ReadDigits(value, 9, 2, &hour) || !ReadDigits(value, 11, 2, &minute) ||
        !ReadDigits(value, 13, 2, &second) ||
        (value.size() > 15 && !(value.size() == 16 && (value[15] == 'Z' || value[15] == 'z')))) {
      return false;
    }
    *isDate = false;
  }
  *wall = MakeLocalKey(year, month, day, hour, minute, second);
  return true;
}

bool ParseDurationSeconds(std::string_view value, std::int64_t* seconds) {
  std::size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  if (i == value.size() || Upper(value[i++]) != 'P') return false;
  // Each unit at most once, in the order of the grammar; hours and smaller after a 'T'.
  static constexpr struct {
    char unit;
    bool timePart;
    std::int64_t seconds;
  } kUnits[] = {{'W', false, kSecondsPerWeek},
                {'D', false, kSecondsPerDay},
                {'H', true, 3600},
                {'M', true, 60},
                {'S', true, 1}};
  std::size_t next = 0;
  bool inTime = false;
  bool any = false;
  std::int64_t total = 0;
  while (i < value.size()) {
    if (Upper(value[i]) == 'T' && !inTime) {
      inTime = true;
      ++i;
      continue;
    }
    std::int64_t number = 0;
    const std::size_t digits = i;
    while (i < value.size() && value[i] >= '0' && value[i] <= '9' && i - digits < 9) {
      number = number * 10 + (value[i++] - '0');
    }
    if (i == digits || i == value.size()) return false;
    const char unit = Upper(value[i++]);
    while (next < std::size(kUnits) &&
           (kUnits[next].unit != unit || kUnits[next].timePart != inTime)) {
      ++next;
    }
    if (next == std::size(kUnits)) return false;
    total += number * kUnits[next++].seconds;
    any = true;
  }
  if (!any) return false;
  *seconds = negative ? -total : total;
  return true;
}

std::string_view ScannedCalendar::Uid(const ScannedEvent& event) const {
  const std::string_view all(uids);
  if (event.uidSize != kLongUid) return all.substr(event.uidAt, event.uidSize);
  std::uint32_t size = 0;
  std::memcpy(&size, all.data() + event.uidAt, sizeof size);
  return all.substr(event.uidAt + sizeof size, size);
}

ScanParts DefaultScanParts() {
  // Asked once: the count is read from a system file.
  static const std::size_t threads =
      std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
  ScanParts parts;
  parts.threads = threads;
  return parts;
}

ScannedCalendar ScanCalendarText(std::string_view text, const ScanParts& parts) {
  const std::vector<std::size_t> starts =
      PartStarts(text.size(), parts,
                 [&](std::size_t from, std::size_t to) { return EventLineIn(text, from, to); });
  return ScanInParts(text.size(), starts,
                     [&](CalendarScanner& scanner, std::size_t begin, std::size_t end) {
                       scanner.Lines(text.substr(begin, end - begin), begin);
                     });
}

ScannedCalendar ScanCalendarSource(CalendarSource& source, const ScanParts& parts) {
  if (source.held()) return ScanCalendarText(source.text(), parts);
  const std::vector<std::size_t> starts =
      PartStarts(source.size(), parts,
                 [&](std::size_t from, std::size_t to) { return EventLineIn(source, from, to); });
  return ScanInParts(source.size(), starts,
                     [&](CalendarScanner& scanner, std::size_t begin, std::size_t end) {
                       ScanFileRange(source, begin, end, scanner);
                     });
}

}  // namespace wendalore
