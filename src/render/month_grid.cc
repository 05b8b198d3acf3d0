#include "render/month_grid.h"

#include "platform/int32.h"

namespace wendalore {

std::int32_t MonthGrid::ColumnLeft(std::int32_t column) const {
  return Wrap32(left + std::int64_t{column} * rasterx);
}

std::int32_t MonthGrid::RowTop(std::int32_t row) const {
  return Wrap32(top + std::int64_t{row} * rastery);
}

MonthGrid GridOf(const ElementSpec& spec) {
  const CalendarFields& fields = spec.calendar();
  MonthGrid grid;
  grid.weekColumnLeft = spec.marginx;
  grid.left =
      fields.weeknumbers ? Wrap32(std::int64_t{spec.marginx} + fields.rasterx) : spec.marginx;
  grid.top = spec.marginy;
  grid.rasterx = fields.rasterx;
  grid.rastery = fields.rastery;
  grid.firstday = fields.firstday >= 0 && fields.firstday <= 6 ? fields.firstday : 0;
  return grid;
}

}  // namespace wendalore
