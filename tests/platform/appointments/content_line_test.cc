// Content lines split into name, parameters and value, quoted parameter values holding ':'.
#include "platform/appointments/content_line.h"

#include <gtest/gtest.h>

#include <string>

namespace wendalore {
namespace {

// Parameters keep their leading ';' and their quotes, and a value keeps its own colons:
// X;A="a";B=c:v:w gives the value v:w. A quote left open hides the colon after it, so that line
// does not split at all.
TEST(ContentLineTest, SplitsAtTheFirstColonOutsideQuotes) {
  struct {
    std::string line;
    bool split;
    std::string name, params, value;
  } cases[] = {
      {"DTSTART:20240101T100000", true, "DTSTART", "", "20240101T100000"},
      {"DTSTART;TZID=Europe/Berlin:20240101T100000", true, "DTSTART", ";TZID=Europe/Berlin",
       "20240101T100000"},
      {"X;A=\"a:b\":v", true, "X", ";A=\"a:b\"", "v"},
      {"X;A=\"a\";B=c:v:w", true, "X", ";A=\"a\";B=c", "v:w"},
      {"X;A=\"a:b:c\";B=\"d\":v", true, "X", ";A=\"a:b:c\";B=\"d\"", "v"},
      {"X:", true, "X", "", ""},
      {":v", true, "", "", "v"},
      {"X;A=\"open:v", false, "", "", ""},
      {"X;A=1", false, "", "", ""},
      {"NOVALUE", false, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string_view name, params, value;
    ASSERT_EQ(SplitContentLine(c.line, &name, &params, &value), c.split);
    if (!c.split) continue;
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(params, c.params);
    EXPECT_EQ(value, c.value);
    std::string_view afterParams, afterValue;
    // Given only the name's length, 7 for DTSTART, SplitAfterName must find the same parameters
    // and value as the full split. A length of 0, as in :v, is allowed too.
    ASSERT_TRUE(SplitAfterName(c.line, c.name.size(), &afterParams, &afterValue));
    EXPECT_EQ(afterParams, c.params);
    EXPECT_EQ(afterValue, c.value);
  }
}

}  // namespace
}  // namespace wendalore
