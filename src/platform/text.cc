/*
 * Converts between UTF-8 and UTF-16 one character at a time and finds where text can be cut
 * without splitting one. Each conversion loops over a decoder, which returns how many units it
 * used, and an appender, which encodes the character. The decoders differ on bad input: DecodeUtf8
 * returns 0 and leaves the caller to step on, while DecodeUtf16 hands out a lone surrogate and
 * advances whenever text is left.
 */
#include "platform/text.h"

#include <cstdint>

namespace wendalore {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // U+1F600 leaves 0xF600, whose upper and lower ten bits give D83D and DE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

}  // namespace

std::size_t DecodeUtf8(std::string_view text, char32_t* cp) {
  if (text.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(text[0]);
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  std::size_t len;
  char32_t value;
  char32_t min;
  // C0 and C1 could only start overlong forms, and bytes above F4 only values beyond U+10FFFF, so
  // no branch takes them.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, value = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, value = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, value = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (len > text.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(text[k]);
    if ((b & 0xC0) != 0x80) return 0;
    value = (value << 6) | (b & 0x3F);
  }
  // Catches what the byte patterns let through: E0 80 80 is overlong, and ED A0 80 would be the
  // surrogate D800.
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *cp = value;
  return len;
}

std::size_t DecodeUtf16(std::u16string_view text, char32_t* cp) {
  if (text.empty()) return 0;
  const char32_t first = text[0];
  if (first >= 0xD800 && first <= 0xDBFF && text.size() > 1 && text[1] >= 0xDC00 &&
      text[1] <= 0xDFFF) {
    *cp = 0x10000 + ((first - 0xD800) << 10) + (static_cast<char32_t>(text[1]) - 0xDC00);
    return 2;
  }
  *cp = first;
  return 1;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp;
    const std::size_t len = DecodeUtf8(text.substr(i), &cp);
    if (len == 0) {
      // Only one byte is skipped, so a valid character right after a broken sequence survives: E2
      // 82 41 gives two U+FFFD and then "A".
      out.push_back(static_cast<char16_t>(kReplacement));
      ++i;
    } else {
      AppendUtf16(out, cp);
      i += len;
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    i += DecodeUtf16(text.substr(i), &cp);
    AppendUtf8(out, IsSurrogate(cp) ? kReplacement : cp);
  }
  return out;
}

std::size_t Utf16CutPoint(std::u16string_view text, std::size_t maxUnits) {
  if (text.size() <= maxUnits) return text.size();
  std::size_t cut = maxUnits;
  // Reading text[cut] is in range because the text is longer than maxUnits here.
  if (cut > 0 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF && text[cut] >= 0xDC00 &&
      text[cut] <= 0xDFFF) {
    --cut;
  }
  return cut;
}

std::size_t Utf8CutPoint(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text.size();
  std::size_t cut = maxBytes;
  // Step back over continuation bytes to the lead byte, then keep the sequence only if whole.
  std::size_t lead = cut;
  // Three steps at most, since a sequence has no more than three continuation bytes.
  while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80 &&
         cut - lead < 3) {
    --lead;
  }
  if (lead > 0) {
    const auto b0 = static_cast<unsigned char>(text[lead - 1]);
    std::size_t need = 0;
    if (b0 >= 0xC0 && b0 <= 0xDF) need = 2;
    if (b0 >= 0xE0 && b0 <= 0xEF) need = 3;
    if (b0 >= 0xF0 && b0 <= 0xF7) need = 4;
    // With E2 82 AC and maxBytes 2, the lead at 0 needs 3 bytes but has 2, so the cut moves back
    // to 0.
    if (need != 0 && cut - (lead - 1) < need) return lead - 1;
  }
  return cut;
}

}  // namespace wendalore
