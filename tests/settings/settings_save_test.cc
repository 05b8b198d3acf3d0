/*
 * Takes the settings store from loading through edits to saving and compares the saved file byte
 * for byte. Load puts the bytes in a file and returns a store read from it; a test then calls the
 * setters and SaveSettings, and Reload reads the result again. Describe turns the rows into text,
 * so that the store before saving and after reloading can be compared. Two rules run through the
 * tests: saved rows load back the same unless they are too long for a line, and a store that took
 * in only part of its file refuses to save over it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "settings/settings_store.h"
#include "settings/settings_store_fixture.h"
#include "support/fake_files.h"

namespace wendalore {
namespace {

using settings_test::CrLf;
using settings_test::NumberedKeys;
using settings_test::Text;
using settings_test::Visible;
using testing::FakeFileSystem;
using SettingsStoreEditTest = settings_test::SettingsFileTest;
using SettingsStoreSaveTest = settings_test::SettingsFileTest;

// The rows of a store as text, with each row's block numbered by its section string's identity.
std::vector<std::string> Describe(const SettingsStore& s) {
  // Section pointers are compared, not names, so two blocks with one name get different numbers.
  // Rows without a section get 0. From kNames the row Sun = Su becomes 1|ShortName|Sun|Su|key.
  std::vector<std::string> rows;
  const char* section = nullptr;
  int block = 0;
  for (int i = 0; i < s.Count(); ++i) {
    const SettingsEntry& row = s.Row(i);
    if (row.section && row.section.get() != section) {
      section = row.section.get();
      ++block;
    }
    rows.push_back(std::to_string(row.section ? block : 0) + "|" + Text(row.section.get()) + "|" +
                   Text(row.key.get()) + "|" + Text(row.value.get()) + "|" +
                   (row.keyLine ? "key" : "raw"));
  }
  return rows;
}

// Saving writes keys in plain form, so Sun = Su comes back as Sun=Su in the expected files even
// when nothing was edited.
const std::string kNames = CrLf({
    "; names",
    "[ShortName]",
    "Sun = Su",
    "Mon=Mo",
    "",
    "; colours below",
    "[Text]",
    "Color=RGB(0, 0, 0)",
});

TEST_F(SettingsStoreEditTest, GetIntReadsLeadingDigits) {
  SettingsStore& s = Load(CrLf({"[N]", "a=12abc", "b=abc", "c=-5", "d=  +7", "e=\t42",
                                "f=", "g=2147483647", "h=2147483648", "i=-2147483648",
                                "j=-99999999999", "k=- 5", "l=007", "m=99999999999999999999999"}));
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  // Leading blanks and a sign are accepted, then digits up to the first other character: 12abc
  // gives 12, while "- 5" gives 0 as a blank follows the sign. Values out of range are held at the
  // 32-bit limits. A key that is there but has no number gives 0; the fallback of 77 is for one
  // that is not found.
  const struct {
    const char* key;
    std::int32_t expected;
  } cases[] = {{"a", 12}, {"b", 0},    {"c", -5},   {"d", 7},       {"e", 42},
               {"f", 0},  {"g", kMax}, {"h", kMax}, {"i", kMin},    {"j", kMin},
               {"k", 0},  {"l", 7},    {"m", kMax}, {"missing", 77}};
  for (const auto& c : cases) EXPECT_EQ(s.GetInt("N", c.key, 77), c.expected) << c.key;
  // Section names are matched by case, and an empty one finds nothing.
  EXPECT_EQ(s.GetInt("n", "a", 77), 77);
  EXPECT_EQ(s.GetInt("", "a", 77), 77);
}

TEST_F(SettingsStoreEditTest, GetStringCopiesWithinTheBuffer) {
  SettingsStore& s =
      Load(CrLf({"[Text]", "Color=RGB(1, 2, 3)", "Empty=", "Name=\xE6\x97\xA5\xE6\x9C\xAC"}));
  // At most size - 1 bytes and a terminator are written, and the count of bytes copied is
  // returned. The 12-byte colour fits in 13 but gives 11 in 12. The name is two three-byte
  // characters: size 6 leaves 5 bytes, room for one, and size 3 leaves 2, room for none. A key
  // with an empty value gives the empty text, not the fallback; a null fallback counts as empty.
  const struct {
    const char* key;
    int size;
    const char* fallback;
    std::string text;
    int result;
  } cases[] = {
      {"Color", 64, "fb", "RGB(1, 2, 3)", 12},
      {"Color", 13, "fb", "RGB(1, 2, 3)", 12},
      {"Color", 12, "fb", "RGB(1, 2, 3", 11},
      {"Color", 4, "fb", "RGB", 3},
      {"Color", 1, "fb", "", 0},
      {"Empty", 8, "fb", "", 0},
      {"Missing", 8, "fb", "fb", 2},
      {"Missing", 8, nullptr, "", 0},
      {"Missing", 3, "fallback", "fa", 2},
      {"Name", 7, "fb", "\xE6\x97\xA5\xE6\x9C\xAC", 6},
      {"Name", 6, "fb", "\xE6\x97\xA5", 3},
      {"Name", 3, "fb", "", 0},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.key) + "/" + std::to_string(c.size);
    char dst[80];
    std::fill(std::begin(dst), std::end(dst), '#');
    EXPECT_EQ(s.GetString("Text", c.key, dst, c.size, c.fallback), c.result) << name;
    EXPECT_EQ(std::string(dst), c.text) << name;
    // The bytes from size on must still hold the marker.
    for (int i = c.size; i < 80; ++i) ASSERT_EQ(dst[i], '#') << name << " wrote past the buffer";
  }
}

TEST_F(SettingsStoreEditTest, SettersPlaceKeysInTheirSectionsAndSaveThem) {
  // Each edit starts from a fresh kNames, and the saved text is compared whole, so a misplaced row
  // or a second header would show.
  const struct {
    const char* name;
    std::function<void(SettingsStore&)> edit;
    std::string saved;
  } cases[] = {
      {"nothing changed", [](SettingsStore&) {},
       CrLf({"; names", "[ShortName]", "Sun=Su", "Mon=Mo", "", "; colours below", "[Text]",
             "Color=RGB(0, 0, 0)"})},
      {"existing key replaced in place",
       [](SettingsStore& s) { s.SetString("ShortName", "Sun", "So"); },
       CrLf({"; names", "[ShortName]", "Sun=So", "Mon=Mo", "", "; colours below", "[Text]",
             "Color=RGB(0, 0, 0)"})},
      {"new key behind the last key, before the blank line and comment",
       [](SettingsStore& s) { s.SetString("ShortName", "Tue", "Tu"); },
       CrLf({"; names", "[ShortName]", "Sun=Su", "Mon=Mo", "Tue=Tu", "", "; colours below",
             "[Text]", "Color=RGB(0, 0, 0)"})},
      {"new key in the last section, no second header",
       [](SettingsStore& s) { s.SetInt("Text", "Size", 12); },
       CrLf({"; names", "[ShortName]", "Sun=Su", "Mon=Mo", "", "; colours below", "[Text]",
             "Color=RGB(0, 0, 0)", "Size=12"})},
      {"new section at the end",
       [](SettingsStore& s) {
         // The first call makes the section and the second finds it, so one header covers both
         // keys.
         s.SetString("LongName", "Sun", "Sunday");
         s.SetString("LongName", "Mon", "Monday");
       },
       CrLf({"; names", "[ShortName]", "Sun=Su", "Mon=Mo", "", "; colours below", "[Text]",
             "Color=RGB(0, 0, 0)", "[LongName]", "Sun=Sunday", "Mon=Monday"})},
      {"section names are case-sensitive",
       [](SettingsStore& s) { s.SetString("text", "Color", "x"); },
       CrLf({"; names", "[ShortName]", "Sun=Su", "Mon=Mo", "", "; colours below", "[Text]",
             "Color=RGB(0, 0, 0)", "[text]", "Color=x"})},
      {"integers, the smallest included",
       [](SettingsStore& s) {
         // The positive of the smallest value does not fit in 32 bits, so turning it to text by
         // negating it first would overflow.
         s.SetInt("Text", "Min", std::numeric_limits<std::int32_t>::min());
         // This key is there already and keeps its place, so Min ends up behind it.
         s.SetInt("Text", "Color", -7);
       },
       CrLf({"; names", "[ShortName]", "Sun=Su", "Mon=Mo", "", "; colours below", "[Text]",
             "Color=-7", "Min=-2147483648"})},
      {"empty and null texts keep the key without a value",
       [](SettingsStore& s) {
         // Setting an empty text does not delete a key; its name stays in the file with nothing
         // behind the '='.
         s.SetStringW("ShortName", "Sun", u"");
         s.SetString("ShortName", "Mon", nullptr);
         s.SetStringW("Text", "Blank", nullptr);
       },
       CrLf({"; names", "[ShortName]", "Sun=", "Mon=", "", "; colours below", "[Text]",
             "Color=RGB(0, 0, 0)", "Blank="})},
      {"wide texts are written as UTF-8",
       [](SettingsStore& s) { s.SetStringW("ShortName", "Sun", u"\u65E5\U0001F600"); },
       CrLf({"; names", "[ShortName]", "Sun=\xE6\x97\xA5\xF0\x9F\x98\x80", "Mon=Mo", "",
             "; colours below", "[Text]", "Color=RGB(0, 0, 0)"})},
      {"empty or null names change nothing",
       [](SettingsStore& s) {
         // Each of these calls lacks a usable section or key name, so no row may be added or
         // changed.
         s.SetString("", "Sun", "x");
         s.SetString(nullptr, "Sun", "x");
         s.SetString("Text", "", "x");
         s.SetInt("Text", nullptr, 1);
         s.SetStringW(nullptr, nullptr, u"x");
       },
       CrLf({"; names", "[ShortName]", "Sun=Su", "Mon=Mo", "", "; colours below", "[Text]",
             "Color=RGB(0, 0, 0)"})},
  };
  for (const auto& c : cases) {
    SettingsStore& s = Load(kNames);
    c.edit(s);
    EXPECT_EQ(s.SaveSettings(), S_OK) << c.name;
    EXPECT_EQ(FileBytes(), c.saved) << c.name << "\n" << Visible(FileBytes());
    // What was saved loads back into the same rows.
    const std::vector<std::string> before = Describe(s);
    EXPECT_EQ(Describe(Reload()), before) << c.name;
  }
}

TEST_F(SettingsStoreEditTest, NewKeysGoBehindTheLastKeyOfTheFirstBlock) {
  SettingsStore& s =
      Load(CrLf({"[A]", "; only a comment", "[B]", "k=1", "; tail", "[C]", "c=1", "[B]", "j=2"}));
  s.SetString("A", "x", "1");  // a block without keys takes it behind its last row
  s.SetString("B", "y", "2");  // the later block of the same name is not considered
  ASSERT_EQ(s.SaveSettings(), S_OK);
  EXPECT_EQ(FileBytes(), CrLf({"[A]", "; only a comment", "x=1", "[B]", "k=1", "y=2", "; tail",
                               "[C]", "c=1", "[B]", "j=2"}));
  // Headers take no rows, so row 0 is the comment, row 1 the new x, row 2 k and row 3 the new y.
  EXPECT_EQ(s.Row(1).section.get(), s.Row(0).section.get()) << "the new row shares its block";
  EXPECT_EQ(s.Row(3).section.get(), s.Row(2).section.get()) << "the new row shares its block";
  EXPECT_NE(s.Row(3).section.get(), s.Row(7).section.get());
}

TEST_F(SettingsStoreEditTest, AdjacentBlocksOfOneNameTakeNewKeysBehindTheLastOfThem) {
  // No other section stands between the two B blocks, so they count as one run and y goes behind
  // j, not k. In the test above, C lies between them and the first block ends there.
  SettingsStore& s = Load(CrLf({"[B]", "k=1", "; tail", "[B]", "j=2", "; end"}));
  s.SetString("B", "y", "2");
  ASSERT_EQ(s.SaveSettings(), S_OK);
  EXPECT_EQ(FileBytes(), CrLf({"[B]", "k=1", "; tail", "[B]", "j=2", "y=2", "; end"}));
}

TEST_F(SettingsStoreEditTest, AFullTableDropsNewKeysButStillReplacesValues) {
  const std::string bytes = NumberedKeys(SettingsCapacity);
  SettingsStore& s = Load(bytes);
  ASSERT_EQ(s.Count(), SettingsCapacity);
  // One new key is for a section that exists and one for a new section: both need a row and there
  // is none left, so both are dropped. The key k7 has its row already and can change.
  s.SetString("A", "new", "1");
  s.SetString("B", "new", "1");
  s.SetInt("A", "k7", 7);
  EXPECT_EQ(s.Count(), SettingsCapacity);
  EXPECT_EQ(s.Find("A", "new"), -1);
  EXPECT_EQ(s.Find("B", "new"), -1);
  EXPECT_EQ(s.GetInt("A", "k7", 0), 7);
}

TEST_F(SettingsStoreEditTest, LongTextsAreCutAtACharacterBoundary) {
  SettingsStore& s = Load(CrLf({"[Text]"}));
  // SetStringW cuts at 255 bytes, 85 characters of 3, while SetString below keeps all 300 bytes in
  // memory.
  s.SetStringW("Text", "Wide", std::u16string(86, u'\u65E5').c_str());  // 258 bytes as UTF-8
  char dst[400];
  EXPECT_EQ(s.GetString("Text", "Wide", dst, sizeof dst, nullptr), 255);
  s.SetString("Text", "Long", std::string(300, 'v').c_str());
  EXPECT_EQ(s.GetString("Text", "Long", dst, sizeof dst, nullptr), 300);
  ASSERT_EQ(s.SaveSettings(), S_OK);
  // Each saved line holds at most 255 bytes; the file still loads whole and saves again.
  SettingsStore& again = Reload();
  // Key, '=' and value share the 255 bytes of a line. Five go to Wide=, leaving 250: 83
  // characters, or 249 bytes. Long= leaves 250 one-byte letters.
  EXPECT_EQ(again.GetString("Text", "Wide", dst, sizeof dst, nullptr), 249);
  EXPECT_EQ(again.GetString("Text", "Long", dst, sizeof dst, nullptr), 250);
  EXPECT_EQ(again.SaveSettings(), S_OK);
}

TEST_F(SettingsStoreSaveTest, KeepsCommentsBlankLinesAndOrder) {
  // Saving tidies some lines: blanks around keys and values go, a header without its closing
  // bracket gets one, text behind a header is dropped, and Empty, having no rows, is left out.
  // Comments, the blank line and the tabbed line stay as they are. The second ShortName block
  // keeps its own header.
  SettingsStore& s = Load(CrLf({
      "; top comment",
      "raw before header",
      "Word=raw too",
      "",
      "[ShortName]",
      "Sun = Su",
      "  Mon=Mo   ",
      "; note",
      "\ttabbed=raw",
      "[Empty]",
      "[ShortName]",
      "Sun=Second",
      "[LongName",
      "Sun=Sunday",
      "[Text] trailing",
      "Color=RGB(1, 2, 3)",
      "Blank=",
  }));
  // Taken from the first load, to show that the tidying changes the text but not the rows.
  const std::vector<std::string> rows = Describe(s);
  ASSERT_EQ(s.SaveSettings(), S_OK);
  const std::string saved = CrLf({
      "; top comment",
      "raw before header",
      "Word=raw too",
      "",
      "[ShortName]",
      "Sun=Su",
      "Mon=Mo",
      "; note",
      "\ttabbed=raw",
      "[ShortName]",
      "Sun=Second",
      "[LongName]",
      "Sun=Sunday",
      "[Text]",
      "Color=RGB(1, 2, 3)",
      "Blank=",
  });
  EXPECT_EQ(FileBytes(), saved) << Visible(FileBytes());
  SettingsStore& again = Reload();
  EXPECT_EQ(Describe(again), rows);
  ASSERT_EQ(again.SaveSettings(), S_OK);
  // A second save gives the same bytes, so the tidied form is stable.
  EXPECT_EQ(FileBytes(), saved);
}

TEST_F(SettingsStoreSaveTest, KeyLinesThatAreNotPlainKeysLoadBackTheSame) {
  // Written plainly, " =x" would load back as "x", a word that ends parsing, and " 1st=x" as a
  // raw row; " [x=1" would even become a header.
  SettingsStore& s = Load(CrLf({"[A]", " =x", "  1st=x", " [x=1", " \tk=v", "after=1"}));
  const std::vector<std::string> rows = Describe(s);
  // Row 0 is the line with the empty key. The blanks before 1st are not part of its key, so it is
  // found without them.
  EXPECT_EQ(s.Find("A", "1st"), 1);
  EXPECT_EQ(s.Find("A", "[x"), 2);
  ASSERT_EQ(s.SaveSettings(), S_OK);
  // The two blanks before 1st become one, which is enough to have the line read as a key again.
  EXPECT_EQ(FileBytes(), CrLf({"[A]", " =x", " 1st=x", " [x=1", " \tk=v", "after=1"}));
  SettingsStore& again = Reload();
  EXPECT_EQ(Describe(again), rows);
  // This is the last line; finding it shows that no earlier line ended the parsing.
  EXPECT_EQ(again.GetInt("A", "after", 0), 1);
}

TEST_F(SettingsStoreSaveTest, RefusesWhenLoadingLeftPartOfTheFileOut) {
  const std::string many = NumberedKeys(SettingsCapacity + 1);
  // Saving any of these would drop what was not read, so it is refused and the file stays as it
  // was, even with an edit waiting. The limit is 255 bytes: k= and 254 letters make 256, one too
  // many. A word without an '=' ends the parsing here because it stands behind a header.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"parsing ended early", CrLf({"[A]", "k=1", "Word", "rest=2"})},
      {"parsing ended at a line of spaces", CrLf({"[A]", "k=1", "   ", "rest=2"})},
      {"more rows than the table holds", many},
      {"a line longer than the limit", CrLf({"[A]", "k=" + std::string(300, 'v'), "j=2"})},
      {"a line of 256 bytes", CrLf({"[A]", "k=" + std::string(254, 'v')})},
      {"a header longer than the limit", CrLf({std::string(300, '[') + "]", "j=2"})},
      {"a zero byte in a line", CrLf({"[A]", std::string("k=a\0b", 5)})},
  };
  for (const auto& c : cases) {
    SettingsStore& s = Load(c.bytes);
    s.SetString("A", "k", "changed");
    EXPECT_EQ(s.SaveSettings(), E_FAIL) << c.name;
    EXPECT_EQ(FileBytes(), c.bytes) << c.name;
  }
}

TEST_F(SettingsStoreSaveTest, SavesFilesThatLoadedWhole) {
  const std::string full = NumberedKeys(SettingsCapacity);
  // 2 + 253 = 255 bytes, the longest line that loads whole.
  const std::string longest = "k=" + std::string(253, 'v');
  // A header past the full table loses no row, so the store counts as whole; having no rows
  // itself, the header is not written. A word before the first header is kept as text and does not
  // end the parsing.
  const struct {
    const char* name;
    std::string bytes;
    std::string saved;
  } cases[] = {
      {"exactly as many rows as the table holds", full, full},
      {"headers beyond the capacity add no rows", full + "[B]\r\n", full},
      {"a line of exactly the limit", CrLf({"[A]", longest}), CrLf({"[A]", longest})},
      {"a word before the first header", CrLf({"Word", "[A]", "k=1"}),
       CrLf({"Word", "[A]", "k=1"})},
  };
  for (const auto& c : cases) {
    SettingsStore& s = Load(c.bytes);
    EXPECT_EQ(s.SaveSettings(), S_OK) << c.name;
    EXPECT_EQ(FileBytes(), c.saved) << c.name;
  }
}

TEST_F(SettingsStoreSaveTest, RefusesWhenAReadFailed) {
  FakeFileSystem files;
  // The fault must come within the keys; the two counts below make sure that some rows were
  // loaded, but not all 100.
  files.failReadsAfter = 300;
  const std::string bytes = NumberedKeys(100);
  SettingsStore& s = Load(bytes, files);
  EXPECT_GT(s.Count(), 0);
  EXPECT_LT(s.Count(), 100);
  // Saving now would replace 100 keys by the few that were read.
  EXPECT_EQ(s.SaveSettings(), E_FAIL);
  EXPECT_EQ(FileBytes(), bytes);
}

TEST_F(SettingsStoreSaveTest, ReplacesTheFileAtomically) {
  const std::string bytes = kNames;
  FakeFileSystem files;
  SettingsStore& s = Load(bytes, files);
  s.SetString("Text", "Color", "RGB(9, 9, 9)");
  // A file emptied first and then written would be lost when the writes fail.
  files.failWrites = true;
  // Both ways of writing fail, so the first save cannot succeed by either.
  files.failAtomicWrites = true;
  EXPECT_EQ(s.SaveSettings(), E_FAIL);
  EXPECT_EQ(FileBytes(), bytes);
  // The settings file is not opened for writing in place, so its old content survives a failed
  // save.
  EXPECT_EQ(files.writeOpens, 0);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Wendalore.ini"});

  files.failWrites = false;
  files.failAtomicWrites = false;
  // The edit is still in the store after the failure, so saving again is enough.
  EXPECT_EQ(s.SaveSettings(), S_OK);
  EXPECT_EQ(files.writeOpens, 0);
  // Tries are counted, not successes: the failed save and this one.
  EXPECT_EQ(files.atomicWrites, 2);
  EXPECT_EQ(files.unsyncedWrites, 0) << "the settings wait for the disk";
  EXPECT_EQ(Reload().GetInt("Text", "Missing", 5), 5);
  char dst[32];
  EXPECT_EQ(store->GetString("Text", "Color", dst, sizeof dst, nullptr), 12);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Wendalore.ini"}) << "no temporary left";
}

TEST_F(SettingsStoreSaveTest, WritesRowsAfterAnEmptyHeaderUnderAnEmptyHeader) {
  // The empty header ends A, and the rows behind it belong to no section. It has to be written
  // back, or x would be read as a key of A the next time.
  SettingsStore& s = Load(CrLf({"[A]", "k=v", "[]", "x=1", "; c", "[B]", "y=2"}));
  ASSERT_EQ(s.SaveSettings(), S_OK);
  EXPECT_EQ(FileBytes(), CrLf({"[A]", "k=v", "[]", "x=1", "; c", "[B]", "y=2"}));
  SettingsStore& again = Reload();
  EXPECT_EQ(again.Find("A", "x"), -1);
  EXPECT_EQ(again.GetInt("B", "y", 0), 2);
  // A new section goes to the end, behind B, and not in with the rows that have no section.
  again.SetString("C", "z", "3");
  ASSERT_EQ(again.SaveSettings(), S_OK);
  EXPECT_EQ(FileBytes(), CrLf({"[A]", "k=v", "[]", "x=1", "; c", "[B]", "y=2", "[C]", "z=3"}));
}

TEST_F(SettingsStoreSaveTest, EmptyHeadersWithoutRowsAreNotWritten) {
  // A header is written only together with a row, which goes for B here as well as for the empty
  // ones.
  SettingsStore& s = Load(CrLf({"[]", "[A]", "k=v", "[]", "[B]", "[]"}));
  ASSERT_EQ(s.SaveSettings(), S_OK);
  EXPECT_EQ(FileBytes(), CrLf({"[A]", "k=v"}));
}

TEST_F(SettingsStoreSaveTest, WritesBackAByteOrderMark) {
  // The mark belongs to no row, so the store has to remember it apart; a file without one must not
  // gain one.
  for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
    SettingsStore& s = Load(mark + CrLf({"[Text]", "Color=RGB(1, 2, 3)"}));
    s.SetString("Text", "Size", "1");
    ASSERT_EQ(s.SaveSettings(), S_OK) << Visible(mark);
    EXPECT_EQ(FileBytes(), mark + CrLf({"[Text]", "Color=RGB(1, 2, 3)", "Size=1"}))
        << Visible(mark);
  }
}

TEST_F(SettingsStoreSaveTest, AStoreWithoutAFileSavesANewOne) {
  SettingsStore s(WideFilePath().c_str(), *files);
  // Loading a missing file fails, but nothing was left out, so unlike a partly read file it does
  // not block saving.
  EXPECT_EQ(s.LoadSettings(), E_FAIL);
  s.SetString("Text", "Color", "RGB(1, 2, 3)");
  EXPECT_EQ(s.SaveSettings(), S_OK);
  EXPECT_EQ(FileBytes(), CrLf({"[Text]", "Color=RGB(1, 2, 3)"}));
}

TEST_F(SettingsStoreSaveTest, ReportsWhatCannotBeWritten) {
  SettingsStore noPath(nullptr, *files);
  noPath.SetString("A", "k", "v");
  EXPECT_EQ(noPath.SaveSettings(), E_FAIL);
  SettingsStore emptyPath(u"", *files);
  EXPECT_EQ(emptyPath.SaveSettings(), E_FAIL);
  // Saving does not make folders; the last check finds the scratch folder still empty.
  SettingsStore missingFolder(folder.WidePath("missing/Wendalore.ini").c_str(), *files);
  missingFolder.SetString("A", "k", "v");
  EXPECT_EQ(missingFolder.SaveSettings(), E_FAIL);
  EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
}  // namespace wendalore
