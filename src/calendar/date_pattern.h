// The date pattern language of CalendarHeader and Date elements.
#pragma once

#include <cstddef>

#include "calendar/dates.h"
#include "calendar/vocabulary.h"

namespace wendalore {

// Expands `pattern` for `date`, its weekday fields naming the date's weekday. Runs of d (day, weekday name), M
// (month, month name) and y (year) are fields, runs of g vanish, every other character is copied;
// case counts. `out` receives the longest prefix of the expansion that fits outSize - 1 units
// without ending inside a surrogate pair, always terminated (nothing when outSize is 0). A null
// pattern expands as empty.
void FormatDatePattern(const char16_t* pattern, CivilDate date, const NameTables& names,
                       char16_t* out, std::size_t outSize);

// The date whose text fixes the size of a Date element, 23 December 2033.
CivilDate MeasuringDate();
// Expands `pattern` as FormatDatePattern does for the measuring date, but with the Sunday names in
// the weekday fields, whatever that date's weekday: the widest text a Date element makes room for.
void FormatMeasuringText(const char16_t* pattern, const NameTables& names, char16_t* out,
                         std::size_t outSize);

}  // namespace wendalore
