// What a typed search asks of the real store and what each occurrence carries: its end,
// location, categories and the name of the calendar it came from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appointments/appointment_store_support.h"
#include "platform/appointments/libical_store.h"
#include "support/fake_services.h"

namespace wendalore {
namespace {

using appointment_test::Restriction;
using appointment_test::ScopedTimeZone;
using appointment_test::ScratchFolder;
using appointment_test::Search;

// The closing line is appended directly, so props must end with its own CRLF or its last property
// would run into END:VEVENT.
std::string Event(const std::string& uid, const std::string& props) {
  return "BEGIN:VEVENT\r\nUID:" + uid + "\r\n" + props + "END:VEVENT\r\n";
}

// Here head holds calendar-level properties and comes before the events; it is either empty or,
// like props above, ends with CRLF.
std::string Calendar(const std::string& head, const std::string& events) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + head + events + "END:VCALENDAR\r\n";
}

// Builds a small folder tree whose files sit at different depths, so that each one gets its
// calendar name by a different rule, and opens one store over it for each test.
class StoreQueryTest : public ::testing::Test {
 protected:
  StoreQueryTest() {
    // The backslash before the comma is iCalendar escaping and keeps the name and the location as
    // single texts, while the bare comma in CATEGORIES separates two values.
    folder_.Write("Calendar/Work.ics",
                  Calendar("X-WR-CALNAME:Office\\, 3rd floor\r\n",
                           Event("a",
                                 "DTSTART:20080304T090000\r\nDTEND:20080304T100000\r\n"
                                 "SUMMARY:Weekly meeting\r\nLOCATION:Room 5\\, east\r\n"
                                 "CATEGORIES:Work,Meetings\r\n")));
    // An all-day event with no DTEND lasts one day, so this one ends at 00:00 on the 6th.
    folder_.Write("Calendar/family/birthdays.ics",
                  Calendar("", Event("b",
                                     "DTSTART;VALUE=DATE:20080305\r\n"
                                     "SUMMARY:Anna's birthday\r\nCATEGORIES:Family\r\n")));
    // Two folders deep, to tell the folder that directly holds the file from the topmost one below
    // Calendar.
    folder_.Write("Calendar/synced/school/event-1.ics",
                  Calendar("", Event("d", "DTSTART:20080320T080000\r\nSUMMARY:Term starts\r\n")));
    // Gives a duration instead of an end and crosses midnight: 23:00 on the 5th plus two hours is
    // 01:00 on the 6th.
    folder_.Write("Calendar/home.ics",
                  Calendar("", Event("c",
                                     "DTSTART:20080305T230000\r\nDURATION:PT2H\r\n"
                                     "SUMMARY:Night meeting\r\n")));
    // The store is rooted at Calendar, not at the scratch folder, so home.ics lies directly in the
    // root and has no subfolder to be named after.
    store_ = CreateCalendarFolderStore(*files_, folder_.str() + "/Calendar", testing::ProcessZone(),
                                       silent_);
  }
  // Members are constructed in this order and destroyed in reverse, so the time zone is set before
  // the constructor body creates the store, and the store goes away before the file system,
  // explain object and folder it was created with.
  ScopedTimeZone zone_{"UTC"};
  ScratchFolder folder_;
  const std::unique_ptr<FileSystem> files_ = CreatePosixFileSystem();
  SilentExplain silent_;
  std::unique_ptr<AppointmentStore> store_;
};

TEST_F(StoreQueryTest, OccurrencesCarryTheirLocationCategoriesAndCalendar) {
  const auto result = Search(*store_, Restriction("2008/03/01 0:00", "2008/03/31 23:59"));
  // Asserted rather than expected, because the indexing below would run past the end of a shorter
  // list. Items come in order of start, not of file: the 4th, the 5th at 00:00, the 5th at 23:00,
  // then the 20th.
  ASSERT_EQ(result.items.size(), 4u);
  const Appointment& meeting = result.items[0];
  EXPECT_EQ(meeting.subject, u"Weekly meeting");
  EXPECT_EQ(meeting.location, u"Room 5, east");
  EXPECT_EQ(meeting.categories, (std::vector<std::u16string>{u"Work", u"Meetings"}));
  // The file is called Work.ics, so this also shows that a name given inside the calendar wins
  // over the file name.
  EXPECT_EQ(meeting.calendarName, u"Office, 3rd floor") << "its X-WR-CALNAME";
  EXPECT_EQ(meeting.end.wHour, 10);
  const Appointment& birthday = result.items[1];
  EXPECT_TRUE(birthday.allDay);
  EXPECT_EQ(birthday.location, u"");
  EXPECT_EQ(birthday.calendarName, u"family") << "the folder below the Calendar folder";
  EXPECT_EQ(result.items[2].calendarName, u"home") << "the file's name without .ics";
  // The event starts on the 5th, so day 6 shows that the duration was carried over midnight into
  // the end date.
  EXPECT_EQ(result.items[2].end.wDay, 6);
  EXPECT_EQ(result.items[3].calendarName, u"school") << "the folder that holds the file";
}

TEST_F(StoreQueryTest, FiltersByCategoryAndSubjectOverStartingOrCoveringWindows) {
  // Restriction selects by start and Covering by overlap, which is why the 6th appears in both
  // forms: nothing starts that day, yet two events from the 5th reach into it. The Work and
  // Meetings rows find the same event, since matching any one of its categories is enough, and the
  // lower-case work row finds nothing because case counts.
  const struct {
    const char* what;
    AppointmentQuery query;
    std::vector<std::string> expected;
  } cases[] = {
      {"the 5th",
       Restriction("2008/03/05 0:00", "2008/03/05 23:59"),
       {"2008-03-05 00:00 Anna's birthday", "2008-03-05 23:00 Night meeting"}},
      // An end counts as covering its own second: the birthday ends at 00:00 of the 6th.
      {"what covers the 6th",
       appointment_test::Covering("2008/03/06 0:00", "2008/03/06 23:59"),
       {"2008-03-05 00:00 Anna's birthday", "2008-03-05 23:00 Night meeting"}},
      {"what covers the 7th",
       appointment_test::Covering("2008/03/07 0:00", "2008/03/07 23:59"),
       {}},
      {"what starts on the 6th", Restriction("2008/03/06 0:00", "2008/03/06 23:59"), {}},
      {"Work",
       Restriction("2008/03/01 0:00", "2008/03/31 23:59", "Work"),
       {"2008-03-04 09:00 Weekly meeting"}},
      {"Meetings",
       Restriction("2008/03/01 0:00", "2008/03/31 23:59", "Meetings"),
       {"2008-03-04 09:00 Weekly meeting"}},
      {"work", Restriction("2008/03/01 0:00", "2008/03/31 23:59", "work"), {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Search(*store_, c.query).found, c.expected) << c.what;
  }
  AppointmentQuery meetings = Restriction("2008/03/01 0:00", "2008/03/31 23:59");
  // The subject filter matches part of the text: meeting is found inside both Weekly meeting and
  // Night meeting, across two calendars.
  meetings.subject = u"meeting";
  EXPECT_EQ(Search(*store_, meetings).found,
            (std::vector<std::string>{"2008-03-04 09:00 Weekly meeting",
                                      "2008-03-05 23:00 Night meeting"}));
  // Same window and same word with a capital M: neither subject contains it in that form, so the
  // result is empty.
  meetings.subject = u"Meeting";
  EXPECT_EQ(Search(*store_, meetings).found, std::vector<std::string>{});
}

}  // namespace
}  // namespace wendalore
