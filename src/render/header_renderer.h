// The header and date renderers: one line of text made from the element's date pattern.
#pragma once

#include <memory>

#include "calendar/dates.h"
#include "layout/element.h"
#include "platform/drawing/surface.h"
#include "render/holiday_calendars.h"
#include "render/render_frame.h"

namespace wendalore {

// The header shows `today` moved by the element's offset.
std::unique_ptr<Surface> RenderHeader(const ElementSpec& spec, const TextServices& text,
                                      CivilDate today, Explain& explain);
// The date line shows `today` in the colour of the day, in a surface sized by the measuring text
// (FormatMeasuringText).
std::unique_ptr<Surface> RenderDate(const ElementSpec& spec, const TextServices& text,
                                    const HolidayFiles& holidays, CivilDate today,
                                    Explain& explain);

// The date a header or month grid shows: `today` moved by `offset` months (the day held at the
// month's end). A shift past the calendar's first or last month stops there, and `explain` hears
// so.
CivilDate ShownDate(CivilDate today, std::int32_t offset, Explain& explain);

// W or H of a surface: the given length (or the measured one when it is 0) plus both margins,
// held to the 32-bit range.
std::int32_t SurfaceLength(std::int32_t given, std::int32_t measured, std::int32_t margin);

}  // namespace wendalore
