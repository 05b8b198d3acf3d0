/*
 * Checks the text clause that filters appointments by category, from both ends. CategoryClause
 * writes it into at most 63 UTF-16 units, ReadCategoryClause reads it back strictly, and RuleQuery
 * makes a query only for a category whose clause fits uncut. The 63-unit limit links the tests: a
 * clause that loses its final space no longer reads, and so the search is not made.
 */
#include "render/rule_query.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace wendalore {
namespace {

TEST(RuleQueryTest, CategoryClause) {
  // A missing category or lower-case all means no filter; All is an ordinary name. The opening up
  // to the first quote takes 20 units, leaving 43 for the name, so 60 letters are cut to 43. With
  // 42 letters and a pair, 62 + 2 would pass 63, so the pair is dropped whole.
  struct {
    OwnedString category;
    std::u16string expected;
  } cases[] = {
      {std::nullopt, u""},
      {u"all", u""},
      {u"All", u"AND [Categories] = \"All\" "},
      {u"Work", u"AND [Categories] = \"Work\" "},
      {u"say \"hi\"", u"AND [Categories] = \"say \"\"hi\"\"\" "},
      // Cut at 63 units like the fixed buffer, never inside a surrogate pair.
      {std::u16string(60, u'x'), u"AND [Categories] = \"" + std::u16string(43, u'x')},
      {std::u16string(42, u'x') + u"\U0001F600",
       u"AND [Categories] = \"" + std::u16string(42, u'x')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CategoryClause(c.category), c.expected);
    EXPECT_LE(CategoryClause(c.category).size(), 63u);
  }
}

TEST(RuleQueryTest, ReadsTheCategoryWithDoubledQuotesUndone) {
  // Inside the quotes a doubled quote stands for one, so four quotes in a row are a category of a
  // single quote, and text that looks like another condition is just part of the name.
  const struct {
    const char* clause;
    const char16_t* category;
  } cases[] = {
      {"AND [Categories] = \"Work\" ", u"Work"},
      {"AND [Categories] = \"All\" ", u"All"},
      {"AND [Categories] = \"\" ", u""},
      {"AND [Categories] = \"Say \"\"hi\"\"\" ", u"Say \"hi\""},
      {"AND [Categories] = \"\"\"\" ", u"\""},
      {"AND [Categories] = \"a AND [Start] b\" ", u"a AND [Start] b"},
      {"AND [Categories] = \"\xE4\xBB\x95\xE4\xBA\x8B, Caf\xC3\xA9\" ", u"仕事, Café"},
  };
  for (const auto& c : cases) {
    std::optional<std::u16string> category;
    ASSERT_TRUE(ReadCategoryClause(Utf8ToUtf16(c.clause), &category)) << c.clause;
    EXPECT_EQ(category, c.category) << c.clause;
  }
  // An empty clause is valid and means no category, so it must clear what the caller had in the
  // variable.
  std::optional<std::u16string> category = u"left over";
  EXPECT_TRUE(ReadCategoryClause(u"", &category));
  EXPECT_FALSE(category);
}

TEST(RuleQueryTest, RejectsAnyOtherClause) {
  // The match is exact to the last space: no case folding, no trimming and nothing after the
  // closing quote.
  const char* cases[] = {
      "AND [Categories] = \"Work\"",  // no final space
      "AND [Categories] = \"Work\"  ", "AND [Categories] = \"Wo",
      "AND [Categories] = \"a\"b\" ",  "AND [Categories] = \"a\" x",
      "AND [Categories] = Work ",      "OR [Categories] = \"W\" ",
      "and [Categories] = \"W\" ",     " ",
  };
  for (const char* c : cases) {
    std::optional<std::u16string> category;
    EXPECT_FALSE(ReadCategoryClause(Utf8ToUtf16(c), &category)) << c;
  }
}

TEST(RuleQueryTest, ACategoryFitsTheClauseUpTo41Characters) {
  const AppointmentQuery window = DaysQuery(2008, 2, 1, 29, false);
  // 20 units of opening, 41 of name, the closing quote and the final space make exactly 63. A name
  // that takes 42 pushes the space out. Twenty quotes and an x take 41; twenty-one quotes, or 40
  // letters and a quote, take 42.
  struct {
    OwnedString category;
    bool searches;
    OwnedString searched;
  } cases[] = {
      {std::nullopt, true, std::nullopt},
      {u"all", true, std::nullopt},
      {u"All", true, u"All"},
      {std::u16string(41, u'x'), true, std::u16string(41, u'x')},
      {std::u16string(42, u'x'), false, std::nullopt},
      // Each quote takes two characters of the clause.
      {std::u16string(20, u'"') + u"x", true, std::u16string(20, u'"') + u"x"},
      {std::u16string(21, u'"'), false, std::nullopt},
      // A clause cut between the two quotes of a pair ends in one quote, not in a space.
      {std::u16string(40, u'x') + u"\"", false, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string name = c.category ? Utf16ToUtf8(*c.category) : "(none)";
    AppointmentQuery query;
    ASSERT_EQ(RuleQuery(window, c.category, u"meet", &query), c.searches) << name;
    if (!c.searches) continue;
    EXPECT_EQ(query.category, c.searched) << name;
    EXPECT_EQ(query.subject, u"meet") << name;
    // The days come from the window unchanged.
    EXPECT_EQ(query.from, window.from) << name;
    EXPECT_EQ(query.until, window.until) << name;
    EXPECT_FALSE(query.covering) << name;
  }
}

}  // namespace
}  // namespace wendalore
