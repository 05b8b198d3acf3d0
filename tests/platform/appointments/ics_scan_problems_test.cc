// The broken events the first pass over a calendar finds, for the explain mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appointments/ics_scan.h"

namespace wendalore {
namespace {

using Kind = ScanProblem::Kind;

// The defaults describe an event that swallowed no other, had an end and left no text to quote, so
// a case spells out what differs.
struct Expected {
  Kind kind;
  std::size_t line;  // of the BEGIN:VEVENT, counting from 1
  std::size_t swallowed = 0;
  bool closed = true;
  std::string value;
};

std::size_t LineAt(const std::string& text, std::size_t offset) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) line += text[i] == '\n';
  return line;
}

// Ends each line, the last one too, with CRLF, so the entry at index n is line n + 1 for `LineAt`.
std::string Calendar(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST(IcsScanProblemsTest, NamesEventsWithoutEndOrReadableStart) {
  const struct {
    const char* what;
    std::string text;
    std::size_t events;
    std::vector<Expected> problems;
  } cases[] = {
      {"sound events",
       Calendar({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "DTSTART:20270310", "END:VEVENT",
                 "BEGIN:VEVENT", "RECURRENCE-ID:20270311", "END:VEVENT", "END:VCALENDAR"}),
       2,
       {}},
      {"an END:VEVENT missing before the next event, which it swallows",
       Calendar({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "DTSTART:20270310", "BEGIN:VEVENT",
                 "DTSTART:20270311", "END:VEVENT", "BEGIN:VEVENT", "DTSTART:20270312",
                 "END:VEVENT", "END:VCALENDAR"}),
       1,
       {{Kind::kNoEnd, 2, 2, true, ""}}},
      {"an event the file ends inside",
       Calendar({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "DTSTART:20270310", "END:VEVENT",
                 "BEGIN:VEVENT", "DTSTART:20270311"}),
       1,
       {{Kind::kNoEnd, 5, 0, false, ""}}},
      {"starts that cannot be read, or none",
       Calendar({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "DTSTART:2027-03-10", "END:VEVENT",
                 "BEGIN:VEVENT", "SUMMARY:no start", "END:VEVENT", "END:VCALENDAR"}),
       1,
       {{Kind::kUnreadableStart, 2, 0, true, "2027-03-10"}, {Kind::kNoStart, 5, 0, true, ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ScannedCalendar scan = ScanCalendarText(c.text);
    EXPECT_EQ(scan.events.size(), c.events);
    // Has to stop the test on a mismatch, as the loop below indexes `scan.problems` by the
    // expected count.
    ASSERT_EQ(scan.problems.size(), c.problems.size());
    for (std::size_t i = 0; i < c.problems.size(); ++i) {
      const ScanProblem& got = scan.problems[i];
      EXPECT_EQ(got.kind, c.problems[i].kind) << i;
      EXPECT_EQ(LineAt(c.text, got.offset), c.problems[i].line) << i;
      EXPECT_EQ(got.swallowed, c.problems[i].swallowed) << i;
      EXPECT_EQ(got.closed, c.problems[i].closed) << i;
      EXPECT_EQ(got.value, c.problems[i].value) << i;
    }
  }
}

// A thousand events without a start would each give a problem, so the list must stop at exactly
// `kMaxScanProblems`.
TEST(IcsScanProblemsTest, KeepsOnlySoManyProblems) {
  std::vector<std::string> lines{"BEGIN:VCALENDAR"};
  for (int i = 0; i < 1000; ++i) {
    lines.insert(lines.end(), {"BEGIN:VEVENT", "SUMMARY:no start", "END:VEVENT"});
  }
  lines.push_back("END:VCALENDAR");
  EXPECT_EQ(ScanCalendarText(Calendar(lines)).problems.size(), kMaxScanProblems);
}

}  // namespace
}  // namespace wendalore
