/*
 * Looks for letters in a date pattern that would surprise its writer and describes them in a
 * phrase. The pattern is split into stretches of ASCII letters, and each stretch into runs of one
 * repeated letter. Whether the stretch holds a letter of an ordinary word decides which kind of
 * slip its runs can be. Both kinds are gathered separately and joined at the end.
 */
#include "calendar/date_pattern_slips.h"

#include <vector>

#include "platform/explain.h"

namespace wendalore {
namespace {

bool IsField(char16_t c) { return c == u'd' || c == u'M' || c == u'y' || c == u'g'; }
bool IsLookalike(char16_t c) {
  return c == u'Y' || c == u'D' || c == u'm' || c == u'H' || c == u'h';
}
bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
// A letter of an ordinary word: neither a field nor a lookalike of one.
bool IsWordLetter(char16_t c) { return IsAsciiLetter(c) && !IsField(c) && !IsLookalike(c); }

// Three items read "a, b and c" and two read "a and b"; an empty list gives empty text.
std::string Listed(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

}  // namespace

std::string DatePatternSlips(std::u16string_view pattern) {
  std::vector<std::string> copied;
  std::vector<std::string> inWords;
  std::size_t i = 0;
  while (i < pattern.size()) {
    // The word around position i: the letters on both sides.
    if (!IsAsciiLetter(pattern[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < pattern.size() && IsAsciiLetter(pattern[end])) ++end;
    const std::u16string_view word = pattern.substr(i, end - i);
    bool hasWordLetter = false;
    // The whole word is judged before its runs, because one ordinary letter anywhere changes the
    // meaning of them all. "YYYYMMDD" has none, so YYYY and DD are reported as copied; "Today" has
    // T, o and a, so d and y are reported as fields.
    for (const char16_t c : word) hasWordLetter = hasWordLetter || IsWordLetter(c);
    std::vector<std::string> fields;
    for (std::size_t run = 0; run < word.size();) {
      std::size_t runEnd = run;
      while (runEnd < word.size() && word[runEnd] == word[run]) ++runEnd;
      const std::u16string_view letters = word.substr(run, runEnd - run);
      // Lookalikes inside a word are passed over: "Day" reports y but not D.
      if (hasWordLetter && IsField(letters[0])) {
        fields.push_back(Quoted(letters));
      } else if (!hasWordLetter && IsLookalike(letters[0])) {
        copied.push_back(Quoted(letters));
      }
      run = runEnd;
    }
    if (!fields.empty()) inWords.push_back(Listed(fields) + " inside " + Quoted(word));
    i = end;
  }
  std::string slips;
  if (!copied.empty()) {
    slips = "copies " + Listed(copied) +
            " as they stand (the fields are d, M and y, and case counts: yyyy the year, MM the "
            "month, dd the day; there are no hours or minutes)";
  }
  if (!inWords.empty()) {
    if (!slips.empty()) slips += "; ";
    slips += "turns " + Listed(inWords) +
             " into fields (there is no quoting: leave the field letters out of words)";
  }
  return slips;
}

}  // namespace wendalore
