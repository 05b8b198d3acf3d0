// Searches the appointment store over one hostile .ics file.
//
// Input: a first byte, then either (first byte below 0x80) two bytes that choose a month from
// 1990 to 2049 and one that chooses a category, followed by the file; or (0x80 and above) a
// search written as the seeds write it (see ReadQueryLine) up to the first newline, followed
// by the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/appointments/appointments.h"
#include "platform/appointments/ics_scan.h"
#include "platform/appointments/libical_store.h"
#include "platform/text.h"
#include "support/fake_services.h"
#include "support/recording_explain.h"

using namespace wendalore;

namespace {

constexpr std::int64_t kMaxSearchedSeconds = std::int64_t{400} * 24 * 3600;

fuzz::ScratchFolder& Scratch() {
  static fuzz::ScratchFolder folder;
  return folder;
}

int DaysIn(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// The search the month grid makes for one month: for its icons, or (`covering`) for its
// holidays.
AppointmentQuery MonthQuery(int year, int month, const std::string& category,
                            bool covering = false) {
  AppointmentQuery query = DaysQuery(year, month, 1, DaysIn(year, month), covering);
  if (!category.empty()) query.category = Utf8ToUtf16(category);
  return query;
}

// A search read from a line in the form of the seeds, e.g.
//   [End] >= "2008/02/01 0:00" AND [Start] <= "2008/02/29 23:59" AND [Categories] = "Work"
// the first two quoted minutes bound the window (the second one whole), a leading [End] makes
// it a covering one, a quoted text after "[Categories] = " is the category (quotes doubled).
// False when the two minutes cannot be read.
bool ReadQueryLine(std::string_view line, AppointmentQuery* query) {
  LocalKey bounds[2] = {};
  std::size_t at = 0;
  for (LocalKey& bound : bounds) {
    at = line.find('"', at);
    if (at == std::string_view::npos) return false;
    const std::string text(line.substr(at + 1, 24));
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    if (std::sscanf(text.c_str(), "%5d/%2d/%2d %2d:%2d", &year, &month, &day, &hour, &minute) !=
        5) {
      return false;
    }
    bound = MakeLocalKey(year, month, day, hour, minute, 0);
    at = line.find('"', at + 1);
    if (at == std::string_view::npos) return false;
    ++at;
  }
  *query = AppointmentQuery{};
  query->from = bounds[0];
  query->until = bounds[1] + 60;
  query->covering = line.substr(0, 5) == "[End]";
  constexpr std::string_view kCategory = "[Categories] = \"";
  const std::size_t category = line.find(kCategory, at);
  if (category != std::string_view::npos) {
    std::string text;
    for (std::size_t i = category + kCategory.size(); i < line.size(); ++i) {
      if (line[i] != '"') {
        text += line[i];
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        text += '"';
        ++i;
      } else {
        break;
      }
    }
    query->category = Utf8ToUtf16(text);
  }
  return true;
}

// Every match of one search, with a sanity check of what is delivered.
void Search(AppointmentStore& store, const AppointmentQuery& query) {
  Appointment item;
  bool found = false;
  if (store.Find(query, &item, &found) != S_OK) return;
  SYSTEMTIME previous{};
  bool first = true;
  while (found) {
    const SYSTEMTIME& s = item.start;
    if (s.wMonth < 1 || s.wMonth > 12 || s.wDay < 1 || s.wDay > 31 || s.wHour > 23 ||
        s.wMinute > 59 || s.wSecond > 59) {
      std::abort();
    }
    const auto key = [](const SYSTEMTIME& t) {
      const std::uint64_t day = (std::uint64_t{t.wYear} * 16 + t.wMonth) * 32 + t.wDay;
      return (day * 24 + t.wHour) * 3600 + t.wMinute * 60 + t.wSecond;
    };
    // Delivered in start order, each ending no earlier than it starts.
    if (!first && key(s) < key(previous)) std::abort();
    if (key(item.end) < key(s)) std::abort();
    previous = s;
    first = false;
    if (store.FindNext(&item, &found) != S_OK) std::abort();
  }
}

// A calendar scanned in parts at once gives what one scan gives, wherever the parts begin.
void ScanInParts(std::string_view text) {
  const ScannedCalendar whole = ScanCalendarText(text, ScanParts{1});
  for (const std::size_t parts : {2, 5}) {
    if (!(ScanCalendarText(text, ScanParts{parts, 1}) == whole)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Watch();
  // A zone with daylight saving time unless the run chose one.
  setenv("TZ", "Europe/Berlin", 0);
  tzset();
  Scratch();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::WatchedInput watched;
  if (size < 1) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto mode = static_cast<std::uint8_t>(input[0]);
  input.remove_prefix(1);

  AppointmentQuery queries[4];
  int searches = 0;
  if (mode < 0x80) {
    if (input.size() < 3) return 0;
    const int year = 1990 + static_cast<std::uint8_t>(input[0]) % 60;
    const int month = 1 + static_cast<std::uint8_t>(input[1]) % 12;
    static const char* const kCategories[] = {"",         "Work",       "Birthday", "Holiday",
                                              "Personal", "\"Quoted\"", "Business", "Meeting"};
    const std::string category = kCategories[static_cast<std::uint8_t>(input[2]) % 8];
    input.remove_prefix(3);
    queries[searches++] = MonthQuery(year, month, "");
    queries[searches++] = MonthQuery(year, month, category);
    queries[searches++] =
        month == 1 ? MonthQuery(year - 1, 12, "") : MonthQuery(year, month - 1, "");
    queries[searches++] = MonthQuery(year, month, "", true);
  } else {
    const std::size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    // The work of a search grows with the occurrences it finds; searches over centuries are
    // slow without being faulty, and the month grid never makes them.
    if (!ReadQueryLine(line, &queries[0])) return 0;
    if (queries[0].until - queries[0].from > kMaxSearchedSeconds) return 0;
    ++searches;
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  }

  ScanInParts(input);
  const std::string folder = Scratch().Directory() + "Calendar";
  Scratch().Write("Calendar/fuzz.ics", input);
  static const std::unique_ptr<FileSystem> disk = CreatePosixFileSystem();
  testing::RecordingExplain explain;
  const std::unique_ptr<AppointmentStore> store = CreateCalendarFolderStore(*disk, folder, testing::ProcessZone(), explain);
  if (!store || store->Logon() != S_OK) std::abort();
  for (int i = 0; i < searches; ++i) Search(*store, queries[i]);
  store->Logoff();
  return 0;
}
