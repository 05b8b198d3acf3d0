#include "platform/explain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_explain.h"

namespace wendalore {
namespace {

using testing::RecordingExplain;

constexpr std::u16string_view kElements[] = {u"CalendarHeader", u"Calendar", u"Date"};
constexpr std::u16string_view kAttributes[] = {u"format", u"color", u"file", u"x", u"y"};

TEST(ExplainTest, NearestNamesForSlipsOfTheKeyboard) {
  struct {
    std::u16string_view name;
    std::span<const std::u16string_view> known;
    std::u16string_view nearest;  // empty: none is near
  } cases[] = {
      {u"Calender", kElements, u"Calendar"},              // a letter changed
      {u"calendarheader", kElements, u"CalendarHeader"},  // case only
      {u"Dat", kElements, u"Date"},                       // a letter dropped
      {u"fromat", kAttributes, u"format"},                // two letters swapped
      {u"colour", kAttributes, u"color"},                 // a letter added
      {u"fille", kAttributes, u"file"},
      {u"Clock", kElements, u""},  // nothing near
      {u"z", kAttributes, u""},    // one letter is never a slip of another
      {u"background", kAttributes, u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NearestName(c.name, c.known), c.nearest) << std::string(c.name.begin(), c.name.end());
  }
}

TEST(ExplainTest, DidYouMeanShowsTheNameAndWhetherOnlyCaseDiffers) {
  EXPECT_EQ(DidYouMean(u"fromat", kAttributes, "\"", "\""), " (did you mean \"format\"?)");
  EXPECT_EQ(DidYouMean(u"Format", kAttributes, "\"", "\""),
            " (did you mean \"format\"? case matters)");
  EXPECT_EQ(DidYouMean(u"Calender", kElements, "<", ">"), " (did you mean <Calendar>?)");
  EXPECT_EQ(DidYouMean(u"Clock", kElements, "<", ">"), "");
}

TEST(ExplainTest, QuotedTextsStayShort) {
  EXPECT_EQ(Quoted(u"Work"), "\"Work\"");
  EXPECT_EQ(Quoted(std::string_view("\xE6\x9C\x88")), "\"\xE6\x9C\x88\"");
  const std::string cut = Quoted(std::u16string(200, u'a'));
  EXPECT_EQ(cut, "\"" + std::string(80, 'a') + "...\"");
  // A surrogate pair counts as one character and is never split.
  std::u16string pairs;
  for (int i = 0; i < 81; ++i) pairs += u"\U0001F600";
  const std::string quoted = Quoted(pairs);
  EXPECT_EQ(quoted.size(), 1 + 80 * 4 + 3 + 1);
}

TEST(ExplainTest, OneDecisionIsOneLine) {
  EXPECT_EQ(ExplainLine("layout /a.xml"), "wendalore: layout /a.xml\n");
  EXPECT_EQ(ExplainLine("a\nb\tc\rd\x7F"), "wendalore: a\\nb\\tc\\x0dd\\x7f\n");
  EXPECT_EQ(ExplainLine("\xE6\x9C\x88"), "wendalore: \xE6\x9C\x88\n");
}

// Nothing a line holds can steer the terminal, turn the text round or hide: every control,
// format and invalid character is shown, and each escape reads back one way only.
TEST(ExplainTest, EscapesEveryCharacterATerminalWouldActOnOrHide) {
  const struct {
    std::string_view text;
    std::string_view shown;
  } cases[] = {
      {"C:\\x41", "C:\\\\x41"},                                          // a backslash is doubled
      {"\x1B[2J", "\\x1b[2J"},                                           // ESC
      {"\xC2\x9B[2J", "\\u009b[2J"},                                     // CSI, U+009B
      {"a\xC2\x85z", "a\\u0085z"},                                       // NEL, U+0085
      {"\x9B[2J", "\\x9b[2J"},                                           // a raw byte: no UTF-8
      {"Europe/\xFF\xFE", "Europe/\\xff\\xfe"},                          // more of them
      {"\xE2\x80\xAEgnp.exe", "\\u202egnp.exe"},                         // right-to-left override
      {"\xE2\x81\xA6x\xE2\x81\xA9", "\\u2066x\\u2069"},                  // isolates
      {"zero\xE2\x80\x8Bwidth", "zero\\u200bwidth"},                     // zero width space
      {"\xEF\xBB\xBFtop", "\\ufefftop"},                                 // byte order mark
      {"line\xE2\x80\xA8sep", "line\\u2028sep"},                         // line separator
      {"\xF3\xA0\x80\x81tag", "\\U000e0001tag"},                         // language tag
      {"\xEF\xBF\xBF", "\\uffff"},                                       // a noncharacter
      {"\xC0\xAF", "\\xc0\\xaf"},                                        // overlong "/"
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},                               // a surrogate
      {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},                      // beyond U+10FFFF
      {"cut\xE6\x9C", "cut\\xe6\\x9c"},                                  // a character cut short
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},  // shown as is
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExplainLine(c.text), "wendalore: " + std::string(c.shown) + "\n") << c.shown;
    EXPECT_EQ(Escaped(c.text), c.shown);
  }
}

TEST(ExplainTest, PrefixedLinesGoToTheTargetOnlyWhenItListens) {
  RecordingExplain heard;
  PrefixedExplain element(heard, "line 3: <Date>: ");
  EXPECT_TRUE(element.Listening());
  element.Say("clipped");
  EXPECT_EQ(heard.lines, (std::vector<std::string>{"line 3: <Date>: clipped"}));

  SilentExplain silent;
  PrefixedExplain quiet(silent, "x: ");
  EXPECT_FALSE(quiet.Listening());
  quiet.Say("nothing");
}

}  // namespace
}  // namespace wendalore
