// The month grid renderer.
#pragma once

#include <memory>

#include "layout/element.h"
#include "platform/drawing/surface.h"
#include "render/render_frame.h"

namespace wendalore {

// A row of weekday names, Sunday first, over the days of the month `now` moved by the element's
// offset, today marked, and the icons of the shown month's appointments last.
std::unique_ptr<Surface> RenderCalendar(const ElementSpec& spec, const TextServices& text,
                                        const PictureFiles& pictures,
                                        AppointmentStore& appointments, const SYSTEMTIME& now,
                                        Explain& explain);

}  // namespace wendalore
