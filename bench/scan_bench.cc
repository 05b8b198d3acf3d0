// The first pass over a calendar of 10,000 and of 100,000 events held in memory, in one part and
// in parts on 2, 4 and 8 threads, as a run's index is made.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <string>

#include "generated_calendar.h"
#include "platform/appointments/ics_scan.h"

namespace {

const std::string& CalendarOf(int events) {
  static std::map<int, std::string> texts;
  auto [it, added] = texts.try_emplace(events);
  if (added) it->second = bench::GenerateCalendar(events);
  return it->second;
}

void BM_ScanCalendar(benchmark::State& state) {
  const std::string& text = CalendarOf(static_cast<int>(state.range(0)));
  wendalore::ScanParts parts = wendalore::DefaultScanParts();
  parts.threads = static_cast<std::size_t>(state.range(1));
  std::size_t events = 0;
  for (auto _ : state) {
    events = wendalore::ScanCalendarText(text, parts).events.size();
    benchmark::DoNotOptimize(events);
  }
  state.counters["events"] = static_cast<double>(events);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ScanCalendar)
    ->ArgsProduct({{10000, 100000}, {1, 2, 4, 8}})
    ->ArgNames({"events", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
