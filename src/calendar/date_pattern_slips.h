// For the explain mode: letters of a date pattern that do not do what they look meant to do.
#pragma once

#include <string>
#include <string_view>

namespace wendalore {

// What in `pattern` is likely a slip, as a phrase such as
//   copies "YYYY" and "DD" as they stand (the fields are d, M and y, ...)
//   turns "d" and "y" inside "Today" into fields (...)
// joined by "; "; empty when nothing is. Lookalike letters (Y, D, m, H, h) count when they
// stand apart from a word; field letters (d, M, y, g) when they stand inside one.
std::string DatePatternSlips(std::u16string_view pattern);

}  // namespace wendalore
