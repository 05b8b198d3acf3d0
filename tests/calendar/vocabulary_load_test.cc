/*
 * Writes small settings files, loads them through a real SettingsStore and checks what arrives in
 * the name tables, the text colours and the agenda words. Expected builds the tables a case should
 * give, English names with that case's changes on top, and ExpectSlots compares them with the
 * loaded ones unit by unit. The explaining tests collect the messages about settings that are not
 * read as written and compare them in order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "calendar/vocabulary.h"
#include "platform/text.h"
#include "settings/settings_store.h"
#include "support/recording_explain.h"
#include "support/scratch_folder.h"

namespace wendalore {
namespace {

using testing::ScratchFolder;

enum class Slot { kShortWeekday, kLongWeekday, kShortMonth, kLongMonth };

// One changed name in the expected tables. The index counts from 0, which is Sunday for weekdays
// and January for months.
struct Name {
  Slot slot;
  int index;
  std::u16string text;
};

// Zeroes the whole slot before copying, so the tail after the name is known and can be compared.
// At most Size - 1 units are copied, which leaves the terminator: a slot of 8 holds 7. The cut
// counts units and would split a surrogate pair, so expected names with such pairs must already
// fit.
template <std::size_t Size>
void Put(char16_t (&slot)[Size], std::u16string_view text) {
  std::fill(slot, slot + Size, u'\0');
  std::copy_n(text.begin(), std::min(text.size(), Size - 1), slot);
}

// Picks the table by slot kind and lets the template find the slot's size. The index is not
// checked: it must be 0 to 6 for a weekday and 0 to 11 for a month.
void Put(NameTables& names, const Name& name) {
  switch (name.slot) {
    case Slot::kShortWeekday:
      Put(names.shortWeekdayNames[name.index], name.text);
      break;
    case Slot::kLongWeekday:
      Put(names.longWeekdayNames[name.index], name.text);
      break;
    case Slot::kShortMonth:
      Put(names.shortMonthNames[name.index], name.text);
      break;
    case Slot::kLongMonth:
      Put(names.longMonthNames[name.index], name.text);
      break;
  }
}

// The English names every slot falls back to, with the given names in their place.
NameTables Expected(const std::vector<Name>& overrides) {
  const char16_t* shortDays[] = {u"Su", u"Mo", u"Tu", u"We", u"Th", u"Fr", u"Sa"};
  const char16_t* longDays[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                u"Thursday", u"Friday", u"Saturday"};
  const char16_t* shortMonths[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                   u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  const char16_t* longMonths[] = {u"January",   u"February", u"March",    u"April",
                                  u"May",       u"June",     u"July",     u"August",
                                  u"September", u"October",  u"November", u"December"};
  // The tables start without set values here; the two loops below write each slot in full, so
  // nothing undefined reaches the comparison.
  NameTables names;
  for (int i = 0; i < 7; ++i) {
    Put(names.shortWeekdayNames[i], shortDays[i]);
    Put(names.longWeekdayNames[i], longDays[i]);
  }
  for (int i = 0; i < 12; ++i) {
    Put(names.shortMonthNames[i], shortMonths[i]);
    Put(names.longMonthNames[i], longMonths[i]);
  }
  // Changes go in after the English names because they replace them; of two for one slot, the
  // later would win.
  for (const Name& name : overrides) Put(names, name);
  return names;
}

// Both tables must have the same shape, since Count and Size are deduced from each. EXPECT lets
// the loop go on, so one run names all the slots that differ. The message prints the whole slot,
// zeros included, so a stale tail shows up as well.
template <std::size_t Count, std::size_t Size>
void ExpectSlots(const char16_t (&got)[Count][Size], const char16_t (&want)[Count][Size],
                 const char* table, const std::string& why) {
  for (std::size_t i = 0; i < Count; ++i) {
    // Whole slots, terminator and tail included.
    EXPECT_TRUE(std::equal(got[i], got[i] + Size, want[i]))
        << why << ": " << table << "[" << i << "] is \""
        << Utf16ToUtf8(std::u16string(got[i], Size)) << "\", want \""
        << Utf16ToUtf8(std::u16string(want[i], Size)) << "\"";
  }
}

// Holds the folder and the file system the stores read through. GoogleTest makes a new fixture for
// each test, but the cases within one test share the folder and write the same file name again, so
// each case builds a new store and loads it before use.
class CalendarLoadVocabulary : public ::testing::Test {
 protected:
  // Loads `ini` as the settings file into tables that start out full of junk.
  void Load(const std::string& ini, NameTables& names, TextColors& colors) {
    const std::string path = folder.Write("Wendalore.ini", ini);
    const std::u16string widePath = Utf8ToUtf16(path);
    SettingsStore store(widePath.c_str(), *files);
    ASSERT_EQ(store.LoadSettings(), S_OK);
    // Fills each table as one flat block, 7 or 12 slots of 8 or 16 units; the numbers must follow
    // the array sizes in NameTables. A unit the loading fails to write stays a question mark and
    // fails the whole-slot comparison.
    std::fill_n(&names.shortWeekdayNames[0][0], 7 * 8, u'?');
    std::fill_n(&names.longWeekdayNames[0][0], 7 * 16, u'?');
    std::fill_n(&names.shortMonthNames[0][0], 12 * 8, u'?');
    std::fill_n(&names.longMonthNames[0][0], 12 * 16, u'?');
    // Three different colours, so that a field left alone can be told from one that was written or
    // mixed up with its neighbour.
    colors = TextColors{RGB(7, 7, 7), RGB(8, 8, 8), RGB(9, 9, 9)};
    LoadVocabulary(store, names, colors);
  }

  // Loads `ini` as the settings file, keeping what the loading says.
  void LoadExplained(const std::string& ini, testing::RecordingExplain& explain) {
    const std::string path = folder.Write("Wendalore.ini", ini);
    SettingsStore store(Utf8ToUtf16(path).c_str(), *files);
    ASSERT_EQ(store.LoadSettings(), S_OK);
    NameTables names;
    TextColors colors;
    LoadVocabulary(store, names, colors, explain);
  }

  ScratchFolder folder;
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
};

TEST_F(CalendarLoadVocabulary, NamesFromTheSettingsFile) {
  const std::u16string smile = u"\U0001F600";
  // An empty names list means that the English names stand unchanged. Short slots keep 7 units and
  // long ones 15. With a surrogate pair after "abcdef" the seventh unit would be half a character,
  // so 6 units stay; after "abcde" the pair ends exactly at 7 and just the x is lost.
  struct {
    const char* why;
    std::string ini;
    std::vector<Name> names;
  } cases[] = {
      {"no name sections", "[Text]\r\nColor=RGB(1, 2, 3)\r\n", {}},
      {"empty file", "", {}},
      {"one short weekday", "[ShortName]\r\nSun=So\r\n", {{Slot::kShortWeekday, 0, u"So"}}},
      {"empty value beats the fallback",
       "[ShortName]\r\nSun=\r\n",
       {{Slot::kShortWeekday, 0, u""}}},
      {"sections are case-sensitive", "[shortname]\r\nSun=So\r\n", {}},
      {"Japanese names",
       "[ShortName]\r\nSun=\xE6\x97\xA5\r\nSat=\xE5\x9C\x9F\r\nJan=1\xE6\x9C\x88\r\n"
       "[LongName]\r\nSun=\xE6\x97\xA5\xE6\x9B\x9C\xE6\x97\xA5\r\nDec=12\xE6\x9C\x88\r\n",
       {{Slot::kShortWeekday, 0, u"\u65E5"},
        {Slot::kShortWeekday, 6, u"\u571F"},
        {Slot::kShortMonth, 0, u"1\u6708"},
        {Slot::kLongWeekday, 0, u"\u65E5\u66DC\u65E5"},
        {Slot::kLongMonth, 11, u"12\u6708"}}},
      {"month and weekday keys of one section",
       "[ShortName]\r\nMon=Lu\r\nMay=Mai\r\n[LongName]\r\nMon=Lundi\r\nMay=Mai!\r\n",
       {{Slot::kShortWeekday, 1, u"Lu"},
        {Slot::kShortMonth, 4, u"Mai"},
        {Slot::kLongWeekday, 1, u"Lundi"},
        {Slot::kLongMonth, 4, u"Mai!"}}},
      {"names longer than their slot are cut",
       "[ShortName]\r\nMon=12345678\r\nTue=1234567\r\n"
       "[LongName]\r\nWed=ABCDEFGHIJKLMNOPQRST\r\nThu=ABCDEFGHIJKLMNO\r\n",
       {{Slot::kShortWeekday, 1, u"1234567"},
        {Slot::kShortWeekday, 2, u"1234567"},
        {Slot::kLongWeekday, 3, u"ABCDEFGHIJKLMNO"},
        {Slot::kLongWeekday, 4, u"ABCDEFGHIJKLMNO"}}},
      {"no cut inside a surrogate pair",
       "[ShortName]\r\nTue=abcdef\xF0\x9F\x98\x80\r\nWed=abcde\xF0\x9F\x98\x80x\r\n",
       {{Slot::kShortWeekday, 2, u"abcdef"}, {Slot::kShortWeekday, 3, u"abcde" + smile}}},
      {"the longest settings value",
       "[LongName]\r\nFri=" + std::string(251, 'z') + "\r\n",
       {{Slot::kLongWeekday, 5, std::u16string(15, u'z')}}},
  };
  for (const auto& c : cases) {
    NameTables names;
    TextColors colors;
    Load(c.ini, names, colors);
    const NameTables want = Expected(c.names);
    ExpectSlots(names.shortWeekdayNames, want.shortWeekdayNames, "shortWeekdayNames", c.why);
    ExpectSlots(names.longWeekdayNames, want.longWeekdayNames, "longWeekdayNames", c.why);
    ExpectSlots(names.shortMonthNames, want.shortMonthNames, "shortMonthNames", c.why);
    ExpectSlots(names.longMonthNames, want.longMonthNames, "longMonthNames", c.why);
  }
}

TEST_F(CalendarLoadVocabulary, NormalColorFromTheSettingsFile) {
  // A missing key and an unreadable value differ: without the key the colour is white, while a
  // value that does not scan gives 0, black. Of a value that breaks off, the components read so
  // far count. For the last two rows, "RGB(1, 2," is 9 characters, so after 53 tabs the 3 is
  // character 63, and after 54 it is character 64.
  struct {
    std::string ini;
    COLORREF expected;
  } cases[] = {
      {"", RGB(255, 255, 255)},
      {"[ShortName]\r\nSun=So\r\n", RGB(255, 255, 255)},
      {"[Text]\r\nColor=RGB(255,0,0)\r\n", RGB(255, 0, 0)},
      {"[Text]\r\nColor=rgb(255, 0, 0)\r\n", 0},
      {"[Text]\r\nColor=RGB(10, 20)\r\n", RGB(10, 20, 0)},
      {"[Text]\r\nColor=RGB(256, 0, 0)\r\n", 0},
      {"[Text]\r\nColor=\r\n", 0},
      {"[Text]\r\nColour=RGB(1, 2, 3)\r\n", RGB(255, 255, 255)},
      {"[text]\r\nColor=RGB(1, 2, 3)\r\n", RGB(255, 255, 255)},
      {"[Text]\r\nColor = RGB(1, 2, 3)  \r\n", RGB(1, 2, 3)},
      // 63 characters are scanned: the blue component just fits, then falls outside.
      {"[Text]\r\nColor=RGB(1, 2," + std::string(53, '\t') + "3)\r\n", RGB(1, 2, 3)},
      {"[Text]\r\nColor=RGB(1, 2," + std::string(54, '\t') + "3)\r\n", RGB(1, 2, 0)},
  };
  for (const auto& c : cases) {
    NameTables names;
    TextColors colors;
    Load(c.ini, names, colors);
    EXPECT_EQ(colors.normalColor, c.expected) << c.ini;
    // Only the normal colour comes from the settings.
    EXPECT_EQ(colors.holidayColor, RGB(8, 8, 8)) << c.ini;
    EXPECT_EQ(colors.saturdayColor, RGB(9, 9, 9)) << c.ini;
  }
}

TEST_F(CalendarLoadVocabulary, SaysWhichSettingsAreNotReadAsWritten) {
  testing::RecordingExplain explain;
  // A failed ASSERT inside the helper returns from the helper alone; this wrapper ends the test
  // too, before the messages are compared.
  ASSERT_NO_FATAL_FAILURE(LoadExplained(
      "[ShortName]\r\nSun=Sonntag!\r\n[Longname]\r\nMon=Montag\r\n[LongName]\r\nWen=Mittwoch\r\n"
      "Sep=" +
          std::string(20, 's') +
          "\r\n[Colours]\r\nx=1\r\ny=2\r\n[Text]\r\nColour=RGB(1, 2, 3)\r\n"
          "Color=blue\r\n",
      explain));
  // The order is part of the check: first the names that are not read, in file order, then the
  // names that were cut, then the colour. A section that is not read gives one line, with none for
  // the keys in it.
  const std::vector<std::string> expected = {
      "settings [Longname] is not read (did you mean [LongName]? case matters)",
      "settings [LongName] \"Wen\" is not read (did you mean \"Wed\"?)",
      "settings [Colours] is not read",
      "settings [Text] \"Colour\" is not read (did you mean \"Color\"?)",
      "settings [ShortName] Sun \"Sonntag!\" is longer than 7 characters: cut to \"Sonntag\"",
      "settings [LongName] Sep \"" + std::string(20, 's') +
          "\" is longer than 15 characters: cut to \"" + std::string(15, 's') + "\"",
      "settings [Text] Color \"blue\" is not written RGB(r, g, b) with three numbers: it reads as "
      "RGB(0, 0, 0)",
  };
  EXPECT_EQ(explain.lines, expected) << explain.All();
}

TEST_F(CalendarLoadVocabulary, AgendaWordsFromTheirOwnSection) {
  // Today and Tomorrow are optional, so a missing key (nullopt) stays distinct from an empty
  // value. AM and PM have plain English defaults instead.
  const struct {
    const char* ini;
    std::optional<std::u16string> today, tomorrow;
    std::u16string am, pm;
  } cases[] = {
      {"[Text]\r\nColor=RGB(1, 2, 3)\r\n", std::nullopt, std::nullopt, u"AM", u"PM"},
      {"[Agenda]\r\nToday=Heute\r\nTomorrow=Morgen\r\nAM=vorm.\r\nPM=nachm.\r\n", u"Heute",
       u"Morgen", u"vorm.", u"nachm."},
      // A key that is there counts, empty or not; case matters.
      {"[Agenda]\r\nToday=\r\ntomorrow=Morgen\r\n", u"", std::nullopt, u"AM", u"PM"},
      {"[agenda]\r\nToday=Heute\r\n", std::nullopt, std::nullopt, u"AM", u"PM"},
      {"[Agenda]\r\nPM=\xE5\x8D\x88\xE5\xBE\x8C\r\n", std::nullopt, std::nullopt, u"AM",
       u"\u5348\u5F8C"},
  };
  for (const auto& c : cases) {
    const std::string path = folder.Write("Wendalore.ini", c.ini);
    SettingsStore store(Utf8ToUtf16(path).c_str(), *files);
    ASSERT_EQ(store.LoadSettings(), S_OK);
    AgendaWords words;
    LoadAgendaWords(store, words);
    EXPECT_EQ(words.today, c.today) << c.ini;
    EXPECT_EQ(words.tomorrow, c.tomorrow) << c.ini;
    EXPECT_EQ(words.am, c.am) << c.ini;
    EXPECT_EQ(words.pm, c.pm) << c.ini;
  }
  // LoadExplained calls LoadVocabulary and not LoadAgendaWords, so it is the vocabulary loading
  // that reports a misspelt key of the [Agenda] section. The correctly written Today gives no
  // message.
  testing::RecordingExplain explain;
  ASSERT_NO_FATAL_FAILURE(LoadExplained("[Agenda]\r\nToday=Heute\r\nTomorow=x\r\n", explain));
  EXPECT_EQ(explain.lines, (std::vector<std::string>{"settings [Agenda] \"Tomorow\" is not read "
                                                     "(did you mean \"Tomorrow\"?)"}))
      << explain.All();
}

}  // namespace
}  // namespace wendalore
