// The appointment icons drawn over a finished month grid.
#pragma once

#include <vector>

#include "calendar/dates.h"
#include "layout/element.h"
#include "platform/appointments/appointments.h"
#include "platform/drawing/drawing.h"
#include "render/month_grid.h"
#include "render/render_frame.h"

namespace wendalore {

// The window of the whole month of `month`, from its 1st at 0:00 to the end of its last day: the
// appointments that start in it, or with `covering` those that cover any of its seconds.
AppointmentQuery MonthQuery(CivilDate month, bool covering);

// For each icon rule in order, searches the store for the appointments of the grid's month of
// the rule's category and draws the rule's picture centred on the day cell of each one whose
// subject contains the rule's subject. Every failure ends the pass; `explain` hears of it and of
// the number of appointments each rule matched.
void DrawAppointmentIcons(DrawingContext& dc, const std::vector<IconRule>& icons,
                          const MonthGrid& grid, AppointmentStore& store,
                          const PictureFiles& pictures, Explain& explain);

}  // namespace wendalore
