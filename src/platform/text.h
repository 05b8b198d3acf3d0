// UTF-8 <-> UTF-16 conversion: the 8-bit code page of the system is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace wendalore {

// The length of the well-formed UTF-8 sequence `text` starts with, and the character it
// encodes in *cp; 0, *cp untouched, when it starts with none: empty, a byte no character
// starts with, an overlong form, a surrogate, beyond U+10FFFF or cut short.
std::size_t DecodeUtf8(std::string_view text, char32_t* cp);

// The length, 1 or 2 units, of the character `text` starts with, and that character in *cp:
// a surrogate pair's, or a lone surrogate as itself; 0, *cp untouched, when `text` is empty.
std::size_t DecodeUtf16(std::u16string_view text, char32_t* cp);

// Half of a pair, never a character of its own.
constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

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

// A with Z folded to a with z; every other unit as it is.
constexpr char16_t AsciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Equal but for the case of ASCII letters, as names and keywords of a layout are matched.
constexpr bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace wendalore
