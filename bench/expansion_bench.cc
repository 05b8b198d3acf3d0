// One month's search over calendars whose series began long ago or recur every second: a fresh
// store each time, as in a run, reading every match.
//   2,000 series "last weekday of the month" from 1997, COUNT=400, searched in March 2026;
//   1,000 series twice a day, COUNT=8,000, from 2014 on;
//   1,000 series of every second from 1 January 2026.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "month_search.h"

namespace {

std::string Event(int i, const std::string& start, const std::string& rule) {
  std::string e = "BEGIN:VEVENT\r\nUID:e";
  e += std::to_string(i);
  e += "\r\nSUMMARY:e";
  e += std::to_string(i);
  e += "\r\nDTSTART:";
  e += start;
  e += "\r\nRRULE:";
  e += rule;
  e += "\r\nEND:VEVENT\r\n";
  return e;
}

std::string GenerateCalendar(int kind) {
  std::string out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
  char start[32];
  for (int i = 0; i < (kind == 0 ? 2000 : 1000); ++i) {
    if (kind == 0) {
      std::snprintf(start, sizeof start, "19970131T%02d%02d00", 8 + i % 10, i % 60);
      out += Event(i, start, "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;COUNT=400");
    } else if (kind == 1) {
      // Every third day from 1 June 2014.
      const std::chrono::year_month_day day(std::chrono::sys_days(std::chrono::year{2014} / 6 / 1) +
                                            std::chrono::days{3 * i});
      std::snprintf(start, sizeof start, "%04d%02u%02uT090000", static_cast<int>(day.year()),
                    static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
      out += Event(i, start, "FREQ=DAILY;BYHOUR=9,17;COUNT=8000");
    } else {
      std::snprintf(start, sizeof start, "20260101T00%02d%02d", i / 60, i % 60);
      out += Event(i, start, "FREQ=SECONDLY");
    }
  }
  return out + "END:VCALENDAR\r\n";
}

const std::string& FolderFor(int kind) {
  static std::map<int, std::string> folders;
  auto [it, added] = folders.try_emplace(kind);
  if (added) {
    it->second =
        (std::filesystem::temp_directory_path() /
         ("wendalore-expansion-bench-" + std::to_string(getpid()) + "-" + std::to_string(kind)))
            .string();
    std::error_code error;
    std::filesystem::create_directories(it->second, error);
    std::ofstream file(std::filesystem::path(it->second) / "calendar.ics", std::ios::binary);
    file << GenerateCalendar(kind);
  }
  return it->second;
}

std::size_t MonthRun(const std::string& folder) {
  return bench::CountMatches(folder, {wendalore::DaysQuery(2026, 3, 1, 31, false)});
}

void BM_OldAndFineSeries(benchmark::State& state) {
  const std::string& folder = FolderFor(static_cast<int>(state.range(0)));
  std::size_t matches = 0;
  for (auto _ : state) {
    matches = MonthRun(folder);
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = static_cast<double>(matches);
}
// 0: last weekday since 1997, 1: twice daily with COUNT, 2: every second.
BENCHMARK(BM_OldAndFineSeries)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("TZ", "UTC", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  for (const int kind : {0, 1, 2}) {
    std::error_code error;
    std::filesystem::remove_all(FolderFor(kind), error);
  }
  return 0;
}
