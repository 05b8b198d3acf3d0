// The appointment icons drawn over a finished month grid.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "layout/element.h"
#include "platform/appointments/appointments.h"
#include "platform/drawing/drawing.h"
#include "render/month_grid.h"
#include "render/render_frame.h"

namespace wendalore {

constexpr std::size_t kMonthRestrictionCapacity = 256;
constexpr std::size_t kCategoryClauseCapacity = 64;

// The bounds of the shown month: day 1 at 0:00 to day `days` at 23:59, in the locale forms.
// The appointments that start in the month:
std::u16string MonthRestriction(const SYSTEMTIME& shownMonth, std::int32_t days);
// Those that cover any of its days, also when they began before it:
std::u16string MonthCoveringRestriction(const SYSTEMTIME& shownMonth, std::int32_t days);
// `lowerBound` >= day 1 0:00 AND [Start] <= day `days` 23:59.
std::u16string BoundsRestriction(std::u16string_view lowerBound, const SYSTEMTIME& shownMonth,
                                 std::int32_t days);
// Empty for no category or "all"; else the clause, with a '"' in the category doubled.
std::u16string CategoryClause(const OwnedString& category);

// Whether `pattern` occurs in `text` as a run of UTF-16 units, compared exactly; an empty
// pattern occurs everywhere.
bool ContainsText(std::u16string_view text, std::u16string_view pattern);

// For each icon rule in order, searches the store for the grid's shown month's appointments of
// the rule's category and draws the rule's picture centred on the day cell of each one whose
// subject contains the rule's subject. Every failure ends the pass; `explain` hears of it and of
// the number of appointments each rule matched.
void DrawAppointmentIcons(DrawingContext& dc, const std::vector<IconRule>& icons,
                          const MonthGrid& grid, AppointmentStore& store,
                          const PictureFiles& pictures, Explain& explain);

}  // namespace wendalore
