// The content lines of iCalendar text: unfolding, splitting into name, parameters and value.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace wendalore {

// Iterates over the unfolded content lines of iCalendar text.
class ContentLineReader {
 public:
  explicit ContentLineReader(std::string_view text) : text_(text) {}
  // The next logical line without its line break; `start` is its offset in the text.
  bool Next(std::string_view* line, std::size_t* start);
  // The same in two steps, so that a line not wanted is passed over without joining its folds:
  // the first physical line of the next logical one (never empty unless folded lines follow),
  // then Join for the whole line or SkipFolds to pass over the rest.
  bool NextHead(std::string_view* head, std::size_t* start) {
    const std::size_t size = text_.size();
    const char* base = text_.data();
    while (pos_ < size) {
      const std::size_t lineStart = pos_;
      const void* nl = std::memchr(base + pos_, '\n', size - pos_);
      const std::size_t lineEnd =
          nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - base) : size;
      pos_ = nl ? lineEnd + 1 : size;
      std::size_t contentEnd = lineEnd;
      if (contentEnd > lineStart && base[contentEnd - 1] == '\r') --contentEnd;
      folded_ = pos_ < size && (base[pos_] == ' ' || base[pos_] == '\t');
      if (!folded_ && contentEnd == lineStart) continue;
      *head = std::string_view(base + lineStart, contentEnd - lineStart);
      *start = lineStart;
      return true;
    }
    return false;
  }
  bool folded() const { return folded_; }
  std::string_view Join(std::string_view head) {
    lastWasFolded_ = folded_;
    return folded_ ? JoinFolds(head) : head;
  }
  void SkipFolds();
  std::size_t position() const { return pos_; }
  // Whether the last line was joined from several (and so lives in the reader).
  bool lastWasFolded() const { return lastWasFolded_; }
  void Skip(std::size_t bytes) { pos_ += bytes; }

 private:
  std::string_view JoinFolds(std::string_view head);

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string unfolded_;
  bool lastWasFolded_ = false;
  bool folded_ = false;  // continuation lines follow the head
};

// Splits "NAME;PARAMS:VALUE"; `params` keeps its leading ';'. Quoted parameter values may hold
// ':' and ';'. False when there is no value separator.
bool SplitContentLine(std::string_view line, std::string_view* name, std::string_view* params,
                      std::string_view* value);

// The same for a line whose name is known to be its first `nameSize` characters, followed by
// ';' or ':'.
bool SplitAfterName(std::string_view line, std::size_t nameSize, std::string_view* params,
                    std::string_view* value);

// The value of parameter `key` (case-insensitive) in `params`, unquoted; empty when absent.
std::string_view FindParameter(std::string_view params, std::string_view key);

// A TEXT value with its escapes undone (\, \; \\ \n).
std::string UnescapeText(std::string_view value);

// ASCII letters compared without regard to case, everything else exactly.
inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i];
    const char y = b[i];
    if (x != y && ((x | 0x20) != (y | 0x20) || (x | 0x20) < 'a' || (x | 0x20) > 'z')) {
      return false;
    }
  }
  return true;
}

inline bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Whether the line's property name is `name`.
inline bool HasName(std::string_view line, std::string_view name) {
  return line.size() > name.size() && (line[name.size()] == ':' || line[name.size()] == ';') &&
         StartsWithIgnoreCase(line, name);
}

}  // namespace wendalore
