#include "platform/xml_prescan.h"

#include <algorithm>
#include <cstdint>

namespace wendalore {
namespace {

// The document's characters, markup characters exact and every other character a letter.
class CharacterReader {
 public:
  explicit CharacterReader(std::string_view bytes) : bytes_(bytes) {
    const auto byte = [&](std::size_t i) {
      return i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0x100u;
    };
    if (byte(0) == 0xFF && byte(1) == 0xFE) {
      unit_ = 2, littleEndian_ = true, pos_ = 2;
    } else if (byte(0) == 0xFE && byte(1) == 0xFF) {
      unit_ = 2, littleEndian_ = false, pos_ = 2;
    } else if (byte(0) == '<' && byte(1) == 0) {
      unit_ = 2, littleEndian_ = true;
    } else if (byte(0) == 0 && byte(1) == '<') {
      unit_ = 2, littleEndian_ = false;
    }
  }

  bool AtEnd() const { return pos_ + unit_ > bytes_.size(); }

  // The next character; 'a' for any character that is not ASCII.
  char Next() {
    if (AtEnd()) return '\0';
    std::uint32_t c = static_cast<std::uint8_t>(bytes_[pos_]);
    if (unit_ == 2) {
      const std::uint32_t other = static_cast<std::uint8_t>(bytes_[pos_ + 1]);
      c = littleEndian_ ? (c | other << 8) : (c << 8 | other);
    }
    pos_ += unit_;
    return c < 0x80 && c != 0 ? static_cast<char>(c) : 'a';
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
  std::size_t unit_ = 1;
  bool littleEndian_ = false;
};

// Passes over characters up to and including `end`.
void SkipPast(CharacterReader& reader, std::string_view end) {
  std::size_t matched = 0;
  while (!reader.AtEnd() && matched < end.size()) {
    const char c = reader.Next();
    if (c == end[matched]) {
      ++matched;
    } else {
      matched = c == end[0] ? 1 : 0;
    }
  }
}

// The next character outside a quoted text, quoted texts passed over whole; '\0' at the end.
char NextUnquoted(CharacterReader& reader) {
  while (!reader.AtEnd()) {
    const char c = reader.Next();
    if (c != '"' && c != '\'') return c;
    while (!reader.AtEnd() && reader.Next() != c) {
    }
  }
  return '\0';
}

// Passes over a declaration such as the document type, its internal subset and quoted texts.
void SkipDeclaration(CharacterReader& reader) {
  int depth = 0;
  while (!reader.AtEnd()) {
    const char c = NextUnquoted(reader);
    if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
    } else if (c == '<' && depth > 0) {
      // A declaration or comment inside the internal subset.
      const char d = reader.Next();
      if (d == '!') {
        const char e = reader.Next();
        if (e == '-') {
          SkipPast(reader, "-->");
        } else {
          SkipDeclaration(reader);
        }
      } else if (d == '?') {
        SkipPast(reader, "?>");
      }
    } else if (c == '>' && depth <= 0) {
      return;
    }
  }
}

// Counts the attributes of a start tag whose name has begun; stops after its '>'.
std::size_t CountAttributes(CharacterReader& reader) {
  std::size_t count = 0;
  while (!reader.AtEnd()) {
    const char c = NextUnquoted(reader);
    if (c == '=') {
      ++count;
    } else if (c == '>') {
      break;
    }
  }
  return count;
}

}  // namespace

std::size_t MostAttributesOfAnElement(std::string_view bytes) {
  CharacterReader reader(bytes);
  std::size_t most = 0;
  while (!reader.AtEnd()) {
    if (reader.Next() != '<') continue;
    const char c = reader.Next();
    if (c == '?') {
      SkipPast(reader, "?>");
    } else if (c == '!') {
      const char d = reader.Next();
      if (d == '-') {
        SkipPast(reader, "-->");
      } else if (d == '[') {
        SkipPast(reader, "]]>");
      } else {
        SkipDeclaration(reader);
      }
    } else if (c != '/') {
      most = std::max(most, CountAttributes(reader));
    }
  }
  return most;
}

}  // namespace wendalore
