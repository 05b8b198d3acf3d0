/*
 * Turns VTIMEZONE blocks and zone names into Zone values and converts times through them. A name
 * is looked up among the calendar's own blocks first, then among the system's zones, and the
 * answer is kept. Each block is cut down to the text libical may see, and that same text is read
 * into ZoneRules, which find offsets by plain arithmetic for the years they cover. Where rules are
 * absent or decline a time, libical gives the offset. A Zone only points at its zone and rules,
 * which ZoneLibrary or libical owns, so it must not outlive them.
 */
#include "platform/appointments/zones.h"

#include <unicode/ucal.h>
#include <unicode/uenum.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/appointments/calendar_source.h"
#include "platform/appointments/content_line.h"
#include "platform/appointments/recurrence_rule.h"
#include "platform/appointments/rule_matching.h"
#include "platform/icu_data.h"

namespace wendalore {
namespace {

// One STANDARD or DAYLIGHT observance of a VTIMEZONE, as read.
class Observance {
 public:
  // Only a view of `kind` is kept, so its text must outlive the observance.
  explicit Observance(std::string_view kind) : kind_(kind) {}

  void Add(std::string_view name, std::string_view value, std::string_view line) {
    static constexpr std::string_view kRead[] = {"DTSTART", "TZOFFSETFROM", "TZOFFSETTO", "RDATE",
                                                 "RRULE"};
    // Whatever is not in the list, a TZNAME or a comment for instance, is dropped, so blocks that
    // differ only there end up with the same text and share a zone in ZoneLibrary::Defined.
    bool read = false;
    for (const std::string_view n : kRead) read = read || EqualsIgnoreCase(name, n);
    if (!read) return;
    if (EqualsIgnoreCase(name, "DTSTART") && !haveStart_) {
      haveStart_ = true;
      bool isDate = false;
      startKnown_ = ParseWallTime(value, &start_, &isDate);
    } else if (EqualsIgnoreCase(name, "RRULE")) {
      RecurrenceRule rule;
      // libical reads no rule that this reader refuses.
      if (!ReadRecurrenceRule(value, &rule)) return;
      rules_.push_back(rule);
    }
    lines_.append(line).append("\r\n");
  }

  // Appends the observance to `text`; false when libical cannot expand it safely.
  bool AppendTo(std::string* text) const {
    // Every rule is checked before anything is appended, so `text` is unchanged when this returns
    // false. A rule finer than monthly is refused outright, and so is any rule whose DTSTART could
    // not be read, since RuleNeverMatches needs a start to judge it from.
    for (const RecurrenceRule& rule : rules_) {
      if (rule.freq != Frequency::kMonthly && rule.freq != Frequency::kYearly) return false;
      if (!startKnown_ || RuleNeverMatches(rule, start_)) return false;
    }
    text->append("BEGIN:").append(kind_).append("\r\n").append(lines_);
    text->append("END:").append(kind_).append("\r\n");
    return true;
  }

 private:
  std::string_view kind_;
  std::string lines_;
  bool haveStart_ = false;
  bool startKnown_ = false;
  WallSeconds start_ = 0;
  std::vector<RecurrenceRule> rules_;
};

// A zone name safe to look up among the system's zone files.
bool IsPlainZoneName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '/' ||
      name.find("..") != std::string_view::npos) {
    return false;
  }
  // Neither a space nor a dot is in the set, so a Windows name such as "W. Europe Standard Time"
  // fails here and goes on to WindowsZone, while "America/New_York" and "Etc/GMT+1" pass.
  for (const char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '/' || c == '_' || c == '-' || c == '+';
    if (!ok) return false;
  }
  return true;
}

// The zone returned belongs to libical's own table and must not be freed. Null means the name was
// refused or is unknown; the error a failed lookup may set is cleared so that it is not taken for
// one of a later call.
icaltimezone* SystemZone(std::string_view name) {
  if (!IsPlainZoneName(name)) return nullptr;
  const std::string copy(name);
  icaltimezone* zone = icaltimezone_get_builtin_timezone(copy.c_str());
  icalerror_clear_errno();
  return zone;
}

// ICU's zone names are plain ASCII; anything else names no zone.
bool ToZoneChars(std::string_view name, std::u16string& out) {
  out.clear();
  for (const char c : name) {
    if (static_cast<unsigned char>(c) > 0x7e || c < 0x20) return false;
    out.push_back(static_cast<char16_t>(c));
  }
  return true;
}

// An empty result stands for failure: one character outside ASCII gives up the whole name rather
// than a part of it.
std::string FromZoneChars(const UChar* text, int32_t length) {
  std::string out;
  for (int32_t i = 0; i < length; ++i) {
    if (text[i] > 0x7e) return std::string();
    out.push_back(static_cast<char>(text[i]));
  }
  return out;
}

// Lets a unique_ptr close the enumeration on every way out of the search in WindowsZone.
struct EnumerationCloser {
  void operator()(UEnumeration* e) const { uenum_close(e); }
};

// A Windows zone name ("W. Europe Standard Time") as Outlook and Exchange write it, through
// ICU's mapping to the IANA zones.
icaltimezone* WindowsZone(std::string_view name) {
  std::u16string windows;
  if (name.empty() || name.size() > 128 || !ToZoneChars(name, windows)) return nullptr;
  EnsureIcuData();
  constexpr int32_t kCapacity = 128;
  UChar id[kCapacity];
  UErrorCode status = U_ZERO_ERROR;
  // Without a region ICU gives the default zone for the Windows name. It reports an unknown name
  // as length 0 with no error, and a length that reaches the capacity means the buffer holds no
  // complete, terminated name; both count as not found.
  const int32_t length = ucal_getTimeZoneIDForWindowsID(
      windows.data(), static_cast<int32_t>(windows.size()), nullptr, id, kCapacity, &status);
  if (U_FAILURE(status) || length <= 0 || length >= kCapacity) return nullptr;
  const std::string iana = FromZoneChars(id, length);
  if (iana.empty()) return nullptr;
  if (icaltimezone* zone = SystemZone(iana)) return zone;
  // The system may know the zone by another of its names: one ICU takes for the same zone.
  UChar canonical[kCapacity];
  UBool isSystem = 0;
  const int32_t canonicalLength =
      ucal_getCanonicalTimeZoneID(id, length, canonical, kCapacity, &isSystem, &status);
  if (U_FAILURE(status) || canonicalLength <= 0 || canonicalLength >= kCapacity) return nullptr;
  const std::u16string_view wanted(canonical, static_cast<std::size_t>(canonicalLength));
  const std::unique_ptr<UEnumeration, EnumerationCloser> all(ucal_openTimeZones(&status));
  if (U_FAILURE(status) || !all) return nullptr;
  int32_t otherLength = 0;
  // This walks every zone ICU knows, which is slow, but CalendarZones::Find keeps the answer, a
  // failed one too, so one calendar pays for a name once. The text uenum_next returns lasts only
  // until its next call, so nothing of it is kept beyond the round.
  while (const char* other = uenum_next(all.get(), &otherLength, &status)) {
    if (U_FAILURE(status)) break;
    const std::string_view otherName(other, static_cast<std::size_t>(otherLength));
    if (otherName == iana) continue;
    std::u16string otherId;
    if (!ToZoneChars(otherName, otherId)) continue;
    UChar otherCanonical[kCapacity];
    // ICU functions do nothing when handed a status that already failed, so each candidate gets a
    // fresh one; a single bad name then does not spoil the rest of the walk.
    UErrorCode otherStatus = U_ZERO_ERROR;
    const int32_t n =
        ucal_getCanonicalTimeZoneID(otherId.data(), static_cast<int32_t>(otherId.size()),
                                    otherCanonical, kCapacity, &isSystem, &otherStatus);
    if (U_FAILURE(otherStatus) || n <= 0 || n >= kCapacity ||
        std::u16string_view(otherCanonical, static_cast<std::size_t>(n)) != wanted) {
      continue;
    }
    if (icaltimezone* zone = SystemZone(otherName)) return zone;
  }
  return nullptr;
}

// A system zone by its IANA name, a prefixed name such as
// "/mozilla.org/20050126_1/Europe/Berlin", or a Windows name.
icaltimezone* NamedSystemZone(const std::string& name) {
  icaltimezone* system = SystemZone(name);
  if (system == nullptr && !name.empty() && name.front() == '/') {
    // Tries ever shorter tails, the longest first. SystemZone refuses a leading slash, so
    // "/mozilla.org/20050126_1/Europe/Berlin" is tried as "20050126_1/Europe/Berlin" and then as
    // "Europe/Berlin", before "Berlin" alone could be.
    for (std::size_t slash = name.find('/', 1); system == nullptr && slash != std::string::npos;
         slash = name.find('/', slash + 1)) {
      system = SystemZone(std::string_view(name).substr(slash + 1));
    }
  }
  return system != nullptr ? system : WindowsZone(name);
}

}  // namespace

Zone CalendarZones::Find(const char* tzid) {
  if (tzid == nullptr || *tzid == '\0') return Zone{};
  const std::string name(tzid);
  const auto cached = byTzid_.find(name);
  if (cached != byTzid_.end()) return cached->second;
  const Zone zone = Resolve(name);
  // A name that resolved to nothing is kept as well, so the searches behind Resolve are not
  // repeated for each event that uses it.
  byTzid_.emplace(name, zone);
  return zone;
}

// Writes the block anew with its first TZID and its STANDARD and DAYLIGHT parts, each reduced to
// what Observance::Add keeps. An empty result means the block was refused, and ZoneLibrary relies
// on that; a block without observances still gives its BEGIN, TZID and END lines and so is not
// refused.
std::string ZoneTextForLibical(std::string_view block) {
  ContentLineReader reader(block);
  std::string_view line;
  std::size_t start = 0;
  if (!reader.Next(&line, &start)) return {};  // BEGIN:VTIMEZONE
  std::string text = "BEGIN:VTIMEZONE\r\n";
  bool haveTzid = false;
  int depth = 0;
  std::optional<Observance> observance;
  while (reader.Next(&line, &start)) {
    std::string_view name;
    std::string_view params;
    std::string_view value;
    // libical reads text up to its first NUL.
    if (line.find('\0') != std::string_view::npos ||
        !SplitContentLine(line, &name, &params, &value)) {
      continue;
    }
    if (EqualsIgnoreCase(name, "BEGIN")) {
      // `depth` counts the components open inside the VTIMEZONE. Lines are taken for an observance
      // at depth 1 only, so a component nested in one is skipped, and its END does not close the
      // observance.
      if (++depth == 1 &&
          (EqualsIgnoreCase(value, "STANDARD") || EqualsIgnoreCase(value, "DAYLIGHT"))) {
        // A literal and not `value`, because the observance keeps only a view; it also gives
        // "standard" and "STANDARD" the same text.
        observance.emplace(EqualsIgnoreCase(value, "STANDARD") ? "STANDARD" : "DAYLIGHT");
      }
    } else if (EqualsIgnoreCase(name, "END")) {
      // An END with nothing open inside is the VTIMEZONE's own, and whatever follows it is
      // ignored.
      if (depth == 0) break;
      if (depth-- == 1 && observance) {
        // One refused observance refuses the whole block: a zone without it would give wrong
        // offsets for the part of the year it governs.
        if (!observance->AppendTo(&text)) return {};
        observance.reset();
      }
    } else if (depth == 0 && !haveTzid && EqualsIgnoreCase(name, "TZID")) {
      haveTzid = true;
      text.append(line).append("\r\n");
    } else if (depth == 1 && observance) {
      observance->Add(name, value, line);
    }
  }
  // libical closes what the text leaves open.
  if (observance && !observance->AppendTo(&text)) return {};
  return text.append("END:VTIMEZONE\r\n");
}

// Only prepares the text, once for each distinct block. Building the libical zone waits for
// Defined, so LeftOut can ask about a block without building anything.
ZoneLibrary::Entry& ZoneLibrary::Vet(std::string_view block) {
  std::string key(block);
  const auto known = byBlock_.find(key);
  if (known != byBlock_.end()) return known->second;
  Entry entry;
  entry.vetted = ZoneTextForLibical(block);
  return byBlock_.emplace(std::move(key), std::move(entry)).first->second;
}

bool ZoneLibrary::LeftOut(std::string_view block) { return Vet(block).vetted.empty(); }

Zone ZoneLibrary::Defined(std::string_view block) {
  Entry& entry = Vet(block);
  // `built` is set even if no zone came of it, so a block that libical does not take is tried only
  // once.
  if (!entry.vetted.empty() && !entry.built) {
    // Blocks that differ only in what libical is not given share one zone.
    const auto known = byVetted_.find(entry.vetted);
    if (known != byVetted_.end()) {
      entry.zone = known->second.zone;
      entry.rules = known->second.rules;
    } else {
      // Room is made before the raw pointers go into byVetted_. The push_back calls further down
      // then cannot fail for want of memory, which would destroy the zone or rules while the map
      // still pointed at them.
      owned_.reserve(owned_.size() + 1);
      ownedRules_.reserve(ownedRules_.size() + 1);
      ComponentPtr component = ParseComponent(entry.vetted);
      ZonePtr owned(icaltimezone_new());
      if (component && icalcomponent_isa(component.get()) == ICAL_VTIMEZONE_COMPONENT && owned &&
          icaltimezone_set_component(owned.get(), component.get())) {
        // On success the zone has taken the component over, and freeing it here too would free it
        // twice. When icaltimezone_set_component fails, both pointers still own what they hold and
        // clean up by themselves.
        component.release();  // now the zone's
      } else {
        owned.reset();
      }
      std::unique_ptr<ZoneRules> rules = owned ? ZoneRules::Read(entry.vetted) : nullptr;
      byVetted_.emplace(entry.vetted, Built{owned.get(), rules.get()});
      entry.zone = owned.get();
      entry.rules = rules.get();
      if (owned) owned_.push_back(std::move(owned));
      if (rules) ownedRules_.push_back(std::move(rules));
    }
    entry.built = true;
  }
  Zone zone;
  // With no zone built, a default Zone goes back; Resolve sees its null pointer and looks for a
  // system zone of that name instead.
  if (entry.zone != nullptr) zone = Zone{TimeKind::kZoned, entry.zone, entry.rules};
  return zone;
}

// Null means that libical answers for this zone, and is remembered like any other result. UTC
// needs no rules, as Resolve marks it kUtc and the conversions then ask for no offset.
const ZoneRules* ZoneLibrary::SystemRules(icaltimezone* system) {
  if (system == icaltimezone_get_utc_timezone()) return nullptr;
  const auto known = systemRules_.find(system);
  if (known != systemRules_.end()) return known->second;
  std::unique_ptr<ZoneRules> rules;
  if (icalcomponent* component = icaltimezone_get_component(system)) {
    if (const char* text = icalcomponent_as_ical_string(component)) {
      // The system's zone passes through the same reduction as a calendar's own. ZoneRules::Read
      // keeps numbers and no views, so the temporary text may go once it returns.
      rules = ZoneRules::Read(ZoneTextForLibical(text));
    }
  }
  icalerror_clear_errno();
  ownedRules_.reserve(ownedRules_.size() + 1);
  const ZoneRules* kept = rules.get();
  systemRules_.emplace(system, kept);
  if (rules) ownedRules_.push_back(std::move(rules));
  return kept;
}

Zone CalendarZones::Resolve(const std::string& name) {
  Zone zone;
  // The first block whose TZID equals the name exactly decides; a later one with the same TZID is
  // not looked at, even when the first gives no zone. The view of the block need not outlive the
  // call, because Vet copies it into its key.
  for (const ScannedZone& z : zones_) {
    if (z.tzid != name) continue;
    // A zone libical cannot expand safely counts as absent.
    std::string scratch;
    zone = library_->Defined(source_->Part(z.begin, z.end, &scratch));
    break;
  }
  if (zone.zone == nullptr) {
    if (icaltimezone* system = NamedSystemZone(name)) {
      zone.kind = TimeKind::kZoned;
      zone.zone = system;
      zone.rules = library_->SystemRules(system);
    }
  }
  if (zone.zone != nullptr && zone.zone == icaltimezone_get_utc_timezone()) {
    zone.kind = TimeKind::kUtc;
  }
  return zone;
}

std::vector<std::string> CalendarZones::LeftOut() {
  std::vector<std::string> names;
  std::string scratch;
  for (const ScannedZone& z : zones_) {
    if (library_->LeftOut(source_->Part(z.begin, z.end, &scratch))) {
      names.push_back(z.tzid);
    }
  }
  return names;
}

Zone CalendarZones::Own() {
  if (ownKnown_) return own_;
  ownKnown_ = true;
  // UTC stands when neither of the names below leads to a zone.
  own_ = Zone{TimeKind::kUtc, icaltimezone_get_utc_timezone(), nullptr};
  // An X-WR-TIMEZONE that names no zone known here gives way to the first VTIMEZONE.
  for (const std::string* name : {&calendarZone_, zones_.empty() ? nullptr : &zones_[0].tzid}) {
    if (name == nullptr || name->empty()) continue;
    const Zone zone = Find(name->c_str());
    if (zone.kind == TimeKind::kZoned || zone.kind == TimeKind::kUtc) {
      own_ = zone;
      break;
    }
  }
  return own_;
}

std::int64_t CalendarZones::OwnDayOfUtc(const icaltimetype& utc) {
  const WallSeconds wall =
      MakeLocalKey(utc.year, utc.month, utc.day, utc.hour, utc.minute, utc.second);
  const Zone own = Own();
  if (own.kind != TimeKind::kZoned) return DayOf(wall);
  // The offset is added to go from UTC to the wall clock: 31 December 23:30 UTC with an offset of
  // 3600 becomes 00:30, and the day is 1 January.
  return DayOf(wall + UtcOffsetOfUtc(utc, own));
}

int UtcOffsetOfUtc(const icaltimetype& utc, const Zone& zone) {
  int offset = 0;
  if (zone.rules != nullptr && zone.rules->OffsetOfUtc(utc, &offset)) return offset;
  icaltimetype t = utc;
  t.zone = icaltimezone_get_utc_timezone();
  int isDaylight = 0;
  offset = icaltimezone_get_utc_offset_of_utc_time(zone.zone, &t, &isDaylight);
  icalerror_clear_errno();
  return offset;
}

bool IsCalendarTime(const icaltimetype& t) {
  // The month is tested before it reaches DaysInMonthOfYear, so that order matters. Second 60 is
  // let through for leap seconds, and a DATE's clock fields are not looked at.
  return t.month >= 1 && t.month <= 12 && t.day >= 1 &&
         t.day <= DaysInMonthOfYear(t.year, t.month) &&
         (t.is_date || (t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 &&
                        t.second >= 0 && t.second <= 60));
}

// A DATE becomes midnight of its day whatever the zone, and a time without a usable zone keeps its
// wall clock as the key. Others go through UTC: 09:00 in a zone at offset 7200 is 07:00 UTC, which
// `local` then turns into the key. False means the fields name no real time or `local` could not
// place it.
bool TimeToKey(const icaltimetype& t, const Zone& zone, const LocalZone& local, LocalKey* key) {
  if (!IsCalendarTime(t)) return false;
  const WallSeconds wall = t.is_date
                               ? MakeLocalKey(t.year, t.month, t.day, 0, 0, 0)
                               : MakeLocalKey(t.year, t.month, t.day, t.hour, t.minute, t.second);
  if (t.is_date) {
    *key = wall;
    return true;
  }
  if (icaltime_is_utc(t) || zone.kind == TimeKind::kUtc) return local.LocalKeyFromUtc(wall, key);
  if (zone.kind == TimeKind::kZoned && zone.zone != nullptr) {
    int offset = 0;
    // Rules are not asked about second 60 or a time marked as daylight time, for the reasons given
    // in OffsetOfLocal.
    if (zone.rules == nullptr || t.second > 59 || t.is_daylight ||
        !zone.rules->OffsetOfWall(wall, t.year, &offset)) {
      icaltimetype floating = t;
      floating.zone = nullptr;
      int isDaylight = 0;
      offset = icaltimezone_get_utc_offset(zone.zone, &floating, &isDaylight);
      icalerror_clear_errno();
    }
    return local.LocalKeyFromUtc(wall - offset, key);
  }
  *key = wall;
  return true;
}

// Does for wall-clock seconds, such as ExpandRule gives, what TimeToKey does for libical's fields,
// and splits them into fields only where the rules decline or are absent.
bool WallToKey(WallSeconds wall, const Zone& zone, const LocalZone& local, LocalKey* key) {
  if (zone.kind == TimeKind::kDate || zone.kind == TimeKind::kFloating) {
    *key = wall;
    return true;
  }
  if (zone.kind == TimeKind::kUtc) return local.LocalKeyFromUtc(wall, key);
  const CivilTime c = CivilFromLocalKey(wall);
  // A zone of plain rules gives the offset of the wall-clock time as it is.
  int offset = 0;
  if (zone.kind == TimeKind::kZoned && zone.zone != nullptr && zone.rules != nullptr &&
      zone.rules->OffsetOfWall(wall, c.year, &offset)) {
    return local.LocalKeyFromUtc(wall - offset, key);
  }
  // The null time leaves the DATE and daylight marks unset. TimeToKey may ask the rules once more,
  // gets the same refusal, and then turns to libical.
  icaltimetype t = icaltime_null_time();
  t.year = static_cast<int>(c.year);
  t.month = c.month;
  t.day = c.day;
  t.hour = c.hour;
  t.minute = c.minute;
  t.second = c.second;
  return TimeToKey(t, zone, local, key);
}

namespace {

// libical expands a zone's changes up to this year and no further.
constexpr std::int64_t kLastExpandedYear = 2037;
// Years before this one are left to libical.
constexpr std::int64_t kFirstCachedYear = 1900;
// ChangesOf writes four years of changes for each rule, so this allows four rules; the array it is
// handed must have room for this many.
constexpr std::size_t kMaxChanges = 16;

// Reads +HHMM or +HHMMSS into seconds: "+0530" gives 5 * 60 + 30 = 330 and then 19800, "+053015"
// gives 330 * 60 + 15 = 19815. The length test comes first and leaves an even number of digits, so
// reading them in pairs stays within the text.
bool ReadOffset(std::string_view value, int* seconds) {
  if ((value.size() != 5 && value.size() != 7) || (value[0] != '+' && value[0] != '-')) {
    return false;
  }
  int total = 0;
  for (std::size_t i = 1; i < value.size(); i += 2) {
    if (value[i] < '0' || value[i] > '9' || value[i + 1] < '0' || value[i + 1] > '9') return false;
    total = total * 60 + (value[i] - '0') * 10 + (value[i + 1] - '0');
  }
  if (value.size() == 5) total *= 60;
  *seconds = value[0] == '-' ? -total : total;
  return true;
}

// The day of the month a rule changes on in `year`.
int RuleDay(const ZoneRules::Rule& rule, std::int64_t year) {
  // Weekdays count from 1 for Sunday here, which leaves 0 to mean a fixed day of the month.
  if (rule.weekday == 0) return rule.day;
  const int length = DaysInMonthOfYear(year, rule.month);
  if (rule.ordinal < 0) {
    // Steps back from the month's end to the weekday. For the last Sunday of October 2024, the
    // 31st is a Thursday (5), (5 - 1 + 7) % 7 is 4, and the day is 27.
    const int last = WeekdayOfDays(DaysFromCivil(year, rule.month, length)) + 1;
    return length - (last - rule.weekday + 7) % 7;
  }
  // Ordinal 0 means the first such weekday on or after `day`; otherwise counting starts at the
  // 1st. For the second Sunday of March 2024, the 1st is a Friday (6), (1 - 6 + 7) % 7 is 2, and 1
  // + 2 + 7 gives 10.
  const int firstDay = rule.ordinal == 0 ? rule.day : 1;
  const int first = WeekdayOfDays(DaysFromCivil(year, rule.month, firstDay)) + 1;
  return firstDay + (rule.weekday - first + 7) % 7 + 7 * (rule.ordinal == 0 ? 0 : rule.ordinal - 1);
}

// One observance as read: its kind, start, offsets and rules.
struct ObservanceText {
  bool daylight = false;
  bool haveStart = false;
  WallSeconds start = 0;
  int startSeconds = 0;
  bool haveFrom = false;
  bool haveTo = false;
  int from = 0;
  int to = 0;
  // Views collected while reading and parsed only after the last line, so the text behind them
  // must last until Read is done.
  std::vector<std::string_view> rules;
  std::vector<std::string_view> dates;
};

}  // namespace

// Gathers the observances first, then turns each into a Rule or into years listed in
// leftToLibical_, where ChangesOf declines. Null gives up the shortcut for the whole zone, and
// libical then answers every time in it; refusing what is not understood costs speed and not
// correctness.
std::unique_ptr<ZoneRules> ZoneRules::Read(std::string_view vetted) {
  std::vector<ObservanceText> observances;
  ContentLineReader reader(vetted);
  std::string_view line;
  std::size_t start = 0;
  bool inside = false;
  while (reader.Next(&line, &start)) {
    std::string_view name;
    std::string_view params;
    std::string_view value;
    if (!SplitContentLine(line, &name, &params, &value)) return nullptr;
    if (EqualsIgnoreCase(name, "BEGIN")) {
      if (EqualsIgnoreCase(value, "VTIMEZONE")) continue;
      if (inside) return nullptr;
      inside = true;
      observances.emplace_back();
      observances.back().daylight = EqualsIgnoreCase(value, "DAYLIGHT");
    } else if (EqualsIgnoreCase(name, "END")) {
      inside = false;
    } else if (inside) {
      ObservanceText& o = observances.back();
      // Parameters would make libical read the value otherwise.
      if (!params.empty()) return nullptr;
      bool isDate = false;
      if (EqualsIgnoreCase(name, "DTSTART")) {
        // Fifteen characters is the length of "20070311T020000", which keeps out a plain date and
        // a time ending in Z.
        if (o.haveStart || value.size() != 15 || !ParseWallTime(value, &o.start, &isDate)) {
          return nullptr;
        }
        o.haveStart = true;
        o.startSeconds = static_cast<int>(o.start - DayOf(o.start) * kSecondsPerDay);
      } else if (EqualsIgnoreCase(name, "TZOFFSETFROM")) {
        if (o.haveFrom || !ReadOffset(value, &o.from)) return nullptr;
        o.haveFrom = true;
      } else if (EqualsIgnoreCase(name, "TZOFFSETTO")) {
        if (o.haveTo || !ReadOffset(value, &o.to)) return nullptr;
        o.haveTo = true;
      } else if (EqualsIgnoreCase(name, "RRULE")) {
        o.rules.push_back(value);
      } else if (EqualsIgnoreCase(name, "RDATE")) {
        o.dates.push_back(value);
      }
    }
  }
  auto zone = std::make_unique<ZoneRules>();
  RecurrenceRule rule;
  for (ObservanceText& o : observances) {
    if (!o.haveStart || !o.haveTo) return nullptr;
    if (!o.haveFrom) o.from = o.to;  // as libical reads an observance without it
    const CivilTime begins = CivilFromLocalKey(o.start);
    // The start year is left out of the rule because DTSTART is a change even when it lies off the
    // rule's date.
    zone->leftToLibical_.push_back({begins.year, begins.year});
    // Dates of single changes count only for the years they are in.
    for (std::string_view dates : o.dates) {
      // The bound includes the end of the text so that an empty last piece still reaches
      // ParseWallTime instead of being passed over.
      for (std::size_t i = 0; i <= dates.size();) {
        std::size_t j = dates.find(',', i);
        if (j == std::string_view::npos) j = dates.size();
        WallSeconds wall = 0;
        bool isDate = false;
        if (!ParseWallTime(dates.substr(i, j - i), &wall, &isDate)) return nullptr;
        const std::int64_t year = CivilFromLocalKey(wall).year;
        zone->leftToLibical_.push_back({year, year});
        i = j + 1;
      }
    }
    if (o.rules.size() > 1) return nullptr;
    if (o.rules.empty()) continue;
    if (!ReadRecurrenceRule(o.rules[0], &rule)) return nullptr;
    // A rule of another shape, or one that counts, is left to libical for the years it can
    // reach; one without an end must be plain.
    const bool ends = rule.hasUntil || rule.count > 0;
    const std::int64_t lastYear = rule.hasUntil    ? rule.until.year
                                  : rule.count > 0 ? begins.year + rule.count
                                                   : kWallMax;
    if (rule.freq != Frequency::kYearly || rule.interval != 1 || rule.count > 0 ||
        rule.scale == RuleScale::kOther || rule.skip != RuleSkip::kOmit || !rule.bySecond.empty() ||
        !rule.byMinute.empty() || !rule.byHour.empty() || !rule.byYearDay.empty() ||
        !rule.byWeekNo.empty() || !rule.bySetPos.empty() || rule.byMonth.size() != 1 ||
        rule.byMonth[0] < 1 || rule.byMonth[0] > 12) {
      if (!ends) return nullptr;
      zone->leftToLibical_.push_back({begins.year, lastYear});
      continue;
    }
    Rule r;
    r.firstYear = begins.year + 1;
    r.lastYear = kWallMax;
    if (rule.hasUntil) {
      // The year of UNTIL, which libical reads with the offset before the change, is its.
      zone->leftToLibical_.push_back({rule.until.year, rule.until.year});
      r.lastYear = rule.until.year - 1;
    }
    r.month = rule.byMonth[0];
    r.seconds = o.startSeconds;
    r.from = o.from;
    r.to = o.to;
    r.daylight = o.daylight;
    // Days up to 28 exist in every month, so the rule has a change in each year.
    if (rule.byDay.empty() && rule.byMonthDay.size() == 1 && rule.byMonthDay[0] >= 1 &&
        rule.byMonthDay[0] <= 28) {
      r.day = rule.byMonthDay[0];
    } else if (rule.byDay.size() == 1) {
      r.weekday = DayEntryWeekday(rule.byDay[0]);
      r.ordinal = DayEntryOrdinal(rule.byDay[0]);
      if (r.weekday < kSunday || r.weekday > kSaturday) return nullptr;
      if (rule.byMonthDay.empty()) {
        // RuleDay can place the first to fourth weekday and the last one. A fifth is missing from
        // some months, which would leave years without a change.
        if (r.ordinal == 0 || r.ordinal < -1 || r.ordinal > 4) return nullptr;
      } else {
        // A weekday on or after a day: seven days in a row.
        if (r.ordinal != 0 || rule.byMonthDay.size() != 7) return nullptr;
        for (std::size_t i = 0; i < 7; ++i) {
          if (rule.byMonthDay[i] != rule.byMonthDay[0] + static_cast<short>(i)) return nullptr;
        }
        // Seven days from the 22nd end on the 28th, so the run fits every month. Days 8 to 14 with
        // a Sunday give `day` 8 and ordinal 0, the first Sunday from the 8th on.
        if (rule.byMonthDay[0] < 1 || rule.byMonthDay[0] > 22) return nullptr;
        r.day = rule.byMonthDay[0];
      }
    } else {
      return nullptr;
    }
    zone->rules_.push_back(r);
  }
  // A zone of fixed offset, or one made of single dates alone, has no yearly rule to compute from
  // and stays with libical.
  if (zone->rules_.empty()) return nullptr;
  return zone;
}

const ZoneRules::Change* ZoneRules::ChangesAround(std::int64_t year, std::size_t* count) const {
  // The last year answered is 2036, because ChangesOf also needs the year after it and libical's
  // expansion ends with 2037.
  if (year < kFirstCachedYear || year > kLastExpandedYear - 1) return nullptr;
  const auto at = static_cast<std::size_t>(year - kFirstCachedYear);
  // The cache grows inside a const method and takes no lock, so calls on one object must not
  // overlap. The pointer returned leads into this cache, which a later call may move; callers
  // finish with it before asking again.
  if (years_.size() <= at) years_.resize(at + 1);
  Year& known = years_[at];
  if (!known.known) {
    known.plain = ChangesOf(year, known.changes, &known.count);
    known.known = true;
  }
  if (!known.plain) return nullptr;
  *count = known.count;
  return known.changes;
}

bool ZoneRules::ChangesOf(std::int64_t year, Change* out, std::size_t* count) const {
  // Two years before and one after put earlier changes in front of any time in `year`, whatever
  // its offset. With observances that start in 2007 their rules hold from 2008, so 2010 is the
  // first year answered.
  const std::int64_t low = year - 2;
  const std::int64_t high = year + 1;
  for (const auto& [first, last] : leftToLibical_) {
    if (first <= high && last >= low) return false;
  }
  std::size_t n = 0;
  for (const Rule& rule : rules_) {
    if (rule.lastYear < low || rule.firstYear > high) continue;
    // A rule that begins or ends among the years is left to libical.
    if (rule.firstYear > low || rule.lastYear < high || n + 4 > kMaxChanges) return false;
    for (std::int64_t y = low; y <= high; ++y) {
      const WallSeconds wall =
          MakeLocalKey(y, rule.month, RuleDay(rule, y), 0, 0, 0) + rule.seconds;
      // The onset is written on the clock in force before the change, so `from` is subtracted:
      // 02:00 at -18000 is 7200 + 18000 = 25200, or 07:00 UTC. The change points into rules_,
      // which must therefore stay as it is once a year is cached.
      out[n++] = Change{wall - rule.from, &rule};
    }
  }
  if (n == 0) return false;
  std::sort(out, out + n, [](const Change& a, const Change& b) { return a.utc < b.utc; });
  // Changes at one instant, or whose local onsets do not follow their order, are left to
  // libical's walk.
  for (std::size_t i = 1; i < n; ++i) {
    // The same local onset OffsetOfWall compares with. Both orders must rise strictly, or its
    // search for the last change passed would pick a different one than the order in UTC does.
    auto onset = [](const Change& c) { return c.utc + std::min(c.rule->from, c.rule->to); };
    if (out[i].utc == out[i - 1].utc || onset(out[i]) <= onset(out[i - 1])) return false;
  }
  *count = n;
  return true;
}

bool ZoneRules::OffsetOfLocal(const icaltimetype& local, int* offset) const {
  // A leap second compares otherwise field by field than as seconds; a time that says it is
  // daylight time picks otherwise in the repeated hour.
  if (local.second > 59 || local.is_daylight) return false;
  return OffsetOfWall(
      MakeLocalKey(local.year, local.month, local.day, local.hour, local.minute, local.second),
      local.year, offset);
}

bool ZoneRules::OffsetOfWall(WallSeconds wall, std::int64_t year, int* offset) const {
  std::size_t n = 0;
  const Change* changes = ChangesAround(year, &n);
  if (changes == nullptr) return false;
  // The last change whose onset on the local clock is not after the time: when clocks go
  // back, the earlier of the repeated hour's two readings.
  std::size_t use = n;
  for (std::size_t i = 0; i < n; ++i) {
    const Rule& r = *changes[i].rule;
    // Clocks going from -18000 to -14400 at 07:00 UTC change at 02:00 local, so the skipped 02:30
    // already takes -14400. Going back at 06:00 UTC they change at 01:00 local, and 01:30 takes
    // -18000.
    if (wall >= changes[i].utc + (r.to < r.from ? r.to : r.from)) use = i;
  }
  // A time before every change has no offset here, and one after the first alone has no
  // predecessor for the test below to look at; both go to libical.
  if (use == n || use == 0) return false;
  const Change* chosen = &changes[use];
  // In the repeated hour a daylight change gives way to the standard time before it.
  const Rule& r = *chosen->rule;
  // This concerns zones whose daylight part lowers the offset. With a change from 3600 to 0 at
  // 01:00 UTC, the hour from 01:00 to 02:00 local repeats, and 01:30 keeps the 3600 of the
  // standard time before it.
  if (r.to < r.from && wall < chosen->utc + r.from && r.daylight &&
      !changes[use - 1].rule->daylight) {
    chosen = &changes[use - 1];
  }
  *offset = chosen->rule->to;
  return true;
}

bool ZoneRules::OffsetOfUtc(const icaltimetype& utc, int* offset) const {
  if (utc.second > 59) return false;
  std::size_t n = 0;
  const Change* changes = ChangesAround(utc.year, &n);
  if (changes == nullptr) return false;
  const WallSeconds at =
      MakeLocalKey(utc.year, utc.month, utc.day, utc.hour, utc.minute, utc.second);
  std::size_t use = n;
  for (std::size_t i = 0; i < n; ++i) {
    // Instants in UTC do not repeat, so no choice between two readings is needed; the very second
    // of a change already has the new offset.
    if (at >= changes[i].utc) use = i;
  }
  if (use == n || use == 0) return false;
  *offset = changes[use].rule->to;
  return true;
}

}  // namespace wendalore
