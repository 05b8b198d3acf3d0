// A large calendar file is read a chunk at a time, and its events and zones again by offset;
// that must find and give exactly what reading the whole text at once does.
#include "platform/appointments/calendar_source.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/appointments/appointment_store_support.h"
#include "platform/appointments/ics_scan.h"
#include "platform/appointments/libical_handles.h"
#include "platform/appointments/occurrence_index.h"
#include "support/fake_services.h"
#include "support/memory_files.h"

namespace wendalore {
namespace {

using appointment_test::SamplesFolder;
using appointment_test::ScopedTimeZone;
using appointment_test::ScratchFolder;

// The source opened; null when it could not be.
std::unique_ptr<CalendarSource> Opened(ErrorOr<std::unique_ptr<CalendarSource>> opened) {
  return opened.ok() ? opened.release_value() : nullptr;
}

// Sizes 1, 2 and 3 let a chunk end between a CR and its LF, inside the byte-order mark and inside
// a fold. Even the largest, 1000, is shorter than the lines of 3000 and 5000 characters in Texts,
// so those lines span several chunks at every size.
constexpr std::size_t kChunkSizes[] = {1, 2, 3, 7, 64, 1000};
// One scan from start to end, the reference for all others.
const ScanParts kOneScan{1};
constexpr std::size_t kMax = std::size_t{1} << 30;

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Texts whose lines meet the ends of chunks in every way: folds with spaces and tabs, CR LF
// and LF alone, a byte-order mark, blank lines before the calendar, a line longer than a
// chunk, an event that never ends, and texts that are not calendars.
std::vector<std::pair<std::string, std::string>> Texts() {
  // In the first text the byte-order mark is a literal of its own because a hex escape takes every
  // hex digit that follows: joined to BEGIN, \xBF would swallow the B and the E. The second event
  // there has a UID that unfolds to "b c", which must stay apart from the third's "bc".
  std::vector<std::pair<std::string, std::string>> texts = {
      {"folds and endings",
       "\xEF\xBB\xBF"
       "BEGIN:VCALENDAR\r\n"
       "BEGIN:VTIMEZONE\r\nTZID:Far\r\nBEGIN:STANDARD\r\nTZOFFSETTO:+1400\r\n"
       "TZOFFSETFROM:-1100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
       "begin:vevent\r\ndtstart;value=date:20240102\r\nUID:a\r\n"
       "END:VEVENT\r\n"
       "BEGIN:VEVENT\r\nDTST\r\n "
       "ART;TZID=Far:2024\r\n\t0305T101500\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n"
       "UID:b\r\n  c\r\nSEQUENCE:7\r\nEND:VEVENT\r\n"
       "BEGIN:VEVENT\nDTSTART:20240401T000000Z\nUID:bc\n"
       "RECURRENCE-ID;RANGE=THISANDFUTURE:20240301T000000Z\nEND:VEVENT\n"
       "BEGIN:VEVENT\r\nDTSTART:20240601T000000\r\n"},
      {"blank lines first",
       "\r\n\r\n\nBEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:x\r\n"
       "DTSTART:20240101T000000\r\nEND:VEVENT\r\nEND:VCALENDAR"},
      {"long line", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:" + std::string(5000, 'x') +
                        "\r\nUID:" + std::string(3000, 'u') +
                        "\r\nDTSTART:20240101T000000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"},
      {"not a calendar", "BEGIN:VEVENT\r\nDTSTART:20240101T000000\r\nEND:VEVENT\r\n"},
      {"nothing", ""},
  };
  for (const auto& entry : std::filesystem::directory_iterator(SamplesFolder())) {
    if (entry.path().extension() == ".ics") {
      texts.push_back({entry.path().filename().string(), ReadText(entry.path())});
    }
  }
  return texts;
}

// Compares field by field and in order, so that a failure names the event or problem that differs.
// Each UID is asked of the scan its event belongs to. The sizes are asserted before the loops
// index both lists; a failed ASSERT leaves only this function, so the caller goes on with its next
// scan.
void ExpectSameScan(const ScannedCalendar& whole, const ScannedCalendar& chunked) {
  EXPECT_EQ(chunked.isCalendar, whole.isCalendar);
  EXPECT_EQ(chunked.largestOffsetSeconds, whole.largestOffsetSeconds);
  EXPECT_EQ(chunked.longestSeconds, whole.longestSeconds);
  ASSERT_EQ(chunked.events.size(), whole.events.size());
  for (std::size_t i = 0; i < whole.events.size(); ++i) {
    const ScannedEvent& a = whole.events[i];
    const ScannedEvent& b = chunked.events[i];
    SCOPED_TRACE("event " + std::to_string(i));
    EXPECT_EQ(b.begin, a.begin);
    EXPECT_EQ(b.end, a.end);
    EXPECT_EQ(b.first, a.first);
    EXPECT_EQ(b.last, a.last);
    EXPECT_EQ(b.recurring, a.recurring);
    EXPECT_EQ(b.hasRecurrenceId, a.hasRecurrenceId);
    EXPECT_EQ(b.thisAndFuture, a.thisAndFuture);
    EXPECT_EQ(b.recurrenceId, a.recurrenceId);
    EXPECT_EQ(chunked.Uid(b), whole.Uid(a));
    EXPECT_EQ(b.sequence, a.sequence);
    EXPECT_EQ(b.yearlyDate, a.yearlyDate);
  }
  ASSERT_EQ(chunked.zones.size(), whole.zones.size());
  for (std::size_t i = 0; i < whole.zones.size(); ++i) {
    EXPECT_EQ(chunked.zones[i].tzid, whole.zones[i].tzid);
    EXPECT_EQ(chunked.zones[i].begin, whole.zones[i].begin);
    EXPECT_EQ(chunked.zones[i].end, whole.zones[i].end);
  }
  EXPECT_EQ(chunked.calendarName, whole.calendarName);
  EXPECT_EQ(chunked.calendarZone, whole.calendarZone);
  ASSERT_EQ(chunked.problems.size(), whole.problems.size());
  for (std::size_t i = 0; i < whole.problems.size(); ++i) {
    const ScanProblem& a = whole.problems[i];
    const ScanProblem& b = chunked.problems[i];
    SCOPED_TRACE("problem " + std::to_string(i));
    EXPECT_EQ(b.kind, a.kind);
    EXPECT_EQ(b.offset, a.offset);
    EXPECT_EQ(b.swallowed, a.swallowed);
    EXPECT_EQ(b.closed, a.closed);
    EXPECT_EQ(b.value, a.value);
  }
}

// One scan of the text in memory is the reference. The same bytes are then put on disk and in the
// memory file system, opened afresh for each chunk size, scanned, and read again event by event at
// the reference's offsets.
TEST(CalendarSourceTest, ScanningInChunksFindsWhatTheWholeTextHolds) {
  const std::unique_ptr<FileSystem> disk = CreatePosixFileSystem();
  testing::MemoryFileSystem memory;
  ScratchFolder folder;
  const std::string onDisk = (folder.path() / "calendar.ics").string();
  const struct {
    const char* name;
    FileSystem& files;
    std::string path;
  } systems[] = {{"on disk", *disk, onDisk}, {"in memory", memory, "/cal/calendar.ics"}};
  for (const auto& [name, text] : Texts()) {
    SCOPED_TRACE(name);
    folder.Write("calendar.ics", text);
    memory.files["/cal/calendar.ics"] = text;
    const ScannedCalendar whole = ScanCalendarText(text, kOneScan);
    for (const auto& system : systems) {
      SCOPED_TRACE(system.name);
      for (const std::size_t chunk : kChunkSizes) {
        // Byte by byte only for the short texts.
        if (chunk < 7 && text.size() > 20000) continue;
        SCOPED_TRACE("chunks of " + std::to_string(chunk));
        auto source = Opened(CalendarSource::Open(system.files, system.path, kMax, 0, chunk));
        ASSERT_TRUE(source);
        // The 0 given to Open is the largest size that is held, so a text of one byte or more must
        // be read from its file and only the empty one fits.
        EXPECT_EQ(source->held(), text.empty());
        ExpectSameScan(whole, ScanCalendarSource(*source, kOneScan));
        for (const ScannedEvent& e : whole.events) {
          std::string scratch;
          EXPECT_EQ(source->Part(e.begin, e.end, &scratch), text.substr(e.begin, e.end - e.begin));
        }
      }
    }
  }
}

// Calendars in which a part scanned at once may begin where one scan would not be between
// events, or which hold what only one part sees: a name and a zone late in the file, an event
// never ended, events inside another component, a second calendar, lines after the last one,
// nesting too deep, more problems than are kept, event lines written in other ways, blank
// lines before bare events, and a text that is no calendar.
std::vector<std::pair<std::string, std::string>> PartTexts() {
  // Event i is fixed by its number. events(6, 1) gives UID event-6 on 16 March, with COUNT=8
  // because 6 divides by 3 and DURATION:P6D because 6 % 7 is 6. The day runs from 10 to 27, so it
  // has two digits and exists in March.
  const auto events = [](int from, int count, const std::string& end = "\r\n") {
    std::string text;
    for (int i = from; i < from + count; ++i) {
      const std::string day = std::to_string(10 + i % 18);
      text += "BEGIN:VEVENT" + end + "UID:event-" + std::to_string(i) + end +
              "DTSTART;TZID=Late:202403" + day + "T100000" + end +
              (i % 3 == 0 ? "RRULE:FREQ=WEEKLY;COUNT=" + std::to_string(i + 2) + end : "") +
              (i % 7 == 6 ? "DURATION:P" + std::to_string(i) + "D" + end : "") +
              "DESCRIPTION:long\r\n  folded text" + end + "BEGIN:VALARM" + end + "TRIGGER:-PT5M" +
              end + "END:VALARM" + end + "END:VEVENT" + end;
    }
    return text;
  };
  const std::string head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
  const std::string tail = "END:VCALENDAR\r\n";
  // Only the first text holds this zone, and there it follows 60 events that already name it, so a
  // part that scans just those events has not met it.
  const std::string zone =
      "BEGIN:VTIMEZONE\r\nTZID:Late\r\nBEGIN:STANDARD\r\nTZOFFSETTO:+0930\r\n"
      "TZOFFSETFROM:+0930\r\nDTSTART:19700101T000000\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
  std::string problems;
  for (int i = 0; i < 60; ++i) {
    problems += i % 2 == 0
                    ? events(i, 1)
                    : "BEGIN:VEVENT\r\nUID:no-start-" + std::to_string(i) + "\r\nEND:VEVENT\r\n";
  }
  // Three writings of an event line by turns. Lower case still counts; BEGIN:VEV with ENT folded
  // after it unfolds to BEGIN:VEVENT; but BEGIN:VEVENT with X-FOLDED:yes folded after it unfolds
  // to BEGIN:VEVENTX-FOLDED:yes, which begins no event. A cut chosen by the raw bytes of one line
  // would mistake the last two.
  std::string written;
  for (int i = 0; i < 30; ++i) {
    written += events(i, 1);
    written += i % 3 == 0   ? "begin:vevent\r\nDTSTART:20240301\r\nend:vevent\r\n"
               : i % 3 == 1 ? "BEGIN:VEV\r\n ENT\r\nDTSTART:20240302\r\nEND:VEVENT\r\n"
                            : "BEGIN:VEVENT\r\n X-FOLDED:yes\r\nDTSTART:20240303\r\nEND:VEVENT\r\n";
  }
  // In the first text the name Late follows 40 events and Later follows 100, so two parts may each
  // find one and the joined result must still pick as one scan does. Others have events whose
  // standing depends on what was opened or closed before them.
  return {
      {"a name and a zone late", head + events(0, 40) + "X-WR-CALNAME:Late\r\n" + events(40, 20) +
                                     zone + "X-WR-TIMEZONE:Late\r\n" + events(60, 40) +
                                     "X-WR-CALNAME:Later\r\n" + events(100, 10) + tail},
      {"an event never ended", head + events(0, 20) + "BEGIN:VEVENT\r\nUID:open\r\n" +
                                   "DTSTART:20240301\r\n" + events(20, 30) + tail},
      {"the last event never ended", head + events(0, 30) + "BEGIN:VEVENT\r\nUID:open\r\n"},
      {"events inside another component", head + events(0, 10) + "BEGIN:VTODO\r\n" +
                                              events(10, 20) + "END:VTODO\r\n" + events(30, 10) +
                                              tail},
      {"one calendar after another",
       head + events(0, 20) + tail + head + "X-WR-CALNAME:Second\r\n" + events(20, 20) + tail},
      {"lines after the calendar",
       head + events(0, 20) + tail + events(20, 20) + "X-WR-CALNAME:Outside\r\n" + events(40, 5)},
      {"a calendar inside a calendar", head + events(0, 20) + head + events(20, 20) +
                                           "X-WR-CALNAME:Inner\r\n" + events(40, 5) + tail + tail},
      {"nesting too deep", head + events(0, 20) +
                               [] {
                                 // None of the 250 components is ended, so the 20 events after
                                 // them lie inside them all, and a part that begins among those
                                 // events cannot tell so from its own bytes.
                                 std::string deep;
                                 for (int i = 0; i < 250; ++i) deep += "BEGIN:X-DEEP\r\n";
                                 return deep;
                               }() +
                               events(20, 20) + tail},
      {"more problems than are kept", head + problems + tail},
      {"event lines written in other ways", head + written + tail},
      {"line feeds alone", "BEGIN:VCALENDAR\n" + events(0, 40, "\n") + "END:VCALENDAR\n"},
      {"blank lines before bare events", std::string(3000, '\n') + events(0, 30)},
      {"no calendar", "BEGIN:VTODO\r\n" + events(0, 30)},
  };
}

// Each text is scanned once as the reference, then cut into 2, 3, 5 and 8 parts, each number
// putting the cuts elsewhere. The parts are scanned from the string, from a file on disk and from
// a memory file, and must agree with the one scan.
TEST(CalendarSourceTest, ScanningInPartsAtOnceFindsWhatOneScanFinds) {
  const std::unique_ptr<FileSystem> disk = CreatePosixFileSystem();
  testing::MemoryFileSystem memory;
  ScratchFolder folder;
  const std::string onDisk = (folder.path() / "calendar.ics").string();
  std::vector<std::pair<std::string, std::string>> texts = PartTexts();
  for (auto& text : Texts()) texts.push_back(std::move(text));
  for (const auto& [name, text] : texts) {
    SCOPED_TRACE(name);
    folder.Write("calendar.ics", text);
    memory.files["/cal/calendar.ics"] = text;
    const ScannedCalendar whole = ScanCalendarText(text, kOneScan);
    for (const std::size_t threads : {2, 3, 5, 8}) {
      SCOPED_TRACE(std::to_string(threads) + " parts");
      // Parts of any size, so that every calendar is cut.
      const ScanParts parts{threads, 1};
      ExpectSameScan(whole, ScanCalendarText(text, parts));
      for (const std::size_t chunk : {std::size_t{7}, std::size_t{1000}}) {
        SCOPED_TRACE("chunks of " + std::to_string(chunk));
        auto onDiskSource = Opened(CalendarSource::Open(*disk, onDisk, kMax, 0, chunk));
        auto inMemory = Opened(CalendarSource::Open(memory, "/cal/calendar.ics", kMax, 0, chunk));
        ASSERT_TRUE(onDiskSource && inMemory);
        ExpectSameScan(whole, ScanCalendarSource(*onDiskSource, parts));
        ExpectSameScan(whole, ScanCalendarSource(*inMemory, parts));
      }
    }
  }
}

// A run under a limit of processes that leaves no room for a thread (cron's, a container's) scans
// every part on its own thread instead, and finds what one scan finds.
TEST(CalendarSourceTest, PartsWhoseThreadsCannotStartAreScannedAllTheSame) {
  // The first text is the one with the late zone and the two names, so wrongly joined parts show.
  // Putting another text first in PartTexts changes what is tested here.
  const std::string text = PartTexts().front().second;
  const ScannedCalendar whole = ScanCalendarText(text, kOneScan);
  // An ordinary user cannot take back the limit or the change of user, so they are laid on a child
  // that ends with them. The reference is scanned before the fork, and the child finds it in its
  // copy of memory.
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  // The child leaves by _exit so that it does not go on into the other tests or flush output
  // buffers copied from the parent. It answers by exit code: 0 for the same scan, 1 for a
  // different one, 2 when a thread could start after all, 3 when the user or the limit could not
  // be set.
  if (child == 0) {
    // A user's processes and threads count together: root is not held to the limit, another
    // user with this one process has no room for a thread.
    if (::getuid() == 0 && ::setuid(65534) != 0) ::_exit(3);
    const rlimit one{1, 1};
    if (::setrlimit(RLIMIT_NPROC, &one) != 0) ::_exit(3);
    // A probe comes first: std::thread throws std::system_error when it cannot start, and only
    // then does the scan below show anything. Without it, a system that does not apply the limit
    // would pass for the wrong reason.
    bool started = true;
    try {
      std::thread([] {}).join();
    } catch (const std::system_error&) {
      started = false;
    }
    // The scan below is compared with == and answered by exit code, because a gtest failure
    // recorded in the child would not reach the parent.
    if (started) ::_exit(2);
    ::_exit(ScanCalendarText(text, ScanParts{8, 1}) == whole ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2 || WEXITSTATUS(status) == 3) {
    GTEST_SKIP() << "no limit of processes could keep a thread from starting here";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the parts scanned without threads differ from one scan";
}

// Two indexes are built from the same text, one over the held string and one over a file read 7
// bytes at a time, and both are finished before they are asked the same questions.
TEST(CalendarSourceTest, SearchesOverAFileReadAgainGiveWhatTheHeldTextGives) {
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
  const ScopedTimeZone zone("Europe/Berlin");
  for (const auto& [name, text] : Texts()) {
    SCOPED_TRACE(name);
    ScratchFolder folder;
    folder.Write("calendar.ics", text);
    OccurrenceIndex held(testing::ProcessZone());
    held.AddFile(CalendarSource::Held(text));
    held.Finish();
    OccurrenceIndex read(testing::ProcessZone());
    read.AddFile(Opened(
        CalendarSource::Open(*files, (folder.path() / "calendar.ics").string(), kMax, 0, 7)));
    read.Finish();
    // Month by month over 36 years, 432 searches for each text. Each window ends on the key where
    // the next begins, so December runs to 1 January of the year after.
    for (int year = 1995; year <= 2030; ++year) {
      for (int month = 1; month <= 12; ++month) {
        const LocalKey from = MakeLocalKey(year, month, 1, 0, 0, 0);
        const LocalKey until = month == 12 ? MakeLocalKey(year + 1, 1, 1, 0, 0, 0)
                                           : MakeLocalKey(year, month + 1, 1, 0, 0, 0);
        const std::vector<Occurrence> expected = held.OccurrencesIn(from, until);
        const std::vector<Occurrence>& got = read.OccurrencesIn(from, until);
        ASSERT_EQ(got.size(), expected.size()) << year << "-" << month;
        for (std::size_t i = 0; i < got.size(); ++i) {
          EXPECT_EQ(got[i].key, expected[i].key);
          EXPECT_EQ(got[i].order, expected[i].order);
          EXPECT_EQ(got[i].content, expected[i].content);
          EXPECT_EQ(read.Event(got[i].content).subject, held.Event(expected[i].content).subject);
          EXPECT_EQ(read.Event(got[i].content).categories,
                    held.Event(expected[i].content).categories);
        }
      }
    }
  }
}

// Three states of one path: the file as scanned, the same file cut short in place, and another
// file put under its name. Releasing the source before each change makes Part open the path again.
TEST(CalendarSourceTest, AFileChangedSinceItsScanGivesWhatItStillHolds) {
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
  ScratchFolder folder;
  const std::string path = (folder.path() / "calendar.ics").string();
  folder.Write("calendar.ics", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
  auto source = Opened(CalendarSource::Open(*files, path, kMax, 0, 4));
  ASSERT_TRUE(source);
  ScanCalendarSource(*source);
  std::string scratch;
  EXPECT_EQ(source->Part(0, 15, &scratch), "BEGIN:VCALENDAR");

  // Given up and opened again: the same file is read as it is now.
  source->Release();
  EXPECT_FALSE(source->open());
  // Truncating keeps the file's identity, so it still counts as the scanned one: of the 15 bytes
  // asked for, the 5 that are left come back as BEGIN.
  ASSERT_EQ(::truncate(path.c_str(), 5), 0);
  EXPECT_EQ(source->Part(0, 15, &scratch), "BEGIN");
  EXPECT_TRUE(source->open());

  // Replaced by another file: nothing of it is taken for the scanned one.
  source->Release();
  // The new file holds the very bytes that were scanned first, so only its identity can give it
  // away. Written beside the old one and then renamed over it, it exists at the same time and
  // cannot have been given the same inode number.
  folder.Write("other.ics", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
  std::filesystem::rename(folder.path() / "other.ics", path);
  EXPECT_EQ(source->Part(0, 15, &scratch), "");
}

// The calendar is 32 bytes long. With the default hold limit it is kept in memory; with a limit of
// 10 it is read from the file and text() is empty; with a largest size of 10 it is refused.
TEST(CalendarSourceTest, SmallFilesAreHeldAndOthersAreNot) {
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
  ScratchFolder folder;
  folder.Write("small.ics", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
  auto held = Opened(CalendarSource::Open(*files, (folder.path() / "small.ics").string(), kMax));
  ASSERT_TRUE(held);
  EXPECT_TRUE(held->held());
  EXPECT_EQ(held->text(), "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
  EXPECT_FALSE(held->open()) << "a held file keeps nothing open";
  auto read =
      Opened(CalendarSource::Open(*files, (folder.path() / "small.ics").string(), kMax, 10));
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->held());
  EXPECT_TRUE(read->text().empty());

  std::filesystem::create_directory(folder.path() / "folder.ics");
  EXPECT_EQ(CalendarSource::Open(*files, (folder.path() / "folder.ics").string(), kMax).reason(),
            "it is a folder");
  EXPECT_EQ(CalendarSource::Open(*files, (folder.path() / "missing.ics").string(), kMax).reason(),
            "No such file or directory");
  EXPECT_TRUE(CalendarSource::Open(*files, (folder.path() / "small.ics").string(), 10, 10)
                  .status()
                  .tooLarge());
}

// A file its folder's listing named as regular comes with no size: it is held when it fits, read
// in chunks when it does not, and refused past the largest size, as a file looked at first is.
TEST(CalendarSourceTest, AListedFileOfUnknownSizeIsHeldOrChunkedByWhatItHolds) {
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
  ScratchFolder folder;
  const std::string text = "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n";
  folder.Write("listed.ics", text);
  const std::string path = (folder.path() / "listed.ics").string();
  const FileStatus listed{FileKind::kRegular, {}, FileStatus::kSizeUnknown};
  // The hold limit is inclusive: 32 bytes are held under a limit of 32, and below, with a limit of
  // 31, the same file is read in chunks.
  auto held = Opened(CalendarSource::Open(*files, path, listed, kMax, text.size()));
  ASSERT_TRUE(held);
  EXPECT_TRUE(held->held());
  EXPECT_EQ(held->text(), text);
  auto chunked = Opened(CalendarSource::Open(*files, path, listed, kMax, text.size() - 1, 4));
  ASSERT_TRUE(chunked);
  EXPECT_FALSE(chunked->held());
  std::string scratch;
  EXPECT_EQ(chunked->Part(0, 15, &scratch), "BEGIN:VCALENDAR");
  // Both limits are 31 here, one byte under the file, so neither holding nor chunking is allowed
  // and the open itself must fail.
  const Status refused =
      CalendarSource::Open(*files, path, listed, text.size() - 1, text.size() - 1).status();
  EXPECT_TRUE(refused.tooLarge()) << refused.reason();
  EXPECT_EQ(
      CalendarSource::Open(*files, (folder.path() / "gone.ics").string(), listed, kMax).reason(),
      "No such file or directory");
}

}  // namespace
}  // namespace wendalore
