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
                                        AppointmentStore& appointments, const SYSTEMTIME& now);

// 32-bit pixel arithmetic that wraps instead of overflowing, for layouts with absurd values.
constexpr std::int32_t Wrap32(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

}  // namespace wendalore
