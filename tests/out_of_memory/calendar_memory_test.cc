// The appointment store when memory runs out: a calendar file that does not fit is passed over
// whole and the others still count; a search that runs out leaves the store whole for the next.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "out_of_memory/allocation_limit.h"
#include "platform/appointments/appointment_store_support.h"
#include "platform/appointments/libical_store.h"
#include "support/fake_services.h"

namespace wendalore {
namespace {

using appointment_test::ScopedTimeZone;
using appointment_test::ScratchFolder;
using appointment_test::SearchMonth;
using testing::AllocationLimit;
using Found = std::vector<std::string>;

std::string Calendar(const std::string& events) {
  return "BEGIN:VCALENDAR\r\n" + events + "END:VCALENDAR\r\n";
}

std::string Event(const std::string& summary, const std::string& start,
                  const std::string& more = "") {
  return "BEGIN:VEVENT\r\nUID:" + summary + "\r\nSUMMARY:" + summary + "\r\nDTSTART" + start +
         "\r\n" + more + "END:VEVENT\r\n";
}

TEST(CalendarMemoryTest, AFileThatDoesNotFitIsPassedOverAndTheOthersCount) {
  ScopedTimeZone zone("UTC");
  ScratchFolder folder;
  folder.Write("1-first.ics", Calendar(Event("first", ":20080210T100000Z")));
  // Over a mebibyte, most of it a long comment.
  folder.Write("2-large.ics", Calendar(Event("large", ":20080211T100000Z",
                                             "COMMENT:" + std::string(1500000, 'x') + "\r\n")));
  folder.Write("3-last.ics", Calendar(Event("last", ":20080212T100000Z")));
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
  SilentExplain silent;
  auto store = CreateCalendarFolderStore(*files, folder.str(), testing::ProcessZone(), silent);
  appointment_test::SearchResult february;
  std::uint64_t failures = 0;
  {
    const AllocationLimit limit(std::size_t{1} << 20, 0);
    february = SearchMonth(*store, 2008, 2);
    failures = limit.failures();
  }
  EXPECT_GT(failures, 0u);
  EXPECT_EQ(february.hr, S_OK);
  EXPECT_EQ(february.found, (Found{"2008-02-10 10:00 first", "2008-02-12 10:00 last"}));
  // What was read is kept for the run.
  EXPECT_EQ(SearchMonth(*store, 2008, 2).found, february.found);
}

// Every allocation of a load and a search fails in turn. Whatever fails, each file counts whole
// or not at all, and a search after it finds what the store holds.
TEST(CalendarMemoryTest, RunningOutAnywhereLeavesTheStoreWhole) {
  ScopedTimeZone zone("Europe/Berlin");
  ScratchFolder folder;
  folder.Write(
      "a.ics",
      Calendar(Event("a single", ":20080203T100000Z") +
               Event("a weekly", ":20080204T090000Z", "RRULE:FREQ=WEEKLY;COUNT=4\r\n") +
               Event("a weekly", ":20080211T120000Z", "RECURRENCE-ID:20080211T090000Z\r\n")));
  folder.Write(
      "b.ics",
      Calendar("BEGIN:VTIMEZONE\r\nTZID:Own\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
               "TZOFFSETFROM:+0300\r\nTZOFFSETTO:+0300\r\nRRULE:FREQ=YEARLY\r\n"
               "END:STANDARD\r\nEND:VTIMEZONE\r\n" +
               Event("b zoned", ";TZID=Own:20080206T100000") +
               Event("b rare", ":20080101T120000Z",
                     "RRULE:FREQ=MINUTELY;BYMONTHDAY=15;BYHOUR=12;BYMINUTE=0\r\n")));
  folder.Write("c.ics", Calendar(Event("c monthly", ";VALUE=DATE:20080120",
                                       "RRULE:FREQ=MONTHLY;BYDAY=-1FR\r\n")));
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
  SilentExplain silent;
  const std::unique_ptr<AppointmentStore> reference =
      CreateCalendarFolderStore(*files, folder.str(), testing::ProcessZone(), silent);
  const Found whole = SearchMonth(*reference, 2008, 2).found;
  ASSERT_EQ(whole.size(), 8u);
  const auto fileOf = [](const std::string& found) { return found.substr(17, 1); };
  std::uint64_t nth = 1;
  for (;; ++nth) {
    auto store = CreateCalendarFolderStore(*files, folder.str(), testing::ProcessZone(), silent);
    std::uint64_t failures = 0;
    {
      const AllocationLimit limit(0, nth);
      try {
        SearchMonth(*store, 2008, 2);
      } catch (const std::bad_alloc&) {
      }
      failures = limit.failures();
    }
    if (failures == 0) break;  // past the last allocation
    const Found after = SearchMonth(*store, 2008, 2).found;
    Found expected;
    for (const std::string& found : whole) {
      const std::string file = fileOf(found);
      const bool kept = std::any_of(after.begin(), after.end(),
                                    [&](const std::string& f) { return fileOf(f) == file; });
      if (kept) expected.push_back(found);
    }
    EXPECT_EQ(after, expected) << "allocation " << nth;
  }
  EXPECT_GT(nth, 100u);
}

}  // namespace
}  // namespace wendalore
