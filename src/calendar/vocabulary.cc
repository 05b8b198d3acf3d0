#include "calendar/vocabulary.h"

#include <string>

namespace wendalore {
namespace {

// The white space of the C locale, which both a blank of the scan format and a number skip.
bool IsScanSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

void SkipSpace(std::u16string_view text, std::size_t& pos) {
  while (pos < text.size() && IsScanSpace(text[pos])) ++pos;
}

// An optional sign and decimal digits after white space. The number is kept modulo 2^32, which
// keeps its low 8 bits, the only ones a component uses, exact for numbers of any length.
// `inRange` is cleared for a number outside 0 to 255.
bool ScanNumber(std::u16string_view text, std::size_t& pos, std::uint32_t& number, bool& inRange) {
  SkipSpace(text, pos);
  bool negative = false;
  if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
    negative = text[pos] == u'-';
    ++pos;
  }
  if (pos >= text.size() || text[pos] < u'0' || text[pos] > u'9') return false;
  std::uint32_t value = 0;
  bool large = false;
  while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
    value = value * 10u + static_cast<std::uint32_t>(text[pos] - u'0');
    if (value > 255) large = true;
    ++pos;
  }
  number = negative ? 0u - value : value;
  if (large || (negative && value != 0)) inRange = false;
  return true;
}

// The components "RGB(%d, %d, %d)" reads from `text`; how many it read.
int ScanComponents(std::u16string_view text, std::uint32_t (&components)[3], bool& inRange) {
  // The text ends at its first zero, as a terminated string would.
  text = text.substr(0, text.find(u'\0'));
  constexpr std::u16string_view prefix = u"RGB(";
  if (text.substr(0, prefix.size()) != prefix) return 0;
  std::size_t pos = prefix.size();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (pos >= text.size() || text[pos] != u',') return i;
      ++pos;
    }
    if (!ScanNumber(text, pos, components[i], inRange)) return i;
  }
  return 3;
}

}  // namespace

std::string ColorName(COLORREF color) {
  return "RGB(" + std::to_string(GetRValue(color)) + ", " + std::to_string(GetGValue(color)) +
         ", " + std::to_string(GetBValue(color)) + ")";
}

COLORREF ScanColorText(std::u16string_view text) {
  std::uint32_t components[3] = {0, 0, 0};
  bool inRange = true;
  ScanComponents(text, components, inRange);
  return RGB(static_cast<int>(components[0] & 255), static_cast<int>(components[1] & 255),
             static_cast<int>(components[2] & 255));
}

std::string ColorTextProblem(std::u16string_view text) {
  std::uint32_t components[3] = {0, 0, 0};
  bool inRange = true;
  const int read = ScanComponents(text, components, inRange);
  const COLORREF color = ScanColorText(text);
  if (read < 3) {
    return "is not written RGB(r, g, b) with three numbers: it reads as " + ColorName(color);
  }
  if (!inRange) {
    return "has a number outside 0 to 255, taken modulo 256: it reads as " + ColorName(color);
  }
  return {};
}

void MergeElementColors(TextColors& colors, const OptionalColor& color,
                        const OptionalColor& saturdaycolor, const OptionalColor& sundaycolor) {
  if (color) colors.normalColor = *color;
  colors.saturdayColor = saturdaycolor.value_or(colors.normalColor);
  colors.holidayColor = sundaycolor.value_or(colors.normalColor);
}

}  // namespace wendalore
