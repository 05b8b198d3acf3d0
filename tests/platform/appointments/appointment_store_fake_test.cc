// The in-memory appointment store that tests of the month grid's icons use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appointments/appointment_store_support.h"
#include "support/dates.h"
#include "support/fake_appointment_store.h"

namespace wendalore {
namespace {

using appointment_test::Restriction;
using appointment_test::Search;

using testing::At;

// Drives the in-memory store through Search and compares the texts, counters and call log it
// leaves. SetUp adds its appointments out of start order and gives two the same start, so
// filtering, sorting and the order of ties all show in a result. gtest builds a new fixture for
// each test, so changed appointments, counts and planned failures do not carry over.
class FakeAppointmentStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.appointments = {
        {u"Late", At(2008, 2, 29, 23, 59, 30), {u"Work"}},
        {u"Weekly meeting", At(2008, 2, 4, 9), {u"Work", u"All"}},
        {u"March", At(2008, 3, 1), {u"Work"}},
        {u"Dentist", At(2008, 2, 4, 9), {}},
    };
  }
  FakeAppointmentStore store_;
  // The upper bound takes in its whole minute: "Late" starts at 23:59:30 and still belongs to
  // February.
  const AppointmentQuery february_ = Restriction("2008/02/01 0:00", "2008/02/29 23:59");
};

TEST_F(FakeAppointmentStoreTest, DeliversTheRestrictedAppointmentsInStartOrder) {
  EXPECT_EQ(Search(store_, february_).found,
            (std::vector<std::string>{"2008-02-04 09:00 Weekly meeting", "2008-02-04 09:00 Dentist",
                                      "2008-02-29 23:59 Late"}));
  EXPECT_EQ(Search(store_, Restriction("2008/02/01 0:00", "2008/02/29 23:59", "All")).found,
            std::vector<std::string>{"2008-02-04 09:00 Weekly meeting"});
  // The subject needs to match only a part: "meeting" finds "Weekly meeting".
  AppointmentQuery meetings = february_;
  meetings.subject = u"meeting";
  EXPECT_EQ(Search(store_, meetings).found,
            std::vector<std::string>{"2008-02-04 09:00 Weekly meeting"});

  // With the query switched off, even a default one brings all four appointments, March included.
  store_.applyQuery = false;
  EXPECT_EQ(Search(store_, AppointmentQuery{}).found.size(), 4u);
}

TEST_F(FakeAppointmentStoreTest, CoveringSearchesTakeEndsIntoAccount) {
  store_.appointments = {
      {u"Long weekend", At(2008, 2, 28), {}, At(2008, 3, 3), true},
      {u"Leap day", At(2008, 2, 29), {}, std::nullopt, true},
      {u"Call", At(2008, 3, 1, 0, 0), {}},
      {u"April", At(2008, 4, 1), {}, std::nullopt, true},
  };
  // "Long weekend" starts before March but ends inside it, and "Leap day" ends exactly at the
  // lower bound, which still counts. "April" starts after the upper bound.
  EXPECT_EQ(
      Search(store_, appointment_test::Covering("2008/03/01 0:00", "2008/03/31 23:59")).spans(),
      (std::vector<std::string>{
          "2008-02-28 00:00 to 2008-03-03 00:00 Long weekend (all day)",
          // An all-day appointment without an end lasts its day, up to 00:00 the next.
          "2008-02-29 00:00 to 2008-03-01 00:00 Leap day (all day)",
          "2008-03-01 00:00 to 2008-03-01 00:00 Call"}));
  EXPECT_EQ(Search(store_, february_).spans(),
            (std::vector<std::string>{"2008-02-28 00:00 to 2008-03-03 00:00 Long weekend (all day)",
                                      "2008-02-29 00:00 to 2008-03-01 00:00 Leap day (all day)"}));
}

TEST_F(FakeAppointmentStoreTest, RecordsEveryCall) {
  EXPECT_EQ(store_.Logon(), S_OK);
  Search(store_, february_);
  Search(store_, Restriction("2008/03/01 0:00", "2008/03/31 23:59", "Work"));
  store_.Logoff();
  EXPECT_EQ(store_.logonCount, 1);
  EXPECT_EQ(store_.logoffCount, 1);
  EXPECT_EQ(store_.findCount, 2);
  // February has three matches: Find gives the first, two FindNext calls the others, and a third
  // finds the end. "March" is alone in its search, so one FindNext ends it.
  EXPECT_EQ(store_.findNextCount, 3 + 1);
  EXPECT_EQ(store_.findQueries,
            (std::vector<AppointmentQuery>{
                february_, Restriction("2008/03/01 0:00", "2008/03/31 23:59", "Work")}));
  EXPECT_EQ(store_.calls, (std::vector<std::string>{"Logon", "Find", "FindNext", "FindNext",
                                                    "FindNext", "Find", "FindNext", "Logoff"}));
}

TEST_F(FakeAppointmentStoreTest, FailsOnDemand) {
  store_.logonResult = E_FAIL;
  EXPECT_EQ(store_.Logon(), E_FAIL);

  // Counted from zero: of the three searches below, 1 fails the second and leaves the third
  // working.
  store_.failFindAt = 1;
  EXPECT_EQ(Search(store_, february_).hr, S_OK);
  EXPECT_EQ(Search(store_, february_).hr, E_FAIL);
  EXPECT_EQ(Search(store_, february_).hr, S_OK);

  // Also counted from zero, so the next FindNext succeeds and the one after it fails.
  store_.failFindNextAt = store_.findNextCount + 1;
  const auto result = Search(store_, february_);
  EXPECT_EQ(result.hr, E_FAIL);
  EXPECT_EQ(result.found.size(), 2u);  // the first from Find, the second from FindNext
}

}  // namespace
}  // namespace wendalore
