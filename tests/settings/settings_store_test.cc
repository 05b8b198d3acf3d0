/*
 * Checks how the text of a settings file becomes rows and how lookups read those rows back. Load
 * writes the given bytes to a scratch file, replaces the fixture's store and parses the file; the
 * tests then inspect the rows with Count, Row and Find, and the values with GetInt, GetString and
 * GetStringW. Header lines make no row, but comments, blank lines and raw text do, so the expected
 * indices count those too. A reference returned by Load is good only until the next Load, which
 * destroys the store behind it.
 */
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings_store_fixture.h"

namespace wendalore {
namespace {

using settings_test::CrLf;
using settings_test::Text;
using settings_test::Visible;
using SettingsStoreLoadTest = settings_test::SettingsFileTest;

// The first '=' splits a line, so "Sun = Mo = x" has the value "Mo = x". Spaces around keys and
// values are trimmed but tabs stay, and inner spaces survive: "k=  v  w  " gives "v  w". A line
// starting with a digit, a tab, a semicolon or a non-ASCII byte is kept whole as a value, even if
// it holds '='.
TEST_F(SettingsStoreLoadTest, ClassifiesLinesInsideASection) {
  const struct {
    std::string line;
    const char* key;    // null: no key
    const char* value;  // null: no value
    // True even for " =x", whose key is empty and stored as null, so a null key alone does not
    // mark a raw row.
    bool keyLine;
    bool endsParsing;
  } cases[] = {
      {"Color = RGB(0, 0, 0)", "Color", "RGB(0, 0, 0)", true, false},
      {"Sun=", "Sun", nullptr, true, false},
      {"; note", nullptr, "; note", false, false},
      {"", nullptr, nullptr, false, false},
      {"Sun = Mo = x", "Sun", "Mo = x", true, false},
      {"Color", nullptr, nullptr, false, true},
      {"1st=x", nullptr, "1st=x", false, false},
      {"  Sun=Su", "Sun", "Su", true, false},
      {"\tSun=Su", nullptr, "\tSun=Su", false, false},
      {" =x", nullptr, "x", true, false},
      {"   ", nullptr, nullptr, false, true},
      {"Key\t=\tv", "Key\t", "\tv", true, false},
      {"k=  v  w  ", "k", "v  w", true, false},
      {"\xC3\xA9t\xC3\xA9=x", nullptr, "\xC3\xA9t\xC3\xA9=x", false, false},
      {"x=\xE6\x97\xA5", "x", "\xE6\x97\xA5", true, false},
  };
  for (const auto& c : cases) {
    // The case line sits between a header and a known key, so finding After tells whether parsing
    // went on past it.
    SettingsStore& s = Load(CrLf({"[Text]", c.line, "After=1"}));
    const std::string name = Visible(c.line);
    if (c.endsParsing) {
      // Zero rows also shows that the line which ended parsing was not stored itself.
      EXPECT_EQ(s.Count(), 0) << name;
      EXPECT_EQ(s.Find("Text", "After"), -1) << name;
      continue;
    }
    ASSERT_EQ(s.Count(), 2) << name;
    const SettingsEntry& row = s.Row(0);
    EXPECT_STREQ(row.section.get(), "Text") << name;
    EXPECT_EQ(Text(row.key.get()), Text(c.key)) << name;
    EXPECT_EQ(Text(row.value.get()), Text(c.value)) << name;
    EXPECT_EQ(row.keyLine, c.keyLine) << name;
    EXPECT_EQ(s.Find("Text", "After"), 1) << name;
    if (c.key != nullptr) {
      EXPECT_EQ(s.Find("Text", c.key), 0) << name;
    }
  }
}

// The name runs to the first closing bracket, or to the end of the line if there is none, with
// spaces and case kept: "[Short Name]x]" gives "Short Name".
TEST_F(SettingsStoreLoadTest, NamesSectionsByTheTextInsideTheBrackets) {
  const struct {
    std::string header;
    const char* section;   // the name stored
    const char* notFound;  // a name that does not serve the key
  } cases[] = {
      {"[ShortName]", "ShortName", "shortname"}, {"[ShortName", "ShortName", "ShortNam"},
      {"[Short]Name", "Short", "ShortName"},     {"[ ShortName ]", " ShortName ", "ShortName"},
      {"[shortname]", "shortname", "ShortName"}, {"[Short Name]x]", "Short Name", "Short Name]x"},
      {"[\u65E5]", "\u65E5", "ShortName"},
  };
  for (const auto& c : cases) {
    SettingsStore& s = Load(CrLf({c.header, "Sun=Su"}));
    ASSERT_EQ(s.Count(), 1) << c.header;
    EXPECT_STREQ(s.Row(0).section.get(), c.section) << c.header;
    EXPECT_EQ(s.Find(c.section, "Sun"), 0) << c.header;
    EXPECT_EQ(s.Find(c.notFound, "Sun"), -1) << c.header;
  }
}

// An empty header closes section A without opening another, so x=1 and Word become raw rows 1 and
// 2 until [B] starts key lines again at row 3.
TEST_F(SettingsStoreLoadTest, LinesAfterAnEmptyHeaderAreRawRows) {
  SettingsStore& s = Load(CrLf({"[A]", "k=v", "[]", "x=1", "Word", "[B]", "y=2"}));
  ASSERT_EQ(s.Count(), 4);
  EXPECT_FALSE(s.Row(1).keyLine);
  EXPECT_STREQ(s.Row(1).value.get(), "x=1");
  EXPECT_STREQ(s.Row(2).value.get(), "Word") << "a word alone ends nothing outside a section";
  EXPECT_EQ(s.Find("A", "x"), -1);
  EXPECT_EQ(s.GetInt("B", "y", 0), 2);
}

// The blank line takes row 3 with a null value, which puts k at index 4.
TEST_F(SettingsStoreLoadTest, LinesBeforeTheFirstHeaderAreRawAndDoNotEndParsing) {
  SettingsStore& s = Load(CrLf({"Sun=Su", "Word", "; c", "", "[A]", "k=v"}));
  ASSERT_EQ(s.Count(), 5);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.Row(i).section, nullptr) << i;
    EXPECT_EQ(s.Row(i).key, nullptr) << i;
  }
  EXPECT_STREQ(s.Row(0).value.get(), "Sun=Su");
  EXPECT_EQ(s.Row(3).value, nullptr);
  EXPECT_EQ(s.Find("A", "k"), 4);
}

TEST_F(SettingsStoreLoadTest, FilesWithoutSectionsServeOnlyFallbacks) {
  for (const std::string& bytes :
       {CrLf({"Sun=Su", "Color=RGB(1, 2, 3)"}), std::string(), CrLf({"; only a comment"})}) {
    SettingsStore& s = Load(bytes);
    char16_t dst[16];
    // A fallback's result leaves out the terminator, so "Su" gives 2.
    EXPECT_EQ(s.GetStringW("ShortName", "Sun", dst, 16, u"Su"), 2) << Visible(bytes);
    EXPECT_EQ(std::u16string(dst), u"Su") << Visible(bytes);
    EXPECT_EQ(s.Find("Text", "Color"), -1) << Visible(bytes);
  }
}

// A bare word ends the whole parse, not just its section: z in [B] is lost along with y.
TEST_F(SettingsStoreLoadTest, AnEarlyEndKeepsTheRowsBeforeIt) {
  SettingsStore& s = Load(CrLf({"[A]", "x=1", "Word", "y=2", "[B]", "z=3"}));
  EXPECT_EQ(s.Count(), 1);
  EXPECT_EQ(s.GetInt("A", "x", -1), 1);
  EXPECT_EQ(s.GetInt("A", "y", -1), -1);
  EXPECT_EQ(s.GetInt("B", "z", -1), -1);
}

TEST_F(SettingsStoreLoadTest, FindsTheFirstOfDuplicateKeys) {
  SettingsStore& s = Load(CrLf({"[A]", "k=1", "k=2", "[B]", "k=9", "[A]", "k=3", "j=4"}));
  EXPECT_EQ(s.Find("A", "k"), 0);
  EXPECT_EQ(s.GetInt("A", "j", 0), 4) << "a second header of a name still serves its keys";
  EXPECT_EQ(s.Find("B", "k"), 2);
  // These compare pointers, not text: rows under one header share a single name string, while a
  // repeated header makes its own.
  EXPECT_EQ(s.Row(0).section.get(), s.Row(1).section.get()) << "one block, one string";
  EXPECT_NE(s.Row(0).section.get(), s.Row(3).section.get()) << "two headers, two strings";
  EXPECT_STREQ(s.Row(3).section.get(), "A");
}

// Keys are numbered from 0, so k255 is the 256th row and the last one kept; later lines are
// dropped and LoadSettings still returns S_OK.
TEST_F(SettingsStoreLoadTest, KeepsAtMostTheCapacityOfRows) {
  std::string bytes = "[A]\r\n";
  for (int i = 0; i < 300; ++i) {
    const std::string n = std::to_string(i);
    bytes.append("k").append(n).append("=").append(n).append("\r\n");
  }
  SettingsStore& s = Load(bytes);
  EXPECT_EQ(s.Count(), SettingsCapacity);
  EXPECT_EQ(s.GetInt("A", "k255", -1), 255);
  EXPECT_EQ(s.GetInt("A", "k256", -1), -1);
  EXPECT_EQ(s.GetInt("A", "k299", -1), -1);
}

TEST_F(SettingsStoreLoadTest, ReadsFilesWithEveryLineEnd) {
  // Every line end would otherwise eat the first byte of the next line.
  for (const char* end : {"\r\n", "\n", "\r"}) {
    const std::string e = end;
    SettingsStore& s = Load("[Text]" + e + "Color=RGB(1, 2, 3)" + e + "Sun=Su" + e + e +
                            "[ShortName]" + e + "Mon=Mo" + e);
    char16_t dst[64];
    // A stored value's result counts the terminator: 12 characters give 13.
    EXPECT_EQ(s.GetStringW("Text", "Color", dst, 64, u"none"), 13) << Visible(e);
    EXPECT_EQ(std::u16string(dst), u"RGB(1, 2, 3)") << Visible(e);
    EXPECT_EQ(s.Find("Text", "Sun"), 1) << Visible(e);
    // The blank line is row 2, so Mon is row 3; a CR LF pair read as two line ends would shift
    // these indices.
    EXPECT_EQ(s.Find("ShortName", "Mon"), 3) << Visible(e);
    EXPECT_EQ(s.Count(), 4) << Visible(e);
  }
}

// "Big=" and 251 value characters make a line of 255 before its line end.
TEST_F(SettingsStoreLoadTest, ALineOfExactlyTheLimitIsFollowedByNoPhantomLine) {
  // A phantom empty line would eat the "S" of the next line and end parsing at "un=Su".
  const std::string value(251, 'v');
  SettingsStore& s = Load(CrLf({"[Text]", "Big=" + value, "Sun=Su"}));
  EXPECT_EQ(s.Count(), 2);
  char dst[300];
  EXPECT_EQ(s.GetString("Text", "Big", dst, sizeof dst, nullptr), 251);
  // Su is no number and reads as 0; the fallback -1 would mean that the key was not found.
  EXPECT_EQ(s.GetInt("Text", "Sun", -1), 0);
  EXPECT_EQ(s.Find("Text", "Sun"), 1);
}

TEST_F(SettingsStoreLoadTest, SkipsAByteOrderMarkBeforeTheFirstHeader) {
  SettingsStore& s = Load("\xEF\xBB\xBF" + CrLf({"[Text]", "Color=RGB(1, 2, 3)"}));
  EXPECT_EQ(s.Count(), 1);
  EXPECT_EQ(s.Find("Text", "Color"), 0);
}

TEST_F(SettingsStoreLoadTest, ReportsAFileThatCannotBeOpened) {
  // The cases keep bare pointers into these two strings, so both must outlive the loop.
  const std::u16string missing = folder.WidePath("missing.ini");
  const std::u16string directory = folder.WidePath("");
  const struct {
    const char* name;
    const char16_t* path;
  } cases[] = {{"no path", nullptr},
               {"empty path", u""},
               {"missing", missing.c_str()},
               {"folder", directory.c_str()}};
  for (const auto& c : cases) {
    // Built directly, because the fixture's Load expects LoadSettings to return S_OK.
    SettingsStore s(c.path, *files);
    EXPECT_EQ(s.LoadSettings(), E_FAIL) << c.name;
    EXPECT_EQ(s.Count(), 0) << c.name;
    char16_t dst[8];
    EXPECT_EQ(s.GetStringW("Text", "Color", dst, 8, u"fb"), 2) << c.name;
  }
}

// A value that fits returns its length with the terminator, so the emoji case needs 5: two
// letters, a surrogate pair and the end. A value cut short returns 0 and never keeps half a pair:
// size 4 leaves "ab". A cut fallback still returns its copied length, 2 for "fa". An empty value
// is found, so it gives an empty text and not the fallback.
TEST_F(SettingsStoreLoadTest, GetStringWConvertsValuesAndFallsBack) {
  SettingsStore& s =
      Load(CrLf({"[Text]", "Color=RGB(1, 2, 3)", "Empty=", "Name=\xE6\x97\xA5\xE6\x9C\xAC",
                 "Emoji=ab\xF0\x9F\x98\x80", "Bad=a\xFF"}));
  const struct {
    const char* section;
    const char* key;
    int size;
    const char16_t* fallback;
    std::u16string text;
    int result;
  } cases[] = {
      {"Text", "Color", 64, u"fb", u"RGB(1, 2, 3)", 13},
      {"Text", "Empty", 8, u"fb", u"", 0},
      {"Text", "Missing", 8, u"fb", u"fb", 2},
      {"Text", "Missing", 8, nullptr, u"", 0},
      {"Text", "Missing", 8, u"", u"", 0},
      {"", "Color", 8, u"fb", u"fb", 2},
      {"Text", "", 8, u"fb", u"fb", 2},
      {nullptr, "Color", 8, u"fb", u"fb", 2},
      {"Text", nullptr, 8, u"fb", u"fb", 2},
      {"text", "Color", 8, u"fb", u"fb", 2},
      {"Text", "color", 8, u"fb", u"fb", 2},
      {"Text", "Name", 8, u"fb", u"\u65E5\u672C", 3},
      {"Text", "Name", 3, u"fb", u"\u65E5\u672C", 3},
      {"Text", "Name", 2, u"fb", u"\u65E5", 0},
      {"Text", "Emoji", 5, u"fb", u"ab\U0001F600", 5},
      {"Text", "Emoji", 4, u"fb", u"ab", 0},
      {"Text", "Color", 1, u"fb", u"", 0},
      {"Text", "Bad", 8, u"fb", u"a\uFFFD", 3},
      {"Text", "Missing", 3, u"fallback", u"fa", 2},
  };
  for (const auto& c : cases) {
    const std::string name = Text(c.section) + "/" + Text(c.key) + "/" + std::to_string(c.size);
    char16_t dst[80];
    // The fill holds no terminator, so the text comparison below depends on GetStringW writing
    // one.
    std::fill(std::begin(dst), std::end(dst), u'#');
    EXPECT_EQ(s.GetStringW(c.section, c.key, dst, c.size, c.fallback), c.result) << name;
    EXPECT_EQ(std::u16string(dst), c.text) << name;
    // Only cells from the given size on must keep the fill; what lies between the terminator and
    // the size is left open.
    for (int i = c.size; i < 80; ++i) ASSERT_EQ(dst[i], u'#') << name << " wrote past the buffer";
  }
}

}  // namespace
}  // namespace wendalore
