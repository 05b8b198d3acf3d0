// The header and date renderers: one line of text made from the element's date pattern.
#pragma once

#include <memory>

#include "layout/element.h"
#include "platform/drawing/surface.h"
#include "render/holiday_calendars.h"
#include "render/render_frame.h"

namespace wendalore {

// The date that fixes a Date element's size: its weekday fields measure as the Sunday names.
constexpr SYSTEMTIME kMeasuringDate{2033, 12, 0, 23, 0, 0, 0, 0};

// The header shows `now` moved by the element's offset.
std::unique_ptr<Surface> RenderHeader(const ElementSpec& spec, const TextServices& text,
                                      const SYSTEMTIME& now, Explain& explain);
// The date line shows `now` in the colour of the day, in a surface sized by the measuring date.
std::unique_ptr<Surface> RenderDate(const ElementSpec& spec, const TextServices& text,
                                    const HolidayFiles& holidays, const SYSTEMTIME& now,
                                    Explain& explain);

}  // namespace wendalore
