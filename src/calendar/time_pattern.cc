/*
 * Expands a time pattern by taking each run of one repeated character as a unit. The character
 * picks the field and the run's length picks its short or two-letter form.
 */
#include "calendar/time_pattern.h"

#include <cstddef>

#include "platform/text.h"

namespace wendalore {
namespace {

void AppendNumber(std::u16string& out, int value, bool twoDigits) {
  // Only the last two digits are written, so values must lie in 0-99: 9 gives "9" or "09".
  if (twoDigits || value >= 10) out += static_cast<char16_t>(u'0' + value / 10 % 10);
  out += static_cast<char16_t>(u'0' + value % 10);
}

}  // namespace

std::u16string FormatTimePattern(std::u16string_view pattern, int hour, int minute,
                                 std::u16string_view am, std::u16string_view pm) {
  std::u16string out;
  for (std::size_t at = 0; at < pattern.size();) {
    const char16_t c = pattern[at];
    std::size_t run = 1;
    while (at + run < pattern.size() && pattern[at + run] == c) ++run;
    const bool two = run >= 2;
    switch (c) {
      case u'H':
        AppendNumber(out, hour, two);
        break;
      case u'h':
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        AppendNumber(out, hour % 12 == 0 ? 12 : hour % 12, two);
        break;
      case u'm':
        AppendNumber(out, minute, two);
        break;
      case u't': {
        const std::u16string_view text = hour < 12 ? am : pm;
        // The first character whole: a surrogate pair's halves are never parted.
        char32_t first = 0;
        out += two ? text : text.substr(0, DecodeUtf16(text, &first));
        break;
      }
      default:
        out.append(run, c);
        break;
    }
    // The whole run is consumed at once, so "HHH" at 9 o'clock gives "09", not "099".
    at += run;
  }
  return out;
}

}  // namespace wendalore
