#include "platform/explain.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/text.h"

namespace wendalore {
namespace {

// Longest text a line quotes whole, in characters.
constexpr std::size_t kQuotedCharacters = 80;

// Edits that turn one name into the other, letters compared without regard to case: a letter
// changed, added, dropped, or two neighbours swapped.
std::size_t Distance(std::u16string_view a, std::u16string_view b) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  std::vector<std::size_t> d((n + 1) * (m + 1));
  const auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return d[i * (m + 1) + j]; };
  for (std::size_t i = 0; i <= n; ++i) at(i, 0) = i;
  for (std::size_t j = 0; j <= m; ++j) at(0, j) = j;
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = AsciiLower(a[i - 1]) == AsciiLower(b[j - 1]) ? 0 : 1;
      std::size_t best = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
      if (i > 1 && j > 1 && AsciiLower(a[i - 1]) == AsciiLower(b[j - 2]) &&
          AsciiLower(a[i - 2]) == AsciiLower(b[j - 1])) {
        best = std::min(best, at(i - 2, j - 2) + 1);
      }
      at(i, j) = best;
    }
  }
  return at(n, m);
}

// Characters a terminal would act on or not show: the C1 controls, the format characters
// (bidirectional overrides and isolates, zero-width characters, tags ...), the line and
// paragraph separators and the noncharacters.
bool IsHiddenCharacter(char32_t c) {
  static constexpr struct {
    char32_t first;
    char32_t last;
  } kRanges[] = {
      {0x0080, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},
      {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},
      {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x206F},
      {0xFDD0, 0xFDEF},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
      {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
      {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
  };
  if ((c & 0xFFFE) == 0xFFFE) return true;  // U+FFFE, U+FFFF and their kin in every plane
  for (const auto& range : kRanges) {
    if (c >= range.first && c <= range.last) return true;
  }
  return false;
}

}  // namespace

std::u16string_view NearestName(std::u16string_view name,
                                std::span<const std::u16string_view> known) {
  // One slip in a short name, two in a longer one; never most of the name.
  const std::size_t allowed = name.size() <= 4 ? 1 : 2;
  std::u16string_view nearest;
  std::size_t best = allowed + 1;
  for (const std::u16string_view candidate : known) {
    const std::size_t distance = Distance(name, candidate);
    if (distance < best && distance < candidate.size()) {
      best = distance;
      nearest = candidate;
    }
  }
  return nearest;
}

std::string DidYouMean(std::u16string_view name, std::span<const std::u16string_view> known,
                       std::string_view open, std::string_view close) {
  const std::u16string_view nearest = NearestName(name, known);
  if (nearest.empty()) return {};
  std::string text = " (did you mean ";
  text.append(open).append(Utf16ToUtf8(nearest)).append(close).append("?");
  if (EqualsIgnoringAsciiCase(name, nearest)) text += " case matters";
  return text + ")";
}

std::string Quoted(std::u16string_view text) {
  std::size_t characters = 0;
  std::size_t end = 0;
  while (end < text.size() && characters < kQuotedCharacters) {
    char32_t character = 0;
    end += DecodeUtf16(text.substr(end), &character);
    ++characters;
  }
  std::string quoted(1, '"');
  quoted.append(Utf16ToUtf8(text.substr(0, end)));
  if (end < text.size()) quoted.append("...");
  quoted.push_back('"');
  return quoted;
}

std::string Quoted(std::string_view utf8) { return Quoted(Utf8ToUtf16(utf8)); }

std::string ExplainLine(std::string_view line) {
  std::string out = "wendalore: ";
  out += Escaped(line);
  out += '\n';
  return out;
}

std::string Escaped(std::string_view line) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto hex = [](std::string& out, std::uint32_t value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[value >> shift & 15];
  };
  std::string out;
  std::size_t i = 0;
  while (i < line.size()) {
    const auto byte = static_cast<unsigned char>(line[i]);
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(line.substr(i), &c);
    if (length == 0) {
      // Not UTF-8: the byte itself, which no character's escape can be mistaken for.
      out += "\\x";
      hex(out, byte, 2);
      ++i;
      continue;
    }
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      hex(out, c, 2);
    } else if (IsHiddenCharacter(c)) {
      out += c > 0xFFFF ? "\\U" : "\\u";
      hex(out, c, c > 0xFFFF ? 8 : 4);
    } else {
      out.append(line.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace wendalore
