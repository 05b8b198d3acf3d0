// A month grid's appointment searches over generated calendars of 1,000, 10,000 and 100,000
// events, half of them recurring: open the store, then the three searches of three icon rules,
// reading every match, with a fresh store each time as in a run.
//
//   appointment_store_bench                    the benchmark
//   appointment_store_bench --generate N DIR   writes DIR/calendar.ics with N events
//   appointment_store_bench --run DIR          one run over DIR: time and peak memory
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "generated_calendar.h"
#include "month_search.h"
#include "platform/text.h"

namespace {

bool WriteCalendar(int events, const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::ofstream file(std::filesystem::path(folder) / "calendar.ics", std::ios::binary);
  const std::string text = bench::GenerateCalendar(events);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(file);
}

// The three searches of a June 2025 grid with the rules "all", "Work" and "Birthday".
std::size_t MonthRun(const std::string& folder) {
  const wendalore::AppointmentQuery month = wendalore::DaysQuery(2025, 6, 1, 30, false);
  wendalore::AppointmentQuery work = month;
  work.category = u"Work";
  wendalore::AppointmentQuery birthdays = month;
  birthdays.category = u"Birthday";
  return bench::CountMatches(folder, {month, work, birthdays});
}

const std::string& FolderFor(int events) {
  static std::map<int, std::string> folders;
  auto [it, added] = folders.try_emplace(events);
  if (added) {
    it->second = (std::filesystem::temp_directory_path() /
                  ("wendalore-bench-" + std::to_string(getpid()) + "-" + std::to_string(events)))
                     .string();
    WriteCalendar(events, it->second);
  }
  return it->second;
}

void BM_MonthGridRun(benchmark::State& state) {
  const std::string& folder = FolderFor(static_cast<int>(state.range(0)));
  std::size_t matches = 0;
  for (auto _ : state) {
    matches = MonthRun(folder);
    benchmark::DoNotOptimize(matches);
  }
  std::error_code error;
  state.counters["calendar_bytes"] = static_cast<double>(
      std::filesystem::file_size(std::filesystem::path(folder) / "calendar.ics", error));
  state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(BM_MonthGridRun)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void RemoveFolders() {
  for (const int events : {1000, 10000, 100000}) {
    std::error_code error;
    std::filesystem::remove_all(
        std::filesystem::temp_directory_path() /
            ("wendalore-bench-" + std::to_string(getpid()) + "-" + std::to_string(events)),
        error);
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("TZ", "Europe/Berlin", 0);
  tzset();
  if (argc == 4 && std::strcmp(argv[1], "--generate") == 0) {
    return WriteCalendar(std::atoi(argv[2]), argv[3]) ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "--run") == 0) {
    const auto start = std::chrono::steady_clock::now();
    const std::size_t matches = MonthRun(argv[2]);
    const auto end = std::chrono::steady_clock::now();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("matches %zu time %.1f ms peak_rss %ld KiB\n", matches,
                std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemoveFolders();
  return 0;
}
