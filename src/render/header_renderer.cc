#include "render/header_renderer.h"

#include <string>

#include "calendar/date_pattern.h"
#include "platform/int32.h"
#include "render/day_color.h"
#include "render/holiday_calendars.h"

namespace wendalore {
namespace {

constexpr std::size_t kTextCapacity = 64;

// Measures `text` as one line in the frame's font: {width, height}.
RECT MeasureText(DrawingContext& dc, const char16_t* text) {
  RECT extent{0, 0, 0, 0};
  dc.DrawText(text, &extent, DT_CALCRECT | DT_SINGLELINE);
  return extent;
}

RECT TextRect(const ElementSpec& spec, std::int32_t width, std::int32_t height) {
  return RECT{spec.marginx, spec.marginy, Wrap32(std::int64_t{width} - spec.marginx),
              Wrap32(std::int64_t{height} - spec.marginy)};
}

// Says so when the line drawn does not fit the box it is drawn in, so that it is cut off.
void ExplainClipping(DrawingContext& dc, const char16_t* text, const RECT& box, Explain& explain) {
  if (!explain.Listening()) return;
  const RECT extent = MeasureText(dc, text);
  const std::int64_t boxWidth = std::int64_t{box.right} - box.left;
  const std::int64_t boxHeight = std::int64_t{box.bottom} - box.top;
  std::string what;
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

}  // namespace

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

  const std::uint32_t flags =
      AlignmentFlags(fields.alignment, DT_LEFT, VerticalAlign::kNone, DT_BOTTOM) | DT_SINGLELINE;
  if (fields.color) {
    frame.dc().SetTextColor(*fields.color);
  } else {
    explain.Say(
        "no color attribute: the text is black ([Text] Color of the settings does not "
        "apply to a CalendarHeader)");
  }
  ExplainTextColor(spec.style, frame.dc().GetTextColor(), "the text colour", explain);
  RECT rect = TextRect(spec, width, height);
  ExplainClipping(frame.dc(), text, rect, explain);
  frame.dc().DrawText(text, &rect, flags);
  frame.Detach();
  return surface;
}

std::unique_ptr<Surface> RenderDate(const ElementSpec& spec, const TextServices& services,
                                    const HolidayFiles& holidays, CivilDate today,
                                    Explain& explain) {
  const DateFields& fields = spec.date();
  MergeElementColors(services.colors, fields.color, fields.saturdaycolor, fields.sundaycolor);

  DrawingFrame frame(services.graphics, spec.font, explain, spec.style);
  const char16_t* pattern = fields.format ? fields.format->c_str() : nullptr;
  if (!fields.format) explain.Say("no format attribute: the text is empty");
  char16_t text[kTextCapacity];
  FormatMeasuringText(pattern, services.names, text, kTextCapacity);
  const RECT extent = MeasureText(frame.dc(), text);
  const std::int32_t width = SurfaceLength(spec.width, extent.right, spec.marginx);
  const std::int32_t height = SurfaceLength(spec.height, extent.bottom, spec.marginy);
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
  ExplainClipping(frame.dc(), text, rect, explain);
  frame.dc().DrawText(text, &rect, flags);
  frame.Detach();
  return surface;
}

}  // namespace wendalore
