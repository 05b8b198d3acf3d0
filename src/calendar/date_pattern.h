// The date pattern language of CalendarHeader and Date elements.
#pragma once

#include <cstddef>

#include "calendar/vocabulary.h"
#include "platform/types.h"

namespace wendalore {

// Expands `pattern` for the year, month and day of `date`. Runs of d (day, weekday name), M
// (month, month name) and y (year) are fields, runs of g vanish, every other character is copied;
// case counts. `out` receives the longest prefix of the expansion that fits outSize - 1 units
// without ending inside a surrogate pair, always terminated (nothing when outSize is 0). A null
// pattern expands as empty.
void FormatDatePattern(const char16_t* pattern, const SYSTEMTIME& date, const NameTables& names,
                       char16_t* out, std::size_t outSize);

}  // namespace wendalore
