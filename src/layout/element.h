// The record of one layout element: its kind, the attributes shared by all kinds, the kind's
// own attributes, its icon rules and its font.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "calendar/optional_color.h"

namespace wendalore {

enum class ElementKind { kCalendarHeader, kCalendar, kDate, kAgenda };

// Placement along one axis; kNone when the attribute is absent or names no placement.
enum class HorizontalAlign : std::int32_t { kNone, kLeft, kCenter, kRight };
enum class VerticalAlign : std::int32_t { kNone, kTop, kCenter, kBottom };

// The colours of a new record: given, as black. A kind's attributes are not read when its
// element's children cannot be walked, and such a record draws in black.
constexpr OptionalColor kRecordColor = RGB(0, 0, 0);

using OwnedString = std::optional<std::u16string>;

// What an Agenda shows when its attributes do not say (or give 0 or less); `days` and `lines`
// are held to the largest.
constexpr std::int32_t kAgendaDefaultDays = 7;
constexpr std::int32_t kAgendaMaxDays = 366;
constexpr std::int32_t kAgendaDefaultLines = 8;
constexpr std::int32_t kAgendaMaxLines = 200;
constexpr std::u16string_view kAgendaDefaultFormat = u"dddd d MMMM";
constexpr std::u16string_view kAgendaDefaultTimeFormat = u"HH:mm";

struct FontSpec {
  OwnedString face;  // null: the default face
  std::int32_t weight = 0;
  std::int32_t size = 0;  // character height in pixels
};

struct IconRule {
  std::int32_t centerx = 0;
  std::int32_t centery = 0;
  OwnedString subject;
  OwnedString category;
  OwnedString image;
  // multiday="every": every day of the shown month an appointment covers gets the picture,
  // not only its start day.
  bool everyDay = false;
};

// How an element's text is drawn when it is to be composited rather than keyed: with grey
// coverage and real alpha, a halo, a drop shadow. The defaults draw as the colour key needs.
struct TextStyle {
  bool antialias = false;
  OptionalColor outline = std::nullopt;
  std::int32_t outlinewidth = 1;
  OptionalColor shadow = std::nullopt;
  std::int32_t shadowx = 1;
  std::int32_t shadowy = 1;
};

// Which days besides Sundays a Calendar or Date element colours as holidays.
enum class HolidayKind : std::int32_t {
  kBuiltin,  // the built-in table
  kNone,     // Sundays only
  kFile,     // the events of an iCalendar file or folder
};

struct HolidaySource {
  HolidayKind kind = HolidayKind::kBuiltin;
  std::u16string path;  // kFile: as written, resolved like picture names
};

// The weekday of a grid's first column: 0 Sunday, 1 Monday, 6 Saturday.
using FirstWeekday = std::int16_t;

struct HeaderFields {
  OwnedString format;
  OptionalColor color = kRecordColor;
  HorizontalAlign alignment = HorizontalAlign::kNone;
  std::int32_t offset = 0;
};

struct CalendarFields {
  std::int32_t rasterx = 0;
  std::int32_t rastery = 0;
  HorizontalAlign dayAlign = HorizontalAlign::kNone;
  VerticalAlign dayVAlign = VerticalAlign::kNone;
  OptionalColor color = kRecordColor;
  OptionalColor saturdaycolor = kRecordColor;
  OptionalColor sundaycolor = kRecordColor;
  OptionalColor todaycolor = kRecordColor;
  OwnedString todayimage;
  std::int32_t offset = 0;
  HolidaySource holidays;
  FirstWeekday firstday = 0;
  bool weeknumbers = false;  // an ISO week-number column before the first weekday
  OptionalColor weeknumbercolor = kRecordColor;
};

struct DateFields {
  OwnedString format;
  OptionalColor color = kRecordColor;
  OptionalColor saturdaycolor = kRecordColor;
  OptionalColor sundaycolor = kRecordColor;
  HorizontalAlign alignment = HorizontalAlign::kNone;
  HolidaySource holidays;
};

// The list of what comes next: the occurrences of `days` calendar days from now, in at most
// `lines` lines.
struct AgendaFields {
  std::int32_t days = 0;   // 0 or less: kAgendaDefaultDays
  std::int32_t lines = 0;  // 0 or less: kAgendaDefaultLines
  OwnedString format;      // the heading's date pattern; null: kAgendaDefaultFormat
  OwnedString timeformat;  // null: kAgendaDefaultTimeFormat
  OwnedString allday;      // the time column of all-day lines; null: empty
  bool showLocation = false;      // location="show"
  bool showCalendarName = false;  // calendarname="show"
  OwnedString more;
  OwnedString empty;
  OwnedString category;
  OwnedString subject;
  OptionalColor color = kRecordColor;
  OptionalColor saturdaycolor = kRecordColor;
  OptionalColor sundaycolor = kRecordColor;
  OptionalColor todaycolor = kRecordColor;
  HolidaySource holidays;
};

// The days and lines an Agenda shows, its defaults and bounds applied.
inline std::int32_t AgendaDays(const AgendaFields& f) {
  return f.days <= 0 ? kAgendaDefaultDays : (f.days > kAgendaMaxDays ? kAgendaMaxDays : f.days);
}
inline std::int32_t AgendaLines(const AgendaFields& f) {
  return f.lines <= 0 ? kAgendaDefaultLines
                      : (f.lines > kAgendaMaxLines ? kAgendaMaxLines : f.lines);
}

// A new record has every field zero: integers 0, strings null, no placement, colours
// kRecordColor.
struct ElementSpec {
  ElementKind kind = ElementKind::kCalendarHeader;
  std::int32_t x = 0;
  std::int32_t y = 0;
  OwnedString file;
  OwnedString path;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t marginx = 0;
  std::int32_t marginy = 0;
  TextStyle style;
  std::variant<HeaderFields, CalendarFields, DateFields, AgendaFields> fields;
  std::vector<IconRule> icons;   // Icon children in document order; Calendar and Agenda records
  std::optional<FontSpec> font;  // the last Font child

  HeaderFields& header() { return std::get<HeaderFields>(fields); }
  const HeaderFields& header() const { return std::get<HeaderFields>(fields); }
  CalendarFields& calendar() { return std::get<CalendarFields>(fields); }
  const CalendarFields& calendar() const { return std::get<CalendarFields>(fields); }
  DateFields& date() { return std::get<DateFields>(fields); }
  const DateFields& date() const { return std::get<DateFields>(fields); }
  AgendaFields& agenda() { return std::get<AgendaFields>(fields); }
  const AgendaFields& agenda() const { return std::get<AgendaFields>(fields); }
};

}  // namespace wendalore
