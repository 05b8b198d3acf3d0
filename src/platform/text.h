// UTF-8 <-> UTF-16 conversion: the 8-bit code page of the system is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace wendalore {

// Invalid UTF-8 sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// Lone surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// Length of the longest prefix of `text` of at most `maxUnits` code units that does not end
// between the two halves of a surrogate pair.
std::size_t Utf16CutPoint(std::u16string_view text, std::size_t maxUnits);

// Length of the longest prefix of `text` of at most `maxBytes` bytes that does not end inside
// a UTF-8 sequence.
std::size_t Utf8CutPoint(std::string_view text, std::size_t maxBytes);

}  // namespace wendalore
