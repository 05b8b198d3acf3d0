/*
 * Compares the whole warning text that DatePatternSlips gives for a pattern, so that wording,
 * quoting and order are pinned for both kinds of slip: lookalikes that stay as typed and field
 * letters that become values inside a word.
 */
#include "calendar/date_pattern_slips.h"

#include <gtest/gtest.h>

#include <string>

namespace wendalore {
namespace {

TEST(DatePatternSlipsTest, LookalikesApartAndFieldsInsideWords) {
  // Shared endings of the two messages; when a pattern has both slips, as "DD Today" does, the
  // copied letters come first and "; " joins the parts.
  const std::string copies =
      " as they stand (the fields are d, M and y, and case counts: yyyy the year, MM the month, "
      "dd the day; there are no hours or minutes)";
  const std::string turns = " into fields (there is no quoting: leave the field letters out of words)";
  struct {
    std::u16string pattern;
    std::string slips;
  } cases[] = {
      {u"dddd, d MMMM yyyy", ""},
      {u"yyyy/MM/dd", ""},
      {u"ddMMyyyy", ""},
      {u"Summer", ""},  // "mm" inside a word is a word
      {u"Happy", "turns \"y\" inside \"Happy\"" + turns},  // it gives "Happ08"
      {u"YYYY-MM-DD", "copies \"YYYY\" and \"DD\"" + copies},
      {u"dd.MM.YYYY HH:mm", "copies \"YYYY\", \"HH\" and \"mm\"" + copies},
      {u"Today is dddd", "turns \"d\" and \"y\" inside \"Today\"" + turns},
      {u"Montag, d. MMMM", "turns \"M\" and \"g\" inside \"Montag\"" + turns},
      {u"DD Today", "copies \"DD\"" + copies + "; turns \"d\" and \"y\" inside \"Today\"" + turns},
      {u"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DatePatternSlips(c.pattern), c.slips) << std::string(c.pattern.begin(), c.pattern.end());
  }
}

}  // namespace
}  // namespace wendalore
