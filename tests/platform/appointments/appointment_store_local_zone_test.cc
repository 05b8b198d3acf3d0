// The zone the store reads its starts in is the one it is given, not the environment's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appointments/appointment_store_support.h"
#include "platform/appointments/libical_store.h"
#include "support/fake_services.h"

namespace wendalore {
namespace {

using appointment_test::ScopedTimeZone;
using appointment_test::ScratchFolder;
using appointment_test::SearchMonth;
using testing::FixedOffsetZone;
using Found = std::vector<std::string>;

// One calendar file holds a UTC start, a start in a zone the file defines itself, and a floating
// start. It is read again under each of three offsets, so a difference between the expected lists
// can come only from the zone handed to the store.
TEST(AppointmentLocalZoneTest, UtcAndZonedStartsAreReadInTheGivenZone) {
  // The environment names a third zone: the store never reads it.
  const ScopedTimeZone environment("America/New_York");
  ScratchFolder folder;
  folder.Write("c.ics",
               "BEGIN:VCALENDAR\r\n"
               "BEGIN:VTIMEZONE\r\nTZID:Plus3\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
               "TZOFFSETFROM:+0300\r\nTZOFFSETTO:+0300\r\nRRULE:FREQ=YEARLY\r\n"
               "END:STANDARD\r\nEND:VTIMEZONE\r\n"
               "BEGIN:VEVENT\r\nSUMMARY:utc\r\nDTSTART:20320229T200000Z\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nSUMMARY:zoned\r\nDTSTART;TZID=Plus3:20320301T100000\r\n"
               "END:VEVENT\r\n"
               "BEGIN:VEVENT\r\nSUMMARY:floating\r\nDTSTART:20320301T120000\r\nEND:VEVENT\r\n"
               "END:VCALENDAR\r\n");
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
  SilentExplain silent;
  // The UTC start, 20:00 on 29 February, becomes 05:00 on 1 March at +9 hours, but stays in
  // February at -5 and 0, so those lists omit it. The zoned start, 10:00 at +0300, is 07:00 UTC,
  // which gives 16:00, 02:00 and 07:00. The floating start stays at 12:00 throughout. Lists are in
  // start order, so the zoned entry moves around the floating one.
  struct {
    std::int64_t offset;
    Found march2032;
  } cases[] = {
      {9 * 3600, {"2032-03-01 05:00 utc", "2032-03-01 12:00 floating", "2032-03-01 16:00 zoned"}},
      {-5 * 3600, {"2032-03-01 02:00 zoned", "2032-03-01 12:00 floating"}},
      {0, {"2032-03-01 07:00 zoned", "2032-03-01 12:00 floating"}},
  };
  for (const auto& c : cases) {
    // Declared before the store, so it is destroyed after the store that was given it.
    const FixedOffsetZone zone(c.offset);
    auto store = CreateCalendarFolderStore(*files, folder.str(), zone, silent);
    EXPECT_EQ(SearchMonth(*store, 2032, 3).found, c.march2032) << c.offset;
  }
}

TEST(AppointmentLocalZoneTest, AZoneThatCannotConvertDropsTheZonedStarts) {
  ScratchFolder folder;
  folder.Write("c.ics",
               "BEGIN:VCALENDAR\r\n"
               "BEGIN:VEVENT\r\nSUMMARY:utc\r\nDTSTART:20320301T200000Z\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nSUMMARY:floating\r\nDTSTART:20320301T120000\r\nEND:VEVENT\r\n"
               "END:VCALENDAR\r\n");
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
  SilentExplain silent;
  // With no offset to give, the UTC start has no local time and must be left out rather than
  // listed at a wrong hour; the floating start needs no conversion and stays.
  const FixedOffsetZone broken(std::nullopt);
  auto store = CreateCalendarFolderStore(*files, folder.str(), broken, silent);
  EXPECT_EQ(SearchMonth(*store, 2032, 3).found, (Found{"2032-03-01 12:00 floating"}));
  // Shows that the store did consult this zone, so the missing UTC entry is not just a start that
  // was never looked at.
  EXPECT_TRUE(broken.asked.has_value());
}

}  // namespace
}  // namespace wendalore
