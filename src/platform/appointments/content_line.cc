/*
 * Joins folded iCalendar lines into logical ones, splits them into name, parameters and value, and
 * undoes text escapes. The reader keeps one position in the text: after NextHead the folds must be
 * joined or skipped before the next head is taken, or a continuation line would come back as a
 * head. An unfolded line is a view of the text, a joined one a view of the reader's own string
 * that the next join overwrites.
 */
#include "platform/appointments/content_line.h"

#include <cstring>

namespace wendalore {

std::string_view ContentLineReader::JoinFolds(std::string_view head) {
  const std::size_t size = text_.size();
  const char* base = text_.data();
  unfolded_.assign(head);
  while (pos_ < size && (base[pos_] == ' ' || base[pos_] == '\t')) {
    // Only the first blank belongs to the fold; further ones are content. "SUMM" followed by the
    // line " ARY:x" gives "SUMMARY:x".
    const std::size_t partStart = pos_ + 1;
    const void* next = std::memchr(base + partStart, '\n', size - partStart);
    const std::size_t partEnd = next ? static_cast<const char*>(next) - base : size;
    pos_ = next ? partEnd + 1 : size;
    std::size_t partContentEnd = partEnd;
    if (partContentEnd > partStart && base[partContentEnd - 1] == '\r') --partContentEnd;
    unfolded_.append(base + partStart, partContentEnd - partStart);
  }
  folded_ = false;
  return unfolded_;
}

void ContentLineReader::SkipFolds() {
  const std::size_t size = text_.size();
  const char* base = text_.data();
  while (pos_ < size && (base[pos_] == ' ' || base[pos_] == '\t')) {
    const void* next = std::memchr(base + pos_ + 1, '\n', size - pos_ - 1);
    pos_ = next ? static_cast<std::size_t>(static_cast<const char*>(next) - base) + 1 : size;
  }
  folded_ = false;
}

bool ContentLineReader::Next(std::string_view* line, std::size_t* start) {
  std::string_view head;
  while (NextHead(&head, start)) {
    *line = Join(head);
    // A blank head followed by folds without content joins to an empty line, which is passed over.
    if (!line->empty()) return true;
  }
  return false;
}

bool SplitContentLine(std::string_view line, std::string_view* name, std::string_view* params,
                      std::string_view* value) {
  std::size_t i = 0;
  while (i < line.size() && line[i] != ';' && line[i] != ':') ++i;
  if (i == line.size()) return false;
  *name = line.substr(0, i);
  return SplitAfterName(line, i, params, value);
}

bool SplitAfterName(std::string_view line, std::size_t nameSize, std::string_view* params,
                    std::string_view* value) {
  std::size_t i = nameSize;
  if (i < line.size() && line[i] == ':') {
    *params = {};
    *value = line.substr(i + 1);
    return true;
  }
  // The first ':' ends the parameters unless a quote comes before it.
  const std::size_t colon = line.find(':', i);
  if (colon == std::string_view::npos) return false;
  // In ;CN="a:b":mailto:x the first colon lies inside quotes, so the slower scan runs and stops at
  // the colon after the closing quote. Without a quote before the first colon, that colon is the
  // separator.
  if (line.substr(i, colon - i).find('"') != std::string_view::npos) {
    bool quoted = false;
    for (; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '"')
        quoted = !quoted;
      else if (c == ':' && !quoted)
        break;
    }
    // A quote that is never closed hides all later colons, so the line has no separator.
    if (i == line.size()) return false;
  } else {
    i = colon;
  }
  *params = line.substr(nameSize, i - nameSize);
  *value = line.substr(i + 1);
  return true;
}

std::string_view FindParameter(std::string_view params, std::string_view key) {
  std::size_t i = 0;
  while (i < params.size()) {
    if (params[i] != ';') {
      ++i;
      continue;
    }
    const std::size_t keyStart = i + 1;
    std::size_t eq = keyStart;
    while (eq < params.size() && params[eq] != '=' && params[eq] != ';') ++eq;
    // A parameter without '=' has no value to return; the search goes on at the next ';'.
    if (eq == params.size() || params[eq] != '=') {
      i = eq;
      continue;
    }
    std::size_t valueStart = eq + 1;
    std::size_t valueEnd = valueStart;
    bool quoted = false;
    // A ';' inside quotes belongs to the value and does not end it.
    while (valueEnd < params.size() && (quoted || params[valueEnd] != ';')) {
      if (params[valueEnd] == '"') quoted = !quoted;
      ++valueEnd;
    }
    // The first parameter with this name wins. One with an empty value gives the same result as an
    // absent one.
    if (EqualsIgnoreCase(params.substr(keyStart, eq - keyStart), key)) {
      std::string_view v = params.substr(valueStart, valueEnd - valueStart);
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      return v;
    }
    i = valueEnd;
  }
  return {};
}

std::string UnescapeText(std::string_view value) {
  std::string text;
  text.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // Both characters of an escape are consumed together, so an escaped backslash followed by n
    // stays a backslash and an n. A lone backslash at the end is kept.
    if (c == '\\' && i + 1 < value.size()) {
      const char e = value[++i];
      text.push_back(e == 'n' || e == 'N' ? '\n' : e);
    } else {
      text.push_back(c);
    }
  }
  return text;
}

}  // namespace wendalore
