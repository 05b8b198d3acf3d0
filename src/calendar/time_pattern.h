// The time pattern language of an Agenda's time column.
#pragma once

#include <string>
#include <string_view>

namespace wendalore {

// Expands `pattern` for `hour` (0-23) and `minute`: H hour 0-23, HH the same in two digits,
// h hour 1-12, hh the same in two digits, m minutes, mm minutes in two digits, tt `am` or `pm`,
// t its first character; a longer run of a letter counts as the two-letter field. Every other
// character is copied.
std::u16string FormatTimePattern(std::u16string_view pattern, int hour, int minute,
                                 std::u16string_view am, std::u16string_view pm);

}  // namespace wendalore
