/*
 * Draws a one-line text made from a date pattern, either for the month an offset leads to or for
 * today in the colour of its day. Both renderers run the same course: format, measure in the
 * frame's font, size and create the surface, attach it, set the colour, explain what will not show
 * well, draw and detach. Measuring comes before the surface exists, because its size may depend on
 * the text.
 */
#include "render/header_renderer.h"

#include <optional>
#include <string>
#include <unordered_set>

#include "calendar/date_pattern.h"
#include "calendar/date_pattern_slips.h"
#include "platform/int32.h"
#include "render/day_color.h"
#include "render/holiday_calendars.h"

namespace wendalore {
namespace {

// Shared by every buffer a pattern is formatted into, so the year check measures texts under the
// same limit as the text drawn.
constexpr std::size_t kTextCapacity = 64;

// Measures `text` as one line in the frame's font: {width, height}.
RECT MeasureText(DrawingContext& dc, const char16_t* text) {
  // With the origin at 0, the right and bottom that DT_CALCRECT fills in are the width and height
  // themselves.
  RECT extent{0, 0, 0, 0};
  dc.DrawText(text, &extent, DT_CALCRECT | DT_SINGLELINE);
  return extent;
}

// Takes off again the margins that SurfaceLength added: a given width of 80 with marginx 10 makes
// a surface of 100 and a box from 10 to 90, so the box is as wide as the width given.
RECT TextRect(const ElementSpec& spec, std::int32_t width, std::int32_t height) {
  return RECT{spec.marginx, spec.marginy, Wrap32(std::int64_t{width} - spec.marginx),
              Wrap32(std::int64_t{height} - spec.marginy)};
}

// Says so when the line drawn does not fit the box it is drawn in, so that it is cut off.
void ExplainClipping(DrawingContext& dc, const char16_t* text, const RECT& box, Explain& explain) {
  // Spares the extra measuring when nobody hears the result.
  if (!explain.Listening()) return;
  const RECT extent = MeasureText(dc, text);
  const std::int64_t boxWidth = std::int64_t{box.right} - box.left;
  const std::int64_t boxHeight = std::int64_t{box.bottom} - box.top;
  std::string what;
  // Width goes first: a text both too wide and too high is reported only as too wide.
  if (extent.right > boxWidth) {
    what = std::to_string(extent.right) + " pixels wide, its box " + std::to_string(boxWidth);
  } else if (extent.bottom > boxHeight) {
    what = std::to_string(extent.bottom) + " pixels high, its box " + std::to_string(boxHeight);
  } else {
    return;
  }
  explain.Say("text " + Quoted(std::u16string_view(text)) + " is " + what +
              ": it is clipped (a larger width or height shows it whole)");
}

// Says which letters of the pattern are likely slips, with the text they give.
void ExplainPattern(const OwnedString& format, const char16_t* text, Explain& explain) {
  if (!explain.Listening() || !format) return;
  const std::string slips = DatePatternSlips(*format);
  if (slips.empty()) return;
  explain.Say("format " + Quoted(*format) + " " + slips + "; today it gives " +
              Quoted(std::u16string_view(text)));
}

// For a whole check: the widest text the pattern gives on any day of `year` (the month shown
// moved by `offset`), when it is wider than the box, so that a text cut off some other day of
// the year shows today already.
void ExplainClippingThisYear(DrawingContext& dc, const char16_t* pattern, CivilDate today,
                             std::int32_t offset, const NameTables& names, const RECT& box,
                             Explain& explain) {
  // Formats every day of a year, so it is kept to thorough runs.
  if (!explain.Thorough() || !pattern) return;
  const std::int64_t boxWidth = std::int64_t{box.right} - box.left;
  const int year = today.Year();
  // Below any real width, so that the first text measured is taken even if it is empty.
  std::int32_t widest = -1;
  std::u16string widestText;
  std::unordered_set<std::u16string> measured;
  const std::optional<CivilDate> first = CivilDate::Of(year, 1, 1);
  if (!first) return;
  for (CivilDate day = *first; day.Year() == year;) {
    char16_t text[kTextCapacity];
    // The loop walks the days of this year while the offset moves only what is formatted: with
    // offset 1, the days of December give the text of next January.
    FormatDatePattern(pattern, offset != 0 ? day.ShiftMonths(offset) : day, names, text,
                      kTextCapacity);
    // Most patterns give a few texts over and over (a month name, a weekday name).
    if (measured.insert(text).second) {
      const RECT extent = MeasureText(dc, text);
      if (extent.right > widest) {
        widest = extent.right;
        widestText = text;
      }
    }
    // At the end of the supported range AddDays returns the same day; the year would then never
    // change and the loop never end.
    const CivilDate next = day.AddDays(1);
    if (next == day) break;  // the last day there is
    day = next;
  }
  // A text exactly as wide as the box still fits.
  if (widest <= boxWidth) return;
  // The widest text can be suggested as the width directly, without adding margins, because the
  // surface grows by them on top of a given width.
  explain.Say("text is clipped on some days of " + std::to_string(year) + ": " +
              Quoted(widestText) + " is " + std::to_string(widest) + " pixels wide, its box " +
              std::to_string(boxWidth) + " (width=\"" + std::to_string(widest) +
              "\" holds every day)");
}

}  // namespace

// Moves `today` by whole months and finds out whether the shift was cut short, by counting the
// months really travelled. From May 2024 with offset 10 to March 2025 that is 1 * 12 + 3 - 5 = 10,
// equal to the offset; a smaller distance means the range ended first, and the sign of the offset
// tells at which end.
CivilDate ShownDate(CivilDate today, std::int32_t offset, Explain& explain) {
  if (offset == 0) return today;
  const CivilDate shown = today.ShiftMonths(offset);
  const std::int64_t reached = (std::int64_t{shown.Year()} - today.Year()) * 12 + shown.Month() -
                               today.Month();
  if (reached != offset) {
    explain.Say("offset " + std::to_string(offset) + " reaches past the years " +
                std::to_string(CivilDate::kFirstYear) + " to " +
                std::to_string(CivilDate::kLastYear) + ": " +
                (offset < 0 ? "January " + std::to_string(CivilDate::kFirstYear)
                            : "December " + std::to_string(CivilDate::kLastYear)) +
                " is shown");
  }
  return shown;
}

// A given length of 0 means none was given, and the measured one is used: 0, 50 and a margin of 5
// make 60. The sum is formed in 64 bits and saturated, so that a huge length cannot wrap around to
// a small or negative one.
std::int32_t SurfaceLength(std::int32_t given, std::int32_t measured, std::int32_t margin) {
  return Saturate32(std::int64_t{given != 0 ? given : measured} + 2 * std::int64_t{margin});
}

std::unique_ptr<Surface> RenderHeader(const ElementSpec& spec, const TextServices& services,
                                      CivilDate today, Explain& explain) {
  const HeaderFields& fields = spec.header();
  const CivilDate shown = ShownDate(today, fields.offset, explain);

  char16_t text[kTextCapacity];
  if (!fields.format) explain.Say("no format attribute: the text is empty");
  FormatDatePattern(fields.format ? fields.format->c_str() : nullptr, shown, services.names, text,
                    kTextCapacity);

  // The frame comes before the measuring because it brings the font; its context can measure
  // before a surface is attached.
  DrawingFrame frame(services.graphics, spec.font, explain, spec.style);
  const RECT extent = MeasureText(frame.dc(), text);
  const std::int32_t width = SurfaceLength(spec.width, extent.right, spec.marginx);
  const std::int32_t height = SurfaceLength(spec.height, extent.bottom, spec.marginy);

  std::unique_ptr<Surface> surface = Surface::Create(width, height);
  if (!surface) {
    ExplainSurfaceRefused(width, height, explain);
    return nullptr;
  }
  frame.Attach(*surface);

  // DrawText honours DT_BOTTOM only together with DT_SINGLELINE.
  const std::uint32_t flags =
      AlignmentFlags(fields.alignment, DT_LEFT, VerticalAlign::kNone, DT_BOTTOM) | DT_SINGLELINE;
  if (fields.color) {
    frame.dc().SetTextColor(*fields.color);
  } else {
    explain.Say(
        "no color attribute: the text is black ([Text] Color of the settings does not "
        "apply to a CalendarHeader)");
  }
  // Read back from the context, so the check covers the colour in force whether or not the element
  // set one.
  ExplainTextColor(spec.style, frame.dc().GetTextColor(), "the text colour", explain);
  RECT rect = TextRect(spec, width, height);
  ExplainPattern(fields.format, text, explain);
  ExplainClipping(frame.dc(), text, rect, explain);
  // Without a width the picture takes the width of the day's text: only a given one can cut.
  if (spec.width != 0) {
    ExplainClippingThisYear(frame.dc(), fields.format ? fields.format->c_str() : nullptr,
                            today, fields.offset, services.names, rect, explain);
  }
  frame.dc().DrawText(text, &rect, flags);
  // Detached first, since the surface goes to the caller and outlives the frame.
  frame.Detach();
  return surface;
}

std::unique_ptr<Surface> RenderDate(const ElementSpec& spec, const TextServices& services,
                                    const HolidayFiles& holidays, CivilDate today,
                                    Explain& explain) {
  const DateFields& fields = spec.date();
  // Must come before SelectDayColor, which reads the same services.colors.
  MergeElementColors(services.colors, fields.color, fields.saturdaycolor, fields.sundaycolor);

  DrawingFrame frame(services.graphics, spec.font, explain, spec.style);
  const char16_t* pattern = fields.format ? fields.format->c_str() : nullptr;
  if (!fields.format) explain.Say("no format attribute: the text is empty");
  char16_t text[kTextCapacity];
  // The size comes from a measuring text that depends on the pattern and the names but not on the
  // date, so the picture keeps its size from day to day.
  FormatMeasuringText(pattern, services.names, text, kTextCapacity);
  const RECT extent = MeasureText(frame.dc(), text);
  const std::int32_t width = SurfaceLength(spec.width, extent.right, spec.marginx);
  const std::int32_t height = SurfaceLength(spec.height, extent.bottom, spec.marginy);
  // Overwrites the measuring text in the same buffer, so it has to wait until the extent is taken.
  FormatDatePattern(pattern, today, services.names, text, kTextCapacity);

  std::unique_ptr<Surface> surface = Surface::Create(width, height);
  if (!surface) {
    ExplainSurfaceRefused(width, height, explain);
    return nullptr;
  }
  frame.Attach(*surface);

  const std::uint32_t flags =
      AlignmentFlags(fields.alignment, DT_LEFT, VerticalAlign::kNone, DT_BOTTOM) | DT_SINGLELINE;
  SelectDayColor(frame.dc(), services.colors,
                 ChooseHolidays(fields.holidays, today, holidays, explain), today);
  ExplainTextColor(spec.style, frame.dc().GetTextColor(), "today's colour", explain);
  RECT rect = TextRect(spec, width, height);
  ExplainPattern(fields.format, text, explain);
  ExplainClipping(frame.dc(), text, rect, explain);
  // Runs even without a given width, unlike in RenderHeader: the box then comes from the measuring
  // text, not from the text drawn. The offset is 0 because this element shows today itself.
  ExplainClippingThisYear(frame.dc(), pattern, today, 0, services.names, rect, explain);
  frame.dc().DrawText(text, &rect, flags);
  frame.Detach();
  return surface;
}

}  // namespace wendalore
