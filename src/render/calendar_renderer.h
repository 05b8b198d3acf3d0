// The month grid renderer.
#pragma once

#include <memory>

#include "calendar/dates.h"
#include "layout/element.h"
#include "platform/appointments/appointments.h"
#include "platform/drawing/surface.h"
#include "render/holiday_calendars.h"
#include "render/render_frame.h"

namespace wendalore {

// What a month grid draws with; all of it lives for the whole run.
struct GridServices {
  const TextServices& text;
  const PictureFiles& pictures;
  AppointmentStore& appointments;
  const HolidayFiles& holidays;
};

// A row of weekday names from the element's first weekday on, over the days of the month of
// `today` moved by the element's offset (after a column of week numbers when asked for), today
// marked, and the icons of the shown month's appointments last.
std::unique_ptr<Surface> RenderCalendar(const ElementSpec& spec, const GridServices& services,
                                        CivilDate today, Explain& explain);

}  // namespace wendalore
