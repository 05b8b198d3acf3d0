// The Agenda renderer: the occurrences of the next days as a list, a heading line for each day
// that has any, then one line per occurrence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/dates.h"
#include "layout/element.h"
#include "platform/appointments/appointments.h"
#include "platform/drawing/drawing.h"
#include "platform/drawing/surface.h"
#include "platform/local_time.h"
#include "render/holiday_calendars.h"
#include "render/render_frame.h"

namespace wendalore {

// A picture without a `width` is as wide as its widest line, up to this many pixels.
constexpr std::int32_t kAgendaMaxAutoWidth = 1024;

// The days an agenda lists: from `now` to the end of the day `days` - 1 after today.
struct AgendaWindow {
  LocalKey now = 0;
  CivilDate today;
  std::int32_t days = 0;

  CivilDate Last() const { return today.AddDays(days - 1); }  // the window's last day
  // The first second after the window.
  LocalKey Until() const {
    const CivilDate last = Last();
    return MakeLocalKey(last.Year(), last.Month(), last.Day(), 0, 0, 0) + kSecondsPerDay;
  }
};

AgendaWindow AgendaWindowAt(const SYSTEMTIME& now, std::int32_t days);

// What an occurrence says, held once for all the days it is listed on.
struct AgendaTexts {
  std::u16string summary;
  std::u16string location;
  std::u16string calendarName;
  std::vector<std::u16string> categories;
};

// One occurrence on one day of the window.
struct AgendaEntry {
  CivilDate day;
  // All-day, or a later day of one that began on an earlier day: the time column holds the
  // `allday` text.
  bool allDayLine = false;
  LocalKey start = 0;
  int hour = 0;
  int minute = 0;
  int dayOfSpan = 1;  // its ` (k/n)` counter, shown on the later days
  int spanDays = 1;
  std::shared_ptr<const AgendaTexts> texts = std::make_shared<const AgendaTexts>();
};

// What the search gave.
struct AgendaSearch {
  bool searched = false;  // false: the store could not be opened or searched
  int occurrences = 0;    // the occurrences that have not ended, before they are split in days
  std::vector<AgendaEntry> entries;  // by day, all-day lines first, then by start, then summary
  std::size_t dropped = 0;           // entries after the first `keep`, left out of `entries`
  // The store listed no more starts of a series than `keep` needs: beyond those kept,
  // more entries may follow than are counted.
  bool atLeast = false;
};

// Searches `store` for the occurrences of `window` that `filters` (category and subject) let
// through and have not ended by `window.now`, and lists each on every day of the window it
// covers. Only the first `keep` entries in that order are kept, so that an agenda of long
// appointments over many days stays small; the others are counted in `dropped`. With a `keep`,
// the store is asked for no more than `keep` + 1 starts of a series a day.
AgendaSearch SearchAgenda(AppointmentStore& store, const AgendaWindow& window,
                          const AppointmentQuery& filters, std::size_t keep = SIZE_MAX);

enum class AgendaLineKind { kHeading, kEntry, kMore };

struct AgendaLine {
  AgendaLineKind kind = AgendaLineKind::kEntry;
  CivilDate day;            // kHeading
  std::size_t entry = 0;    // kEntry: the index in the entries
  std::int32_t hidden = 0;  // kMore: how many entries are not shown
};

// The lines drawn for `entries` within `lines` lines, headings included. When entries are left
// out a heading never ends the list, and with `more` the last line tells how many are left out.
// *cut becomes the number of entries left out, `dropped` more entries counted among them.
std::vector<AgendaLine> LayOutAgenda(const std::vector<AgendaEntry>& entries, std::int32_t lines,
                                     bool more, std::int32_t* cut, std::size_t dropped = 0);

// Where each character of `text` ends: a code point with the marks and joined code points that
// belong to it, never half a surrogate pair.
std::vector<std::size_t> CharacterEnds(std::u16string_view text);

// `text` as it fits in `width` pixels in the context's font: whole, or cut after a whole
// character with "…" after it (nothing but "…", or nothing, when no character fits). *cut tells
// whether it was cut.
std::u16string FitToWidth(DrawingContext& dc, std::u16string_view text, std::int32_t width,
                          bool* cut);

// The occurrence part of an entry's line: calendar name, summary, day counter, location.
std::u16string AgendaEntryText(const AgendaEntry& entry, const AgendaFields& fields);

// The same as it fits in `width` pixels: whole; else with the location cut; else without it,
// the calendar name and summary cut and the day counter kept whole after them.
std::u16string FitAgendaEntry(DrawingContext& dc, const AgendaEntry& entry,
                              const AgendaFields& fields, std::int32_t width, bool* cut);

std::unique_ptr<Surface> RenderAgenda(const ElementSpec& spec, const TextServices& text,
                                      const PictureFiles& pictures, AppointmentStore& store,
                                      const HolidayFiles& holidays, const SYSTEMTIME& now,
                                      Explain& explain);

}  // namespace wendalore
