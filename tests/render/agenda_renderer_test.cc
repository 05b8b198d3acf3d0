// The Agenda's drawing: its size, the cut at the edge by whole characters, the colours of its
// headings, its icons, the [Agenda] words and the picture with nothing to show.
#include "render/agenda_renderer.h"

#include <gtest/gtest.h>

#include "calendar/time_pattern.h"
#include "image/png_writer.h"
#include "platform/paths.h"
#include "platform/pictures/encoders.h"
#include "platform/text.h"
#include "support/dates.h"
#include "support/fake_appointment_store.h"
#include "support/fake_holiday_calendars.h"
#include "support/recording_explain.h"
#include "support/scratch_folder.h"

namespace wendalore {
namespace {

using testing::At;
using testing::RecordingExplain;
using testing::ScratchFolder;

// Pixels of this value count as not drawn. Text drawn in the key colour itself would look like an
// empty line to the helpers below.
constexpr std::uint32_t kKey = PixelOf(kTransparentKey);

// Each number is the index just past a character, in UTF-16 units. The family is three surrogate
// pairs and two joiners, 3 * 2 + 2 = 8 units, so the x after it ends at 9.
TEST(AgendaTextTest, CharactersKeepTheirMarksAndSurrogatePairs) {
  const struct {
    const char16_t* text;
    std::vector<std::size_t> ends;
  } cases[] = {
      {u"abc", {1, 2, 3}},
      {u"", {}},
      {u"\u4F1A\u8B70\u5BA4", {1, 2, 3}},                        // CJK: one unit each
      {u"e\u0301te\u0301", {2, 3, 5}},                           // é and é written with a mark
      {u"\u304B\u3099\u3044", {2, 3}},                           // が as か and its voiced mark
      {u"\U0001F600a", {2, 3}},                                  // a pair is one character
      {u"\U0001F468\u200D\U0001F469\u200D\U0001F467x", {8, 9}},  // a family joined by ZWJs
      {u"\U0001F44D\U0001F3FD!", {4, 5}},                        // a thumb with its skin tone
      {u"\u2764\uFE0F.", {2, 3}},                                // a heart with its selector
      {u"\xD800x", {1, 2}},                                      // a lone surrogate stands alone
      {u"\u0301a", {1, 2}},                                      // a mark with nothing before it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CharacterEnds(c.text), c.ends) << Utf16ToUtf8(c.text);
  }
}

// Holds all that RenderAgenda takes, with made-up appointments and holidays but real text drawing.
// A test changes spec_, fields() and store_, then calls Render with a fixed time. Members are
// constructed in the order they are declared and many are built from earlier ones: pictures_ from
// files_, text_ from graphics_, names_ and colors_. Keep that order when adding or moving one.
class AgendaDrawingTest : public ::testing::Test {
 protected:
  AgendaDrawingTest() {
    // pictureFiles_ and holidayFiles_ are constructed from this string before the body runs, so
    // they see the folder only as long as they refer to the string and do not copy it.
    paths_.baseDirectory = Wide(folder_.str() + "/");
    spec_.kind = ElementKind::kAgenda;
    AgendaFields fields;
    fields.format = u"yyyy-MM-dd";
    spec_.fields = fields;
    spec_.marginx = 2;
    spec_.marginy = 1;
    RECT box{0, 0, 0, 0};
    // DT_CALCRECT draws nothing and writes the size needed into the box. Its bottom is the height
    // of one line, on which the line helpers rest, so they hold only while the agenda is drawn in
    // this same font.
    measure_->DrawText(u"Ag", &box, DT_CALCRECT | DT_SINGLELINE);
    lineHeight_ = box.bottom;
  }
  static std::u16string Wide(const std::string& s) { return Utf8ToUtf16(s); }
  AgendaFields& fields() { return spec_.agenda(); }
  // An hour at 12, 14, 16 and 18 on 30 March 2027: more than a short list holds.
  void FourAfternoonHours() {
    // All on one day, so the full list is a heading and four entries, five lines.
    store_.appointments = {{u"a", At(2027, 3, 30, 12), {}, At(2027, 3, 30, 13)},
                           {u"b", At(2027, 3, 30, 14), {}, At(2027, 3, 30, 15)},
                           {u"c", At(2027, 3, 30, 16), {}, At(2027, 3, 30, 17)},
                           {u"d", At(2027, 3, 30, 18), {}, At(2027, 3, 30, 19)}};
  }
  // Each call reports to the same explain_. A test that checks the report of a later call clears
  // explain_.lines first.
  std::unique_ptr<Surface> Render(const SYSTEMTIME& now) {
    return RenderAgenda(spec_, text_, pictureFiles_, store_, holidayFiles_, now, explain_);
  }
  std::int32_t Width(std::u16string_view text) {
    RECT box{0, 0, 0, 0};
    measure_->DrawText(text, &box, DT_CALCRECT | DT_SINGLELINE);
    return box.right;
  }
  // How many pixels of `pixel` line `line` (counted from 0) holds.
  int CountInLine(const Surface& s, int line, std::uint32_t pixel) const {
    int n = 0;
    for (int y = spec_.marginy + line * lineHeight_; y < spec_.marginy + (line + 1) * lineHeight_;
         ++y) {
      for (int x = 0; x < s.Width(); ++x) n += s.At(x, y) == pixel;
    }
    return n;
  }
  int DrawnInLine(const Surface& s, int line) const {
    return lineHeight_ * s.Width() - CountInLine(s, line, kKey);
  }
  // The pixels of line `line` as a row of words, to compare two pictures' lines.
  std::vector<std::uint32_t> LinePixels(const Surface& s, int line) const {
    // Two results can be equal only if the pictures are equally wide, which is why the tests that
    // compare lines set spec_.width.
    std::vector<std::uint32_t> pixels;
    for (int y = spec_.marginy + line * lineHeight_; y < spec_.marginy + (line + 1) * lineHeight_;
         ++y) {
      for (int x = 0; x < s.Width(); ++x) pixels.push_back(s.At(x, y));
    }
    return pixels;
  }

  ScratchFolder folder_;
  std::unique_ptr<Graphics> graphics_ = CreateGraphics();
  std::unique_ptr<DrawingContext> measure_ = graphics_->CreateCompatibleDC();
  const std::unique_ptr<FileSystem> files_ = CreatePosixFileSystem();
  std::unique_ptr<PictureLoader> pictures_ = CreatePictureLoader(*files_);
  std::unique_ptr<ImageEncoderRegistry> encoders_ = CreateEncoderRegistry(*files_);
  FakeAppointmentStore store_;
  RunPaths paths_;
  NameTables names_;
  TextColors colors_{RGB(10, 10, 10), RGB(200, 0, 0), RGB(0, 0, 200)};
  AgendaWords words_;
  TextServices text_{*graphics_, names_, colors_, &words_};
  PictureFiles pictureFiles_{*pictures_, paths_.baseDirectory};
  testing::FakeHolidayCalendars holidays_;
  HolidayFiles holidayFiles_{holidays_, paths_.baseDirectory};
  RecordingExplain explain_;
  ElementSpec spec_;
  std::int32_t lineHeight_ = 0;
};

TEST_F(AgendaDrawingTest, CutsAtTheEdgeByWholeCharactersWithAnEllipsis) {
  const std::u16string texts[] = {
      u"Quarterly planning meeting with everyone",
      u"\u56DB\u534A\u671F\u306E\u8A08\u753B\u4F1A\u8B70\u3068\u5168\u54E1\u306E\u6253\u5408\u305B",
      u"Cafe\u0301 re\u0301sume\u0301 na\u0308ive e\u0301le\u0300ve",
      u"\u304B\u3099\u304D\u3099\u304F\u3099\u3051\u3099\u3053\u3099",
  };
  for (const std::u16string& text : texts) {
    const std::int32_t whole = Width(text);
    // Steps of 3 up to whole + 2 meet exactly one width at which the text fits uncut: with whole =
    // 100 the last one tried is 102.
    for (std::int32_t width = 0; width <= whole + 2; width += 3) {
      bool cut = false;
      const std::u16string shown = FitToWidth(*measure_, text, width, &cut);
      const std::string what = Utf16ToUtf8(text) + " in " + std::to_string(width);
      EXPECT_LE(Width(shown), width) << what;
      EXPECT_EQ(cut, whole > width) << what;
      if (!cut) {
        EXPECT_EQ(shown, text) << what;
        continue;
      }
      if (shown.empty()) {
        EXPECT_GT(Width(u"\u2026"), width) << what << ": even the ellipsis does not fit";
        continue;
      }
      ASSERT_EQ(shown.back(), u'\u2026') << what;
      // The ellipsis is a single UTF-16 unit, so dropping one unit leaves the text before it.
      const std::u16string kept = shown.substr(0, shown.size() - 1);
      // Taken from the full text and not from what was kept, where a letter parted from its mark
      // would pass for a whole character.
      const std::vector<std::size_t> ends = CharacterEnds(text);
      // What is kept ends after a whole character (blanks at the cut dropped) ...
      std::size_t count = 0;
      while (count < ends.size() && ends[count] <= kept.size()) ++count;
      EXPECT_EQ(text.substr(0, kept.size()), kept) << what;
      // In "Cafe" with a mark on the e the ends are 1, 2, 3 and 5. Keeping 4 units would stop the
      // count at 3, whose end is 3 and not 4, and the check would fail. The test for empty comes
      // first because count is 0 then and there is no end to look up.
      EXPECT_TRUE(kept.empty() || ends[count - 1] == kept.size()) << what;
      // ... and one more character (past the blanks) would not fit.
      while (count < ends.size() && text[ends[count] - 1] == u' ') ++count;
      // When only blanks followed the cut there is no further character to try.
      if (count < ends.size()) {
        const std::u16string more(text.substr(0, ends[count]));
        EXPECT_GT(Width(more + u"\u2026"), width) << what << ": " << Utf16ToUtf8(more);
      }
    }
  }
}

TEST_F(AgendaDrawingTest, IsLinesTallAndAsWideAsItsWidestLine) {
  store_.appointments = {{u"Dentist", At(2027, 3, 30, 14), {}, At(2027, 3, 30, 15)}};
  fields().lines = 4;
  const auto surface = Render(At(2027, 3, 30, 9));
  ASSERT_TRUE(surface);
  EXPECT_EQ(surface->Height(), 4 * lineHeight_ + 2 * spec_.marginy);
  // Tries all 24 * 60 = 1440 times, as digits can differ in width. The time column must hold the
  // widest of them and not just 14:00, so the width of the picture does not depend on the hour.
  const std::int32_t timeWidth = [&] {
    std::int32_t widest = 0;
    for (int hour = 0; hour < 24; ++hour) {
      for (int minute = 0; minute < 60; ++minute) {
        widest = std::max(widest, Width(FormatTimePattern(u"HH:mm", hour, minute, u"AM", u"PM")));
      }
    }
    return widest;
  }();
  // The time column, a gap of a third of the line height but at least 1 pixel, then the summary.
  // With a line height of 16 the gap is 5.
  const std::int32_t entry = timeWidth + std::max(lineHeight_ / 3, 1) + Width(u"Dentist");
  EXPECT_EQ(surface->Width(), std::max(entry, Width(u"2027-03-30")) + 2 * spec_.marginx);
  EXPECT_GT(DrawnInLine(*surface, 0), 0) << "the heading";
  EXPECT_GT(DrawnInLine(*surface, 1), 0) << "the entry";
  EXPECT_EQ(DrawnInLine(*surface, 2), 0);
  EXPECT_EQ(DrawnInLine(*surface, 3), 0);

  // The height does not change with what is found; a given size is kept.
  store_.appointments.clear();
  // The given width is that of the text area; the margins are added to it, 120 + 2 * 2 = 124.
  spec_.width = 120;
  const auto empty = Render(At(2027, 3, 30, 9));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->Width(), 120 + 2 * spec_.marginx);
  EXPECT_EQ(empty->Height(), 4 * lineHeight_ + 2 * spec_.marginy);
}

TEST_F(AgendaDrawingTest, NothingToShowIsTransparentOrTheEmptyText) {
  spec_.width = 100;
  fields().lines = 3;
  const auto blank = Render(At(2027, 3, 30, 9));
  ASSERT_TRUE(blank);
  for (int line = 0; line < 3; ++line) EXPECT_EQ(DrawnInLine(*blank, line), 0);
  EXPECT_TRUE(explain_.Heard("nothing to show: the picture is left transparent")) << explain_.All();

  // The empty text takes the first line, where a heading would be, and is drawn in the agenda's
  // own colour rather than the normal colour of colors_.
  fields().empty = u"Nothing planned";
  fields().color = RGB(0, 120, 0);
  const auto said = Render(At(2027, 3, 30, 9));
  ASSERT_TRUE(said);
  EXPECT_GT(CountInLine(*said, 0, PixelOf(RGB(0, 120, 0))), 0);
  EXPECT_EQ(DrawnInLine(*said, 1), 0);
  EXPECT_EQ(DrawnInLine(*said, 2), 0);
}

TEST_F(AgendaDrawingTest, HeadingsAreColouredByTheirDay) {
  // 3 April 2027 is a Saturday, 4 April a Sunday; holidays from a calendar mark 5 April.
  store_.appointments = {{u"a", At(2027, 3, 30, 12), {}, At(2027, 3, 30, 13)},
                         {u"b", At(2027, 3, 31, 12), {}, At(2027, 3, 31, 13)},
                         {u"c", At(2027, 4, 3, 12), {}, At(2027, 4, 3, 13)},
                         {u"d", At(2027, 4, 4, 12), {}, At(2027, 4, 4, 13)},
                         {u"e", At(2027, 4, 5, 12), {}, At(2027, 4, 5, 13)}};
  // 5 April is a Monday, so its heading can get the Sunday colour only through this mark. The path
  // must be the one given in f.holidays below.
  holidays_.Mark(u"/holidays.ics", 2027, 4, 5);
  AgendaFields& f = fields();
  f.lines = 10;
  f.color = RGB(1, 1, 1);
  f.saturdaycolor = RGB(0, 0, 250);
  f.sundaycolor = RGB(250, 0, 0);
  f.todaycolor = RGB(0, 160, 0);
  f.holidays = {HolidayKind::kFile, u"/holidays.ics"};
  const auto surface = Render(At(2027, 3, 30, 9));
  ASSERT_TRUE(surface);
  const struct {
    int line;
    COLORREF color;
  } expected[] = {{0, RGB(0, 160, 0)}, {1, RGB(1, 1, 1)},   {2, RGB(1, 1, 1)},
                  {3, RGB(1, 1, 1)},   {4, RGB(0, 0, 250)}, {5, RGB(1, 1, 1)},
                  {6, RGB(250, 0, 0)}, {7, RGB(1, 1, 1)},   {8, RGB(250, 0, 0)}};
  for (const auto& e : expected) {
    const int drawn = DrawnInLine(*surface, e.line);
    EXPECT_GT(drawn, 0) << e.line;
    // Every drawn pixel must have the exact colour, so this also relies on text being drawn
    // without blended edges.
    EXPECT_EQ(CountInLine(*surface, e.line, PixelOf(e.color)), drawn) << "line " << e.line;
  }
  EXPECT_EQ(colors_.normalColor, RGB(10, 10, 10)) << "the element's colours stay its own";
}

TEST_F(AgendaDrawingTest, TodayAndTomorrowWordsReplaceThePattern) {
  store_.appointments = {{u"a", At(2027, 3, 30, 12), {}, At(2027, 3, 30, 13)},
                         {u"b", At(2027, 3, 31, 12), {}, At(2027, 3, 31, 13)},
                         {u"c", At(2027, 4, 1, 12), {}, At(2027, 4, 1, 13)}};
  spec_.width = 200;
  fields().lines = 6;
  const auto plain = Render(At(2027, 3, 30, 9));
  // text_ was given a pointer to words_, so a change here reaches the next Render without building
  // anything anew.
  words_.today = u"Heute";
  words_.tomorrow = u"Tomorrow";
  const auto worded = Render(At(2027, 3, 30, 9));
  // The patterns "Heute" and "Tomorrow" have no fields: they draw the words themselves.
  words_ = AgendaWords{};
  fields().format = u"Heute";
  const auto heute = Render(At(2027, 3, 30, 9));
  fields().format = u"Tomorrow";
  const auto morgen = Render(At(2027, 3, 30, 9));
  ASSERT_TRUE(plain && worded && heute && morgen);
  EXPECT_EQ(LinePixels(*worded, 0), LinePixels(*heute, 0));
  EXPECT_EQ(LinePixels(*worded, 2), LinePixels(*morgen, 2));
  EXPECT_EQ(LinePixels(*worded, 4), LinePixels(*plain, 4)) << "the day after: the pattern";
  EXPECT_NE(LinePixels(*worded, 0), LinePixels(*plain, 0));
  EXPECT_EQ(LinePixels(*worded, 1), LinePixels(*plain, 1)) << "entries are as they were";
}

TEST_F(AgendaDrawingTest, TheFirstMatchingIconRuleMarksTheLine) {
  std::unique_ptr<Surface> icon = Surface::Create(4, 4);
  // These pixels have red in the third byte and blue in the lowest, the reverse of a COLORREF, so
  // the values are written out and not made with RGB().
  for (int i = 0; i < 16; ++i) icon->Bits()[i] = 0x00FF0000;
  WritePng(*icon, Wide(folder_.str() + "/red.png"), *encoders_);
  for (int i = 0; i < 16; ++i) icon->Bits()[i] = 0x000000FF;
  WritePng(*icon, Wide(folder_.str() + "/blue.png"), *encoders_);
  IconRule work;
  work.image = u"red.png";
  work.category = u"Work";
  IconRule any;
  any.image = u"blue.png";
  // The order decides: the second rule has no condition and would fit both appointments. If it
  // stood first, the Work line would be marked blue as well.
  spec_.icons = {work, any};
  store_.appointments = {{u"Review", At(2027, 3, 30, 12), {u"Work"}, At(2027, 3, 30, 13)},
                         {u"Lunch", At(2027, 3, 30, 13), {}, At(2027, 3, 30, 14)}};
  fields().lines = 3;
  const auto surface = Render(At(2027, 3, 30, 9));
  ASSERT_TRUE(surface);
  // The icon has 4 * 4 = 16 pixels. The exact count shows that it is drawn once, whole and not
  // scaled to the line height.
  EXPECT_EQ(CountInLine(*surface, 1, 0x00FF0000), 16);
  EXPECT_EQ(CountInLine(*surface, 1, 0x000000FF), 0);
  EXPECT_EQ(CountInLine(*surface, 2, 0x000000FF), 16);
  // Centred in the square of the line height at the start of the line.
  const int top = spec_.marginy + lineHeight_ + (lineHeight_ - 4) / 2;
  // With a line height of 16 the icon starts (16 - 4) / 2 = 6 pixels inside the square, both
  // across and down. The two corners checked below pin its place.
  const int left = spec_.marginx + (lineHeight_ - 4) / 2;
  EXPECT_EQ(surface->At(left, top), 0x00FF0000u);
  EXPECT_EQ(surface->At(left + 3, top + 3), 0x00FF0000u);
}

TEST_F(AgendaDrawingTest, C1ControlsDrawAsSpaces) {
  spec_.width = 200;
  fields().lines = 2;
  store_.appointments = {{u"a b c d", At(2027, 3, 30, 12), {}, At(2027, 3, 30, 13)}};
  const auto spaces = Render(At(2027, 3, 30, 9));
  // Each control stands where the first text has a space, so the two lines must match pixel for
  // pixel. U+007F is not a C1 control, but it is held to the same rule.
  store_.appointments = {{u"a\u0085b\u009Bc\u007Fd", At(2027, 3, 30, 12), {}, At(2027, 3, 30, 13)}};
  const auto controls = Render(At(2027, 3, 30, 9));
  ASSERT_TRUE(spaces && controls);
  EXPECT_GT(DrawnInLine(*spaces, 1), 0);
  EXPECT_EQ(LinePixels(*controls, 1), LinePixels(*spaces, 1));
}

TEST_F(AgendaDrawingTest, AFloodOfMarksKeepsItsLetter) {
  spec_.width = 200;
  fields().lines = 2;
  std::u16string summary = u"a";
  // The letter and its 5000 marks make up one character of 5001 units. A limit on length that
  // keeps whole characters only would have nothing left to keep.
  summary += std::u16string(5000, u'\u0301');
  store_.appointments = {{summary, At(2027, 3, 30, 12), {}, At(2027, 3, 30, 13)}};
  // Without a time on the line, the pixels found there can come only from the summary.
  fields().timeformat = u"";
  const auto surface = Render(At(2027, 3, 30, 9));
  ASSERT_TRUE(surface);
  EXPECT_GT(DrawnInLine(*surface, 1), 0) << "the letter, not an empty line";
}

TEST_F(AgendaDrawingTest, LongAndControlTextsDrawOnOneLine) {
  std::u16string summary = u"Line\nbreak\ttab";
  summary += std::u16string(100000, u'x');
  store_.appointments = {{summary, At(2027, 3, 30, 12), {}, At(2027, 3, 30, 13)}};
  // The pattern for the time and the all-day text are as oversized as the summary, so no part of a
  // line may rely on its input being short.
  fields().timeformat = std::u16string(5000, u'H');
  fields().allday = std::u16string(5000, u'a');
  fields().lines = 2;
  const auto surface = Render(At(2027, 3, 30, 9));
  ASSERT_TRUE(surface);
  // The width the agenda picks for itself stops at this limit, and the margins are added on top of
  // it.
  EXPECT_EQ(surface->Width(), kAgendaMaxAutoWidth + 2 * spec_.marginx);
  EXPECT_GT(DrawnInLine(*surface, 1), 0);
  bool cutSaid = false;
  for (const std::string& line : explain_.lines) {
    cutSaid =
        cutSaid || line.starts_with("line 2 \"Line break tab") || line.starts_with("line 2 \"");
  }
  EXPECT_TRUE(cutSaid) << explain_.All();
}

TEST_F(AgendaDrawingTest, ExplainsTheWindowWhatWasFoundAndWhatWasCut) {
  store_.appointments = {
      {u"A very long summary that cannot fit", At(2027, 3, 30, 12), {}, At(2027, 3, 30, 13)},
      {u"b", At(2027, 3, 31, 12), {}, At(2027, 3, 31, 13)}};
  // Too narrow for the long summary, so that the cut at the right edge has to be reported.
  spec_.width = 60;
  fields().lines = 3;
  fields().days = 3;
  Render(At(2027, 3, 30, 9, 15));
  // The window opens at the current minute, and today counts as the first of the three days: 30
  // March, 31 March and 1 April, ending at the midnight after them.
  EXPECT_TRUE(explain_.Heard("window 2027-03-30 09:15 to 2027-04-02 00:00 (3 days)"))
      << explain_.All();
  EXPECT_TRUE(explain_.Heard("2 occurrences found, 2 lines by day")) << explain_.All();
  // Two days with one appointment each need two headings and two entries, 4 lines. With 3 allowed,
  // the entry of the second day is the one left out.
  EXPECT_TRUE(explain_.Heard("1 occurrence line left out: lines=3 caps the list"))
      << explain_.All();
  EXPECT_TRUE(explain_.Heard("listed: 2027-03-30 12:00 \"A very long summary that cannot fit\""))
      << explain_.All();
  EXPECT_FALSE(explain_.Heard("listed: 2027-03-31 12:00 \"b\"")) << "cut by lines";
  bool cutSaid = false;
  // Only the start is compared, since the text that remains after the cut depends on the widths in
  // the font.
  for (const std::string& line : explain_.lines) {
    cutSaid = cutSaid || line.starts_with(
                             "line 2 \"A very long summary that cannot fit\" is cut at the right "
                             "edge: \"");
  }
  EXPECT_TRUE(cutSaid) << explain_.All();
}

// The store is asked for the starts of a series a day the lines can show and one more; when it
// left some out, the more line's figure is a floor, drawn as "+N+" and explained.
TEST_F(AgendaDrawingTest, AFigureTheStoreCannotCountInFullSaysAtLeast) {
  FourAfternoonHours();
  spec_.width = 120;
  fields().lines = 3;
  fields().more = u"more";
  const auto exact = Render(At(2027, 3, 30, 9));
  ASSERT_TRUE(exact);
  // Calling back() on an empty vector is undefined, so the test stops here if the store was never
  // asked.
  ASSERT_FALSE(store_.findQueries.empty());
  // Three lines and one more give 4.
  EXPECT_EQ(store_.findQueries.back().startsPerSeriesDay, std::optional<std::size_t>(4));
  // The heading and the more line take two of the three lines, so one of the four entries is shown
  // and 3 are left out.
  EXPECT_TRUE(explain_.Heard("3 occurrence lines left out: lines=3 caps the list"))
      << explain_.All();
  // The appointments stay the same; the store now only says that it held back some starts. The
  // count of 3 therefore stays too, and just its wording may change.
  store_.leftOutStarts = true;
  explain_.lines.clear();
  const auto floor = Render(At(2027, 3, 30, 9));
  ASSERT_TRUE(floor);
  EXPECT_TRUE(explain_.Heard("at least 3 occurrence lines left out: lines=3 caps the list (the "
                             "calendar lists no more than 4 starts of a series, so more may "
                             "follow)"))
      << explain_.All();
  // The entries draw as before; the more line is wider by its "+".
  EXPECT_EQ(LinePixels(*floor, 1), LinePixels(*exact, 1));
  EXPECT_GT(DrawnInLine(*floor, 2), DrawnInLine(*exact, 2));
  // The flag stays set. A heading and one entry fit into three lines, so a store that held back
  // starts must not by itself bring in "at least".
  store_.appointments.resize(1);  // nothing left out by lines: no floor to tell of
  explain_.lines.clear();
  ASSERT_TRUE(Render(At(2027, 3, 30, 9)));
  for (const std::string& line : explain_.lines) EXPECT_EQ(line.find("at least"), line.npos);
}

TEST_F(AgendaDrawingTest, AGivenHeightHoldsWholeLinesWithTheMoreLineLast) {
  FourAfternoonHours();
  spec_.width = 120;
  // Eight lines would hold all five, so what is left out here is due to the height alone.
  fields().lines = 8;
  fields().more = u"more";
  // With three whole lines the heading and the more line leave room for one entry, so 4 - 1 = 3
  // are left out. With a single line there is room for the more line only, and it stands for all
  // 4.
  const struct {
    std::int32_t height;
    int wholeLines;
    int leftOut;
  } cases[] = {
      // The heading, one entry and "+3 more": half a fourth line would be cut through.
      {3 * lineHeight_ + lineHeight_ / 2, 3, 3},
      {3 * lineHeight_, 3, 3},
      {lineHeight_ / 2, 1, 4},  // too low for one line: "+4 more" is drawn as before
  };
  for (const auto& c : cases) {
    spec_.height = c.height;
    explain_.lines.clear();
    const auto surface = Render(At(2027, 3, 30, 9));
    ASSERT_TRUE(surface) << c.height;
    // The picture keeps the height asked for, even when whole lines do not fill it.
    EXPECT_EQ(surface->Height(), c.height + 2 * spec_.marginy) << c.height;
    const std::string said = c.wholeLines == 1 ? "1 line" : std::to_string(c.wholeLines) + " lines";
    EXPECT_TRUE(explain_.Heard(std::to_string(c.leftOut) +
                               " occurrence lines left out: height=" + std::to_string(c.height) +
                               " holds " + said))
        << c.height << "\n" << explain_.All();
    // In the lowest case the picture is shorter than one line, and DrawnInLine would read rows
    // below its bottom edge.
    if (c.wholeLines > 1) {
      EXPECT_GT(DrawnInLine(*surface, c.wholeLines - 1), 0) << c.height << ": the more line";
    }
    // Below the last whole line nothing is drawn.
    for (int y = spec_.marginy + c.wholeLines * lineHeight_; y < surface->Height(); ++y) {
      for (int x = 0; x < surface->Width(); ++x) {
        // An ASSERT ends the test at the first stray pixel; an EXPECT would report every one of
        // them.
        ASSERT_EQ(surface->At(x, y), kKey) << c.height << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace wendalore
