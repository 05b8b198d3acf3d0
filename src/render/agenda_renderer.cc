/*
 * Turns the coming occurrences of a calendar into a picture of day headings and entry lines.
 * AgendaWindowAt fixes the days, SearchAgenda reads the store into sorted entries, one for each
 * occurrence and day, LayOutAgenda picks the lines that fit, and RenderAgenda measures them,
 * creates a surface and draws. Lines refer to entries by index, so the entries must not be
 * reordered or trimmed once they are laid out. The text columns and the picture's size come from
 * measured text, so all lines are composed before the surface exists.
 */
#include "render/agenda_renderer.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "calendar/date_pattern.h"
#include "calendar/dates.h"
#include "calendar/time_pattern.h"
#include "platform/int32.h"
#include "platform/text.h"
#include "render/day_color.h"
#include "render/header_renderer.h"
#include "render/holiday_calendars.h"
#include "render/occurrence_days.h"
#include "render/rule_query.h"

namespace wendalore {
namespace {

// Size, in UTF-16 units, of the buffer a heading's date is formatted into.
constexpr std::size_t kHeadingCapacity = 256;
constexpr std::u16string_view kEllipsis = u"\u2026";
constexpr std::u16string_view kLocationSeparator = u" \u2014 ";
// The most characters of a line measured, and of a time pattern, as a date pattern's text.
constexpr std::size_t kLongestLine = 1024;
// Counted in UTF-16 units; a longer `timeformat` is cut at a character boundary before it is first
// formatted.
constexpr std::size_t kTimePatternCapacity = 63;

// Milliseconds are not carried over, so two times within the same second give equal keys.
LocalKey KeyOf(const SYSTEMTIME& t) {
  return MakeLocalKey(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

// Code points that belong to the character before them: combining marks, variation selectors,
// emoji modifiers and tags, and what a zero-width joiner joins.
bool ExtendsCharacter(char32_t c) {
  // Both ends of a range belong to it. The joiner U+200D is listed because it extends the
  // character before it; that the code point after it joins too is decided by `joinNext` in
  // CharacterEnds.
  static constexpr struct {
    char32_t first, last;
  } kRanges[] = {
      {0x0300, 0x036F},   {0x0483, 0x0489},   {0x0591, 0x05BD},   {0x05BF, 0x05BF},
      {0x05C1, 0x05C2},   {0x05C4, 0x05C5},   {0x05C7, 0x05C7},   {0x0610, 0x061A},
      {0x064B, 0x065F},   {0x0670, 0x0670},   {0x06D6, 0x06DC},   {0x06DF, 0x06E4},
      {0x06E7, 0x06E8},   {0x06EA, 0x06ED},   {0x0900, 0x0903},   {0x093A, 0x094F},
      {0x0951, 0x0957},   {0x0962, 0x0963},   {0x0981, 0x0983},   {0x09BC, 0x09D7},
      {0x0E31, 0x0E31},   {0x0E34, 0x0E3A},   {0x0E47, 0x0E4E},   {0x1160, 0x11FF},
      {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},   {0x200C, 0x200D},   {0x20D0, 0x20FF},
      {0x302A, 0x302F},   {0x3099, 0x309A},   {0xFE00, 0xFE0F},   {0xFE20, 0xFE2F},
      {0x1F3FB, 0x1F3FF}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
  };
  for (const auto& r : kRanges) {
    if (c >= r.first && c <= r.last) return true;
  }
  return false;
}

// The end of the last whole character within `units` units of `text`.
std::size_t CharacterCut(std::u16string_view text, std::size_t units) {
  if (text.size() <= units) return text.size();
  std::size_t cut = 0;
  // Looks 16 units past the limit so that marks just behind it are seen. With `units` 4 and "abcd"
  // followed by U+0301, the ends are 1, 2, 3 and 5, so the cut is 3 and "d" is not parted from its
  // accent.
  for (const std::size_t end : CharacterEnds(text.substr(0, units + 16))) {
    if (end > units) break;
    cut = end;
  }
  // A first character longer than that (a flood of marks) keeps its start, not nothing.
  return cut > 0 ? cut : Utf16CutPoint(text, units);
}

// DT_CALCRECT only measures and draws nothing; the rectangle starts at 0, so its right edge is the
// width.
std::int32_t TextWidth(DrawingContext& dc, std::u16string_view text) {
  RECT extent{0, 0, 0, 0};
  dc.DrawText(text, &extent, DT_CALCRECT | DT_SINGLELINE);
  return extent.right;
}

// A line drawn as one line: control characters (line breaks, tabs, NULs, C1 controls such as
// NEL) become spaces, and a text far longer than any picture is wide is cut first, so that it
// is not measured whole.
std::u16string OneLine(std::u16string_view text) {
  std::u16string line(text.substr(0, CharacterCut(text, kLongestLine)));
  // Each control unit is replaced by one space, so the length stays the same and surrogate pairs
  // are not touched.
  for (char16_t& c : line) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) c = u' ';
  }
  return line;
}

std::string DayText(CivilDate day) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.Year(), day.Month(), day.Day());
  return text;
}

// For the explanations only; the seconds are left out.
std::string KeyText(LocalKey key) {
  const CivilTime t = CivilFromLocalKey(key);
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d", static_cast<long long>(t.year),
                t.month, t.day, t.hour, t.minute);
  return text;
}

}  // namespace

// `days` is first brought into 1 to kAgendaMaxDays, then limited to the days left up to
// CivilDate::Last(), that day included. If today is the day before the last one, DaysBetween gives
// 1 and the window holds 2 days, even when 7 are asked for.
AgendaWindow AgendaWindowAt(const SYSTEMTIME& now, std::int32_t days) {
  // A clock outside the supported years lists from the day the grid shows, and no day past the
  // last one is listed.
  const CivilDate date = LocalDateOf(now);
  AgendaWindow window;
  // The date is the one LocalDateOf settled on, the time of day is the clock's own, so `now` and
  // `today` name the same day.
  window.now = MakeLocalKey(date.Year(), date.Month(), date.Day(), now.wHour, now.wMinute,
                            now.wSecond);
  window.today = date;
  window.days = static_cast<std::int32_t>(
      std::min<std::int64_t>(std::clamp(days, std::int32_t{1}, kAgendaMaxDays),
                             DaysBetween(date, CivilDate::Last()) + 1));
  return window;
}

namespace {

// The order that decides which entries survive a cut and that LayOutAgenda relies on for its
// headings. Entries equal in day, kind, start and summary compare as equal, and the stable sort
// leaves them in the order they were added.
bool ComesBefore(const AgendaEntry& a, const AgendaEntry& b) {
  if (a.day != b.day) return a.day < b.day;
  if (a.allDayLine != b.allDayLine) return a.allDayLine;
  if (a.start != b.start) return a.start < b.start;
  return a.texts->summary < b.texts->summary;
}

// Keeps the first `keep` entries in order, counting the others.
void KeepFirst(std::size_t keep, AgendaSearch* search) {
  std::vector<AgendaEntry>& entries = search->entries;
  std::stable_sort(entries.begin(), entries.end(), ComesBefore);
  if (entries.size() <= keep) return;
  // Added up, since a search may trim several times. Trimming early loses nothing: entries added
  // later can only push a dropped one further from the first `keep`.
  search->dropped += entries.size() - keep;
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(keep), entries.end());
}

}  // namespace

AgendaSearch SearchAgenda(AppointmentStore& store, const AgendaWindow& window,
                          const AppointmentQuery& filters, std::size_t keep) {
  AgendaSearch search;
  // Made before Logon, so Logoff runs on every way out of the search, a failed Logon included.
  struct Session {
    AppointmentStore& store;
    ~Session() { store.Logoff(); }
  } session{store};
  if (FAILED(store.Logon())) return search;

  // The caller's filters are copied; the window fields set below replace whatever times the caller
  // left in them.
  AppointmentQuery query = filters;
  query.from = window.now;
  const CivilDate lastDay = window.Last();
  query.until = window.Until();
  query.covering = true;
  // No more starts of a series a day can be drawn than lines, and one more tells that more
  // follow.
  if (keep < SIZE_MAX) query.startsPerSeriesDay = keep + 1;

  Appointment item;
  bool found = false;
  if (FAILED(store.Find(query, &item, &found))) return search;
  while (found) {
    const LocalKey start = KeyOf(item.start);
    const LocalKey end = KeyOf(item.end);
    // Still to come or running: one that lasts no time counts until its start has passed.
    if (end > window.now || (end == start && start >= window.now)) {
      ++search.occurrences;
      const DaySpan span = CoveredDays(item);
      // An occurrence that began before today is listed from today on, but its counter still runs
      // from its real first day.
      const CivilDate first = std::max(span.first, window.today);
      // For a span from the 3rd to the 8th in a window from the 5th to the 7th this gives 3 days,
      // whose counters read 3/6, 4/6 and 5/6. When the clipped span is empty, the count is 0 or
      // less and the loop below adds nothing.
      const std::int64_t days = DaysBetween(first, std::min(span.last, lastDay)) + 1;
      // A long summary or many categories are held once, not once a day.
      auto texts = std::make_shared<AgendaTexts>();
      // Only the text fields are moved out of `item`; its start and all-day flag are still read in
      // the loop below.
      texts->summary = std::move(item.subject);
      texts->location = std::move(item.location);
      texts->calendarName = std::move(item.calendarName);
      texts->categories = std::move(item.categories);
      const std::shared_ptr<const AgendaTexts> shared = std::move(texts);
      for (std::int64_t n = 0; n < days; ++n) {
        const CivilDate day = first.AddDays(n);
        AgendaEntry entry;
        entry.day = day;
        // On a later day the start time would mislead, so such a line is treated as all-day and
        // sorts before the timed ones.
        entry.allDayLine = item.allDay || day > span.first;
        entry.start = start;
        entry.hour = item.start.wHour;
        entry.minute = item.start.wMinute;
        entry.dayOfSpan = static_cast<int>(DaysBetween(span.first, day) + 1);
        entry.spanDays = static_cast<int>(std::min<std::int64_t>(span.Days(), 99999));
        entry.texts = shared;
        search.entries.push_back(std::move(entry));
        // Trimming only at twice `keep` plus 64 bounds the memory without sorting after every
        // entry: with `keep` 10 the list is cut from 84 entries to 10, and 74 more must arrive
        // before the next sort. The first test keeps the default SIZE_MAX out of the doubling,
        // which would wrap.
        if (keep < SIZE_MAX / 2 && search.entries.size() >= 2 * keep + 64) KeepFirst(keep, &search);
      }
    }
    if (FAILED(store.FindNext(&item, &found))) return search;
  }
  // Reached only when the store was read to its end; a failure on the way returns with `searched`
  // still false.
  search.searched = true;
  search.atLeast = store.LeftOutStarts();
  // Needed even when nothing has to go, because entries added since the last trim are not yet
  // sorted.
  KeepFirst(keep, &search);
  return search;
}

// Expects entries sorted by day: a heading is made wherever the day differs from that of the entry
// before, so unsorted entries would repeat headings.
std::vector<AgendaLine> LayOutAgenda(const std::vector<AgendaEntry>& entries, std::int32_t lines,
                                     bool more, std::int32_t* cut, std::size_t dropped) {
  std::vector<AgendaLine> all;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i == 0 || entries[i].day != entries[i - 1].day) {
      all.push_back({AgendaLineKind::kHeading, entries[i].day, 0, 0});
    }
    all.push_back({AgendaLineKind::kEntry, entries[i].day, i, 0});
  }
  *cut = 0;
  const std::size_t room = static_cast<std::size_t>(std::max(lines, std::int32_t{0}));
  if (all.size() <= room && dropped == 0) return all;
  // The `more` line takes one of the lines, so there must be at least one; this also keeps `room -
  // 1` from wrapping below zero.
  const bool moreLine = more && room > 0;
  // Two days of two entries make 6 lines. With 5 allowed and `more`, 4 are kept, the last being
  // the second day's heading; that goes, 2 of 4 entries are shown, `*cut` is 2 and the `more` line
  // ends a list of 4.
  all.resize(std::min(all.size(), moreLine ? room - 1 : room));
  // One removal is enough, since every heading is followed by an entry and two headings never
  // stand together.
  if (!all.empty() && all.back().kind == AgendaLineKind::kHeading) all.pop_back();
  std::size_t shown = 0;
  for (const AgendaLine& line : all) shown += line.kind == AgendaLineKind::kEntry;
  *cut =
      static_cast<std::int32_t>(std::min<std::size_t>(entries.size() - shown + dropped, INT32_MAX));
  if (moreLine) all.push_back({AgendaLineKind::kMore, CivilDate(), 0, *cut});
  return all;
}

// "e", U+0301, "x" gives the ends 2 and 3. Two emoji of two units each with a joiner between them
// give the single end 5.
std::vector<std::size_t> CharacterEnds(std::u16string_view text) {
  std::vector<std::size_t> ends;
  bool joinNext = false;
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = 0;
    const std::size_t end = at + DecodeUtf16(text.substr(at), &c);
    // Moves the end of the last character instead of adding one. A mark at the very start has
    // nothing to extend and counts as a character of its own.
    if (!ends.empty() && (joinNext || ExtendsCharacter(c))) {
      ends.back() = end;
    } else {
      ends.push_back(end);
    }
    joinNext = c == 0x200D;
    at = end;
  }
  return ends;
}

std::u16string FitToWidth(DrawingContext& dc, std::u16string_view text, std::int32_t width,
                          bool* cut) {
  *cut = false;
  if (TextWidth(dc, text) <= width) return std::u16string(text);
  *cut = true;
  // The cut is found by halving over the number of characters, which takes the width to grow with
  // each character added.
  const std::vector<std::size_t> ends = CharacterEnds(text);
  // The most whole characters that fit with the ellipsis after them (blanks at the cut dropped).
  const auto withEllipsis = [&](std::size_t count) {
    std::u16string shown(text.substr(0, count == 0 ? 0 : ends[count - 1]));
    while (!shown.empty() && shown.back() == u' ') shown.pop_back();
    return shown + std::u16string(kEllipsis);
  };
  std::size_t low = 0;  // fits, or is the empty text
  std::size_t high = ends.size();
  while (low < high) {
    // Rounded up: with `low` 3 and `high` 4 the middle is 4, so each pass narrows the range.
    // Rounded down it would stay 3 and the loop would never end.
    const std::size_t mid = low + (high - low + 1) / 2;
    if (TextWidth(dc, withEllipsis(mid)) <= width) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  std::u16string shown = withEllipsis(low);
  // The loop never measures a count of 0, so the lone ellipsis is checked here and gives way to an
  // empty text when even that is too wide.
  if (TextWidth(dc, shown) > width) return {};
  return shown;
}

namespace {

// Kept apart so that FitAgendaEntry can shorten each part by its own rule.
struct EntryParts {
  std::u16string main;      // calendar name and summary
  std::u16string counter;   // " (k/n)" or empty
  std::u16string location;  // " — place" or empty
};

EntryParts PartsOf(const AgendaEntry& entry, const AgendaFields& fields) {
  EntryParts parts;
  const AgendaTexts& texts = *entry.texts;
  if (fields.showCalendarName && !texts.calendarName.empty()) {
    parts.main = texts.calendarName + u": ";
  }
  parts.main += texts.summary;
  // The first day carries no counter; the third day of six reads " (3/6)".
  if (entry.dayOfSpan > 1) {
    parts.counter = u" (" + Utf8ToUtf16(std::to_string(entry.dayOfSpan)) + u"/" +
                    Utf8ToUtf16(std::to_string(entry.spanDays)) + u")";
  }
  if (fields.showLocation && !texts.location.empty()) {
    parts.location = std::u16string(kLocationSeparator) + texts.location;
  }
  // The texts are cleaned and capped separately, so a very long summary cannot push the location
  // away, and the counter, made here from digits, is never cut.
  parts.main = OneLine(parts.main);
  parts.location = OneLine(parts.location);
  return parts;
}

}  // namespace

// The uncut text, used for the picture's width and the explanations; FitAgendaEntry builds from
// the same parts, so both agree when there is room.
std::u16string AgendaEntryText(const AgendaEntry& entry, const AgendaFields& fields) {
  const EntryParts parts = PartsOf(entry, fields);
  return parts.main + parts.counter + parts.location;
}

// Gives up the least important part first: the location is shortened, then left out, then the name
// and summary are shortened in front of the counter. `*cut` is already true once the whole text
// does not fit, so the inner calls' own answers are not needed.
std::u16string FitAgendaEntry(DrawingContext& dc, const AgendaEntry& entry,
                              const AgendaFields& fields, std::int32_t width, bool* cut) {
  const EntryParts parts = PartsOf(entry, fields);
  const std::u16string kept = parts.main + parts.counter;
  std::u16string whole = kept + parts.location;
  *cut = false;
  if (TextWidth(dc, whole) <= width) return whole;
  *cut = true;
  const std::int32_t keptWidth = TextWidth(dc, kept);
  bool cutHere = false;
  // The location gets what the kept part leaves over. The separator has 3 units and the ellipsis
  // 1, so " — R…" with 5 is kept while " —…" with 3 is left out.
  if (!parts.location.empty() && keptWidth < width) {
    const std::u16string location =
        FitToWidth(dc, parts.location, Wrap32(std::int64_t{width} - keptWidth), &cutHere);
    // A location cut down to its dash says nothing.
    if (location.size() > kLocationSeparator.size() + kEllipsis.size()) return kept + location;
  }
  if (keptWidth <= width) return kept;
  const std::int32_t counterWidth = TextWidth(dc, parts.counter);
  // With no room beside the counter, keeping it whole would leave nothing of the summary, so the
  // joined text is cut from its end instead.
  if (counterWidth >= width) return FitToWidth(dc, kept, width, &cutHere);
  return FitToWidth(dc, parts.main, Wrap32(std::int64_t{width} - counterWidth), &cutHere) +
         parts.counter;
}

// Searches, lays out and measures first, then creates the surface and draws on it. Returns null
// when the surface cannot be created; the caller owns the one returned.
std::unique_ptr<Surface> RenderAgenda(const ElementSpec& spec, const TextServices& services,
                                      const PictureFiles& pictures, AppointmentStore& store,
                                      const HolidayFiles& holidays, const SYSTEMTIME& now,
                                      Explain& explain) {
  const AgendaFields& fields = spec.agenda();
  static const AgendaWords kDefaultWords;
  const AgendaWords& words = services.agendaWords ? *services.agendaWords : kDefaultWords;
  // The element's colours apply to it alone.
  TextColors colors = services.colors;
  MergeElementColors(colors, fields.color, fields.saturdaycolor, fields.sundaycolor);

  // Used for measuring long before a surface is attached, because the surface's size depends on
  // what is measured.
  DrawingFrame frame(services.graphics, spec.font, explain, spec.style);
  DrawingContext& dc = frame.dc();
  RECT lineBox{0, 0, 0, 0};
  dc.DrawText(u"Ag", &lineBox, DT_CALCRECT | DT_SINGLELINE);
  // At least 1, since the given height is divided by it.
  const std::int32_t lineHeight = std::max(lineBox.bottom, 1);

  // A given height holds whole lines only, so that no line is cut through and the `more` line
  // shows.
  std::int32_t lineCap = AgendaLines(fields);
  // A height of 100 with lines of 18 holds 5; a height below one line still gets one. The clamp
  // needs AgendaLines to be at least 1.
  if (spec.height > 0) lineCap = std::clamp(spec.height / lineHeight, std::int32_t{1}, lineCap);

  // What is searched, and what was found.
  const AgendaWindow window = AgendaWindowAt(now, AgendaDays(fields));
  AgendaSearch search;
  AppointmentQuery filters;
  const bool filtersFit = RuleQuery(filters, fields.category, fields.subject, &filters);
  // No more entries can be drawn than lines.
  if (filtersFit) {
    search = SearchAgenda(store, window, filters, static_cast<std::size_t>(lineCap));
  }
  if (explain.Listening()) {
    explain.Say("window " + KeyText(window.now) + " to " + KeyText(window.Until()) + " (" +
                std::to_string(window.days) + (window.days == 1 ? " day)" : " days)"));
    if (!filtersFit) {
      explain.Say("category " + Quoted(*fields.category) +
                  " is longer than a search can carry: nothing is listed");
    } else if (!search.searched) {
      explain.Say("the calendar cannot be searched: nothing is listed");
    } else {
      explain.Say(std::to_string(search.occurrences) +
                  (search.occurrences == 1 ? " occurrence" : " occurrences") + " found, " +
                  std::to_string(search.entries.size() + search.dropped) +
                  (search.entries.size() + search.dropped == 1 ? " line" : " lines") + " by day");
    }
  }
  std::int32_t cut = 0;
  const std::vector<AgendaLine> lines =
      LayOutAgenda(search.entries, lineCap, fields.more.has_value(), &cut, search.dropped);
  if (explain.Listening()) {
    for (const AgendaLine& line : lines) {
      if (line.kind != AgendaLineKind::kEntry) continue;
      const AgendaEntry& entry = search.entries[line.entry];
      char when[16];
      std::snprintf(when, sizeof when, " %02d:%02d", entry.hour, entry.minute);
      explain.Say("listed: " + DayText(entry.day) + (entry.allDayLine ? " all-day" : when) + " " +
                  Quoted(AgendaEntryText(entry, fields)));
    }
  }
  // Beyond the starts listed the count is a floor, and says so.
  const bool atLeast = cut > 0 && search.atLeast;
  // A cap below AgendaLines can only come from the given height, which is how the message tells
  // the two reasons apart.
  if (cut > 0) {
    explain.Say(std::string(atLeast ? "at least " : "") + std::to_string(cut) +
                (cut == 1 ? " occurrence line" : " occurrence lines") + " left out: " +
                (lineCap < AgendaLines(fields)
                     ? "height=" + std::to_string(spec.height) + " holds " +
                           std::to_string(lineCap) + (lineCap == 1 ? " line" : " lines")
                     : "lines=" + std::to_string(lineCap) + " caps the list") +
                (atLeast ? " (the calendar lists no more than " + std::to_string(lineCap + 1) +
                               " starts of a series, so more may follow)"
                         : ""));
  }

  // The icon rule of each entry: the first whose search would find it.
  std::vector<std::shared_ptr<const Picture>> rulePictures(spec.icons.size());
  bool iconColumn = false;
  for (std::size_t i = 0; i < spec.icons.size(); ++i) {
    if (!spec.icons[i].image) continue;
    // Set before loading, so a picture that fails to load leaves its column in place and the texts
    // do not shift.
    iconColumn = true;
    const ErrorOr<PictureLoader::Loaded> loaded = LoadPictureFile(pictures, *spec.icons[i].image);
    if (loaded.ok()) {
      rulePictures[i] = loaded.value().picture;
    } else {
      ExplainPicture(pictures, "<Icon> " + std::to_string(i + 1) + ": image",
                     *spec.icons[i].image, loaded, explain);
    }
  }
  const auto ruleOf = [&](const AgendaEntry& entry) -> const IconRule* {
    // Taken by reference, because the drawing loop subtracts the start of `spec.icons` from the
    // returned address to find the picture. A matching rule whose image failed to load still wins,
    // and the entry then shows no icon.
    for (const IconRule& rule : spec.icons) {
      AppointmentQuery query;
      if (rule.image && RuleQuery(query, rule.category, rule.subject, &query) &&
          PassesFilters(query, entry.texts->categories, entry.texts->summary)) {
        return &rule;
      }
    }
    return nullptr;
  };

  // The texts of the lines, and the columns of the entry lines.
  std::u16string_view timePattern =
      fields.timeformat ? std::u16string_view(*fields.timeformat) : kAgendaDefaultTimeFormat;
  timePattern = timePattern.substr(0, CharacterCut(timePattern, kTimePatternCapacity));
  const std::u16string allday = OneLine(fields.allday.value_or(u""));
  const std::int32_t gap = std::max(lineHeight / 3, 1);
  // The column is as wide as the widest time the pattern can give: the widest hour found at
  // minute 0, then the widest minute of that hour (the fields do not change each other's width).
  const auto timeWidthAt = [&](int hour, int minute) {
    return TextWidth(dc, FormatTimePattern(timePattern, hour, minute, words.am, words.pm));
  };
  // Takes 24 measurements for the hours and 59 for the minutes instead of 1440 for every time of
  // day.
  int widestHour = 0;
  std::int32_t timeWidth = 0;
  for (int hour = 0; hour < 24; ++hour) {
    const std::int32_t width = timeWidthAt(hour, 0);
    if (width > timeWidth) {
      timeWidth = width;
      widestHour = hour;
    }
  }
  for (int minute = 1; minute < 60; ++minute) {
    timeWidth = std::max(timeWidth, timeWidthAt(widestHour, minute));
  }
  // All-day lines put their text in the same column, so it counts too. If both the times and this
  // text are empty, the width is 0 and the column and its gap vanish.
  timeWidth = std::max(timeWidth, TextWidth(dc, allday));
  const std::int32_t iconLeft = spec.marginx;
  const std::int32_t timeLeft =
      Saturate32(std::int64_t{iconLeft} + (iconColumn ? lineHeight + gap : 0));
  // With a margin of 4, lines of 18, a gap of 6 and times 40 wide, an icon column puts the times
  // at 28 and the texts at 74.
  const std::int32_t textLeft =
      Saturate32(std::int64_t{timeLeft} + (timeWidth > 0 ? timeWidth + gap : 0));

  // Copied into a string because FormatDatePattern is given a plain pointer, and a view need not
  // end in a NUL.
  const std::u16string pattern(fields.format ? std::u16string_view(*fields.format)
                                             : kAgendaDefaultFormat);
  // One for each line, at the same index as in `lines`; the empty text is the exception and has no
  // line behind it.
  struct Drawn {
    std::u16string time;
    std::u16string text;
    std::int32_t left = 0;
  };
  std::vector<Drawn> texts;
  for (const AgendaLine& line : lines) {
    Drawn drawn;
    drawn.left = spec.marginx;
    switch (line.kind) {
      case AgendaLineKind::kHeading: {
        if (line.day == window.today && words.today) {
          drawn.text = *words.today;
        } else if (line.day == window.today.AddDays(1) && words.tomorrow) {
          drawn.text = *words.tomorrow;
        } else {
          char16_t heading[kHeadingCapacity];
          FormatDatePattern(pattern.c_str(), line.day, services.names, heading, kHeadingCapacity);
          drawn.text = heading;
        }
        drawn.text = OneLine(drawn.text);
        break;
      }
      case AgendaLineKind::kEntry: {
        const AgendaEntry& entry = search.entries[line.entry];
        drawn.time =
            OneLine(entry.allDayLine ? allday
                                     : FormatTimePattern(timePattern, entry.hour, entry.minute,
                                                         words.am, words.pm));
        drawn.text = AgendaEntryText(entry, fields);
        drawn.left = textLeft;
        break;
      }
      case AgendaLineKind::kMore:
        // Three hidden entries read "+3 " before the `more` text, or "+3+ " when the count is only
        // a floor.
        drawn.text = OneLine(u"+" + Utf8ToUtf16(std::to_string(line.hidden)) +
                             (atLeast ? u"+ " : u" ") + fields.more.value_or(u""));
        break;
    }
    texts.push_back(std::move(drawn));
  }
  // Remembered because the empty text may be added to `texts` while `lines` stays empty; the
  // drawing loop must check this before it reads `lines[i]`.
  const bool nothing = texts.empty();
  if (nothing) {
    explain.Say(fields.empty ? "nothing to show: the empty text is drawn"
                             : "nothing to show: the picture is left transparent");
    if (fields.empty) texts.push_back({u"", OneLine(*fields.empty), spec.marginx});
  }

  // Starts at 1 so that a picture with no text is still given a width.
  std::int64_t widest = 1;
  for (const Drawn& drawn : texts) {
    // Measured from the margin, as SurfaceLength is given the margin separately. The icon and time
    // columns are already part of an entry's `left`.
    widest = std::max<std::int64_t>(
        widest, std::int64_t{drawn.left} - spec.marginx + TextWidth(dc, drawn.text));
  }
  const std::int32_t width = SurfaceLength(
      spec.width, static_cast<std::int32_t>(std::min<std::int64_t>(widest, kAgendaMaxAutoWidth)),
      spec.marginx);
  // The height passed on is for all the lines the element allows, not for those found, so it does
  // not change with the calendar.
  const std::int32_t height = SurfaceLength(
      spec.height, Saturate32(std::int64_t{lineHeight} * AgendaLines(fields)), spec.marginy);
  std::unique_ptr<Surface> surface = Surface::Create(width, height);
  if (!surface) {
    ExplainSurfaceRefused(width, height, explain);
    return nullptr;
  }
  frame.Attach(*surface);
  ExplainTextColor(spec.style, colors.normalColor, "the text colour", explain);

  const std::int32_t right = Wrap32(std::int64_t{width} - spec.marginx);
  // Headings of the same month share one choice of holidays. Months run from 1 to 12, so keys do
  // not clash: December 2025 is 24312 and January 2026 is 24313.
  std::map<std::int64_t, MonthHolidays> monthHolidays;  // by year * 12 + month
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Drawn& drawn = texts[i];
    const std::int32_t top = Saturate32(std::int64_t{spec.marginy} + std::int64_t{lineHeight} * i);
    const std::int32_t bottom = Saturate32(std::int64_t{top} + lineHeight);
    // Set again for each line, as a heading may have left its own colour in the context.
    dc.SetTextColor(colors.normalColor);
    if (!nothing && lines[i].kind == AgendaLineKind::kHeading) {
      const CivilDate date = lines[i].day;
      // The colour for today goes before the weekend and holiday colours, which are then not
      // looked up.
      if (lines[i].day == window.today && fields.todaycolor) {
        dc.SetTextColor(*fields.todaycolor);
      } else {
        const std::int64_t key = std::int64_t{date.Year()} * 12 + date.Month();
        auto found = monthHolidays.find(key);
        if (found == monthHolidays.end()) {
          found = monthHolidays
                      .emplace(key, ChooseHolidays(fields.holidays, date.FirstOfMonth(), holidays,
                                                   explain))
                      .first;
        }
        SelectDayColor(dc, colors, found->second, date);
      }
    }
    if (!nothing && lines[i].kind == AgendaLineKind::kEntry) {
      const AgendaEntry& entry = search.entries[lines[i].entry];
      if (const IconRule* rule = ruleOf(entry)) {
        const auto& picture = rulePictures[static_cast<std::size_t>(rule - spec.icons.data())];
        if (picture) {
          DrawPictureCentred(dc, iconLeft, top, lineHeight, lineHeight, rule->centerx,
                             rule->centery, *picture);
        }
      }
      bool timeCut = false;
      // The column was measured at one hour's minutes only, so a time that still comes out wider
      // is cut here rather than running into the text.
      const std::u16string time = FitToWidth(dc, drawn.time, timeWidth, &timeCut);
      RECT timeRect{timeLeft, top, Saturate32(std::int64_t{timeLeft} + timeWidth), bottom};
      dc.DrawText(time, &timeRect, DT_LEFT | DT_TOP | DT_SINGLELINE);
    }
    bool textCut = false;
    // May be zero or negative when the columns fill the picture; the fitted text is then empty.
    const std::int32_t room = Wrap32(std::int64_t{right} - drawn.left);
    // Entries are fitted from their parts so that the day counter survives; the other lines are
    // simply cut at their end.
    const std::u16string shown =
        !nothing && lines[i].kind == AgendaLineKind::kEntry
            ? FitAgendaEntry(dc, search.entries[lines[i].entry], fields, room, &textCut)
            : FitToWidth(dc, drawn.text, room, &textCut);
    if (textCut) {
      explain.Say("line " + std::to_string(i + 1) + " " + Quoted(drawn.text) +
                  " is cut at the right edge: " + Quoted(shown));
    }
    RECT rect{drawn.left, top, right, bottom};
    dc.DrawText(shown, &rect, DT_LEFT | DT_TOP | DT_SINGLELINE);
  }
  // Parts the frame from the surface before the surface goes to the caller, as the frame ends with
  // this function.
  frame.Detach();
  return surface;
}

}  // namespace wendalore
