// The colour a date is written in: holidays and Sundays, Saturdays, other days.
#pragma once

#include <cstdint>

#include "calendar/vocabulary.h"

namespace wendalore {

class DrawingContext;

void SelectDayColor(DrawingContext& dc, const TextColors& colors, std::int16_t month,
                    std::int16_t day, std::int16_t year);

}  // namespace wendalore
