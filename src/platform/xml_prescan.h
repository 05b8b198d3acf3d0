// A look at a layout document's bytes before libxml2 parses it, for what libxml2 would take out
// of all proportion to a layout.
#pragma once

#include <cstddef>
#include <string_view>

namespace wendalore {

// Larger documents are not layouts.
constexpr std::size_t kMaxLayoutBytes = std::size_t{1} << 20;
// libxml2 checks the attributes of a start tag against each other: time grows with the square
// of their number.
constexpr std::size_t kMaxAttributesPerElement = 1000;

// The largest number of attributes any start tag of the document carries. Reads the markup of
// ASCII-compatible encodings (UTF-8, Shift_JIS, EUC-JP, ISO-8859-x ...) and of UTF-16, told
// apart by the byte-order mark or the first character; comments, CDATA sections, processing
// instructions, the document type and quoted values are passed over.
std::size_t MostAttributesOfAnElement(std::string_view bytes);

}  // namespace wendalore
