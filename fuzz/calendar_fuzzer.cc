// Searches the appointment store over one hostile .ics file.
//
// Input: a first byte, then either (first byte below 0x80) two bytes that choose a month from
// 1990 to 2049 and one that chooses a category, followed by the file; or (0x80 and above) a
// restriction text up to the first newline, followed by the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/appointments/appointment_restriction.h"
#include "platform/appointments/appointments.h"
#include "platform/appointments/libical_store.h"
#include "platform/text.h"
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

// The restriction the month grid writes for one month: for its icons, or (`covering`) for its
// holidays.
std::u16string MonthRestriction(int year, int month, const std::string& category,
                                bool covering = false) {
  char text[160];
  std::snprintf(text, sizeof text,
                "%s >= \"%04d/%02d/01 0:00\" AND [Start] <= \"%04d/%02d/%02d 23:59\" ",
                covering ? "[End]" : "[Start]", year, month, year, month, DaysIn(year, month));
  std::string restriction = text;
  if (!category.empty()) {
    restriction += "AND [Categories] = \"";
    for (const char c : category) {
      restriction += c;
      if (c == '"') restriction += '"';
    }
    restriction += "\" ";
  }
  return Utf8ToUtf16(restriction);
}

// Every match of one search, with a sanity check of what is delivered.
void Search(AppointmentStore& store, std::u16string_view restriction) {
  Appointment item;
  bool found = false;
  if (store.Find(restriction, &item, &found) != S_OK) return;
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

  std::u16string restrictions[4];
  int searches = 0;
  if (mode < 0x80) {
    if (input.size() < 3) return 0;
    const int year = 1990 + static_cast<std::uint8_t>(input[0]) % 60;
    const int month = 1 + static_cast<std::uint8_t>(input[1]) % 12;
    static const char* const kCategories[] = {"",         "Work",       "Birthday", "Holiday",
                                              "Personal", "\"Quoted\"", "Business", "Meeting"};
    const std::string category = kCategories[static_cast<std::uint8_t>(input[2]) % 8];
    input.remove_prefix(3);
    restrictions[searches++] = MonthRestriction(year, month, "");
    restrictions[searches++] = MonthRestriction(year, month, category);
    restrictions[searches++] =
        month == 1 ? MonthRestriction(year - 1, 12, "") : MonthRestriction(year, month - 1, "");
    restrictions[searches++] = MonthRestriction(year, month, "", true);
  } else {
    const std::size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    restrictions[searches++] = Utf8ToUtf16(line);
    // The work of a search grows with the occurrences it finds; searches over centuries are
    // slow without being faulty, and the month grid never makes them.
    AppointmentRestriction parsed;
    if (ParseAppointmentRestriction(restrictions[0], &parsed) &&
        parsed.until - parsed.from > kMaxSearchedSeconds) {
      return 0;
    }
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  }

  const std::string folder = Scratch().Directory() + "Calendar";
  Scratch().Write("Calendar/fuzz.ics", input);
  static const std::unique_ptr<FileSystem> disk = CreatePosixFileSystem();
  testing::RecordingExplain explain;
  const std::unique_ptr<AppointmentStore> store = CreateCalendarFolderStore(*disk, folder, explain);
  if (!store || store->Logon() != S_OK) std::abort();
  for (int i = 0; i < searches; ++i) Search(*store, restrictions[i]);
  store->Logoff();
  return 0;
}
