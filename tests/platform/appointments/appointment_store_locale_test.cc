// The locale date and time texts and the reading of restriction texts built from them.
#include <gtest/gtest.h>

#include <string>

#include "platform/appointments/appointment_restriction.h"
#include "platform/local_time.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "support/dates.h"

namespace wendalore {
namespace {

constexpr char16_t kSentinel = u'#';

using testing::At;

// Formats into a 32-unit buffer of sentinels with the given capacity; returns the text, or
// "untouched" when no unit changed, and fails the test when a unit past `capacity` changed.
template <typename Format>
std::string FormatInto(Format format, const SYSTEMTIME& t, int capacity) {
  char16_t buffer[32];
  std::fill(std::begin(buffer), std::end(buffer), kSentinel);
  format(t, buffer, capacity);
  for (int i = capacity < 0 ? 0 : capacity; i < 32; ++i) {
    EXPECT_EQ(buffer[i], kSentinel) << "written past the capacity at " << i;
  }
  if (std::all_of(std::begin(buffer), std::end(buffer),
                  [](char16_t c) { return c == kSentinel; })) {
    return "untouched";
  }
  return Utf16ToUtf8(std::u16string(buffer));
}

TEST(AppointmentLocaleTest, ShortDateIsYearMonthDayWithSlashes) {
  const struct {
    int year, month, day, capacity;
    const char* expected;
  } cases[] = {
      {2008, 2, 29, 64, "2008/02/29"},
      {2008, 2, 1, 64, "2008/02/01"},
      {1601, 1, 1, 64, "1601/01/01"},
      {30827, 12, 31, 64, "30827/12/31"},
      {2031, 12, 31, 11, "2031/12/31"},  // exactly fits with its terminator
      {2031, 12, 31, 10, "untouched"},   // one unit short
      {2031, 12, 31, 0, "untouched"},
      {2007, 2, 29, 64, "untouched"},  // not a leap year
      {2008, 2, 30, 64, "untouched"},
      {2008, 2, 0, 64, "untouched"},  // the day 0 of a month outside 1904-2031
      {2008, 4, 31, 64, "untouched"},
      {2008, 0, 1, 64, "untouched"},
      {2008, 13, 1, 64, "untouched"},
      {1600, 12, 31, 64, "untouched"},
      {30828, 1, 1, 64, "untouched"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatInto(FormatShortDate, At(c.year, c.month, c.day), c.capacity), c.expected)
        << c.year << "-" << c.month << "-" << c.day << " capacity " << c.capacity;
  }
}

TEST(AppointmentLocaleTest, TimeWithoutSecondsIsHourAndTwoDigitMinutes) {
  const struct {
    int hour, minute, second, ms, capacity;
    const char* expected;
  } cases[] = {
      {23, 59, 59, 0, 64, "23:59"},    {0, 0, 0, 0, 64, "0:00"},
      {9, 5, 0, 0, 64, "9:05"},        {12, 30, 0, 999, 64, "12:30"},
      {0, 0, 0, 0, 5, "0:00"},         {23, 59, 0, 0, 5, "untouched"},
      {24, 0, 0, 0, 64, "untouched"},  {12, 60, 0, 0, 64, "untouched"},
      {12, 0, 60, 0, 64, "untouched"}, {12, 0, 0, 1000, 64, "untouched"},
      {1, 2, 0, 0, -1, "untouched"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatInto(FormatTimeNoSeconds, At(2008, 2, 29, c.hour, c.minute, c.second, c.ms),
                         c.capacity),
              c.expected)
        << c.hour << ":" << c.minute << ":" << c.second << "." << c.ms << " capacity "
        << c.capacity;
  }
}

std::u16string Month(const char* from, const char* to, const char* clause = "") {
  return Utf8ToUtf16(std::string("[Start] >= \"") + from + "\" AND [Start] <= \"" + to + "\" " +
                     clause);
}

TEST(AppointmentRestrictionTest, ReadsTheBoundsAndTheWholeUpperMinute) {
  AppointmentRestriction r;
  ASSERT_TRUE(ParseAppointmentRestriction(Month("2008/02/01 0:00", "2008/02/29 23:59"), &r));
  EXPECT_EQ(r.from, MakeLocalKey(2008, 2, 1, 0, 0, 0));
  EXPECT_EQ(r.until, MakeLocalKey(2008, 3, 1, 0, 0, 0));
  EXPECT_FALSE(r.hasCategory);

  ASSERT_TRUE(ParseAppointmentRestriction(Month("30827/12/31 9:05", "1601/01/01 10:59"), &r));
  EXPECT_EQ(r.from, MakeLocalKey(30827, 12, 31, 9, 5, 0));
  EXPECT_EQ(r.until, MakeLocalKey(1601, 1, 1, 11, 0, 0));
}

TEST(AppointmentRestrictionTest, AnEndBoundAsksForWhatCoversTheWindow) {
  AppointmentRestriction r;
  ASSERT_TRUE(ParseAppointmentRestriction(
      u"[End] >= \"2027/03/01 0:00\" AND [Start] <= \"2027/03/31 23:59\" ", &r));
  EXPECT_TRUE(r.covering);
  EXPECT_EQ(r.from, MakeLocalKey(2027, 3, 1, 0, 0, 0));
  EXPECT_EQ(r.until, MakeLocalKey(2027, 4, 1, 0, 0, 0));
  ASSERT_TRUE(ParseAppointmentRestriction(
      u"[End] >= \"2027/03/01 0:00\" AND [Start] <= \"2027/03/31 23:59\" AND [Categories] = "
      u"\"Holiday\" ",
      &r));
  EXPECT_TRUE(r.covering);
  EXPECT_EQ(r.category, u"Holiday");
  ASSERT_TRUE(ParseAppointmentRestriction(Month("2008/02/01 0:00", "2008/02/29 23:59"), &r));
  EXPECT_FALSE(r.covering);
  const char16_t* refused[] = {
      u"[End] >= \"2027/03/01 0:00\" AND [End] <= \"2027/03/31 23:59\" ",
      u"[Start] <= \"2027/03/31 23:59\" AND [End] >= \"2027/03/01 0:00\" ",
      u"[end] >= \"2027/03/01 0:00\" AND [Start] <= \"2027/03/31 23:59\" ",
      u"[End] > \"2027/03/01 0:00\" AND [Start] <= \"2027/03/31 23:59\" ",
  };
  for (const char16_t* text : refused) {
    EXPECT_FALSE(ParseAppointmentRestriction(text, &r)) << Utf16ToUtf8(text);
  }
}

TEST(AppointmentRestrictionTest, ReadsTheCategoryWithDoubledQuotesUndone) {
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
    AppointmentRestriction r;
    ASSERT_TRUE(
        ParseAppointmentRestriction(Month("2008/02/01 0:00", "2008/02/29 23:59", c.clause), &r))
        << c.clause;
    EXPECT_TRUE(r.hasCategory) << c.clause;
    EXPECT_EQ(r.category, c.category) << c.clause;
  }
}

TEST(AppointmentRestrictionTest, RejectsAnyOtherText) {
  const char* cases[] = {
      "",
      "[Start] >= \"2008/02/01 0:00\" AND [Start] <= \"2008/02/29 23:59\"",    // no final space
      "[Start] >= \"2008/02/01 0:00\" AND [Start] <= \"2008/02/29 23:59\"  ",  // two
      "[start] >= \"2008/02/01 0:00\" AND [Start] <= \"2008/02/29 23:59\" ",
      "[Start] > \"2008/02/01 0:00\" AND [Start] <= \"2008/02/29 23:59\" ",
      "[Start] >= \"2008/02/01 00:00\" AND [Start] <= \"2008/02/29 23:59\" ",  // H has no zero
      "[Start] >= \"2008/2/01 0:00\" AND [Start] <= \"2008/02/29 23:59\" ",
      "[Start] >= \"2008/02/1 0:00\" AND [Start] <= \"2008/02/29 23:59\" ",
      "[Start] >= \"08/02/01 0:00\" AND [Start] <= \"2008/02/29 23:59\" ",
      "[Start] >= \"2008/02/01 0:0\" AND [Start] <= \"2008/02/29 23:59\" ",
      "[Start] >= \"2008/02/01 0:00:00\" AND [Start] <= \"2008/02/29 23:59\" ",
      "[Start] >= \"2008/02/01 0:00\" AND [Start] <= \"2008/02/30 23:59\" ",
      "[Start] >= \"2008/02/01 0:00\" AND [Start] <= \"2008/02/00 23:59\" ",  // day 0
      "[Start] >= \"2008/02/01 0:00\" AND [Start] <= \"2008/13/01 23:59\" ",
      "[Start] >= \"1600/12/31 0:00\" AND [Start] <= \"2008/02/29 23:59\" ",
      "[Start] >= \"30828/01/01 0:00\" AND [Start] <= \"2008/02/29 23:59\" ",
      "[Start] >= \"02008/02/01 0:00\" AND [Start] <= \"2008/02/29 23:59\" ",
      "[Start] >= \"2008/02/01 24:00\" AND [Start] <= \"2008/02/29 23:59\" ",
      "[Start] >= \"2008/02/01 12:60\" AND [Start] <= \"2008/02/29 23:59\" ",
      "[Start] >= \" 0:00\" AND [Start] <= \" 23:59\" ",  // failed date texts
      "[Start] >= \"2008/02/01 0:00\" AND [Start] <= \"2008/02/29 23:59\" AND [Categories] = "
      "\"Work\"",
      "[Start] >= \"2008/02/01 0:00\" AND [Start] <= \"2008/02/29 23:59\" AND [Categories] = \"Wo",
      "[Start] >= \"2008/02/01 0:00\" AND [Start] <= \"2008/02/29 23:59\" AND [Categories] = "
      "\"a\"b\" ",
      "[Start] >= \"2008/02/01 0:00\" AND [Start] <= \"2008/02/29 23:59\" AND [Categories] = \"a\" "
      "x",
      "[Start] >= \"2008/02/01 0:00\" AND [Start] <= \"2008/02/29 23:59\" AND [Categories] = Work ",
      "[Start] >= \"2008/02/01 0:00\" AND [Start] <= \"2008/02/29 23:59\" OR [Categories] = \"W\" ",
  };
  for (const char* c : cases) {
    AppointmentRestriction r;
    EXPECT_FALSE(ParseAppointmentRestriction(Utf8ToUtf16(c), &r)) << c;
  }
  AppointmentRestriction r;
  std::u16string withNul = Month("2008/02/01 0:00", "2008/02/29 23:59");
  withNul.push_back(u'\0');
  EXPECT_FALSE(ParseAppointmentRestriction(withNul, &r));
}

TEST(AppointmentRestrictionTest, ReadsBackWhatTheLocaleFormsWrite) {
  const struct {
    int year, month, day, hour, minute;
  } cases[] = {{2008, 2, 1, 0, 0},    {2008, 2, 29, 23, 59}, {1904, 1, 1, 9, 5},
               {2031, 12, 31, 10, 0}, {1601, 1, 1, 0, 0},    {30827, 12, 31, 23, 59}};
  for (const auto& c : cases) {
    SYSTEMTIME t = At(c.year, c.month, c.day);
    t.wHour = static_cast<std::uint16_t>(c.hour);
    t.wMinute = static_cast<std::uint16_t>(c.minute);
    char16_t date[64] = {};
    char16_t time[64] = {};
    FormatShortDate(t, date, 64);
    FormatTimeNoSeconds(t, time, 64);
    const std::u16string bound = std::u16string(date) + u" " + time;
    const std::u16string text = u"[Start] >= \"" + bound + u"\" AND [Start] <= \"" + bound + u"\" ";
    AppointmentRestriction r;
    ASSERT_TRUE(ParseAppointmentRestriction(text, &r)) << Utf16ToUtf8(text);
    EXPECT_EQ(r.from, MakeLocalKey(c.year, c.month, c.day, c.hour, c.minute, 0));
    EXPECT_EQ(r.until, r.from + 60);
  }
}

}  // namespace
}  // namespace wendalore
