// Holiday calendars held in memory: the days each path marks, month by month, and every
// question asked.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "render/holiday_calendars.h"

namespace wendalore::testing {

class FakeHolidayCalendars final : public HolidayCalendars {
 public:
  // Marks `day` of `month` in `year` in the calendar at `path`; a path never marked is unreadable.
  void Mark(const std::u16string& path, int year, int month, int day) {
    calendars[path][{year, month}] |= std::uint32_t{1} << day;
  }
  bool HolidaysIn(const std::u16string& path, CivilDate month, std::uint32_t* days) override {
    asked.push_back(path);
    *days = 0;
    const auto calendar = calendars.find(path);
    if (calendar == calendars.end()) return false;
    const auto found = calendar->second.find({month.Year(), month.Month()});
    if (found != calendar->second.end()) *days = found->second;
    return true;
  }

  std::map<std::u16string, std::map<std::tuple<int, int>, std::uint32_t>> calendars;
  std::vector<std::u16string> asked;  // the paths, in the order asked
};

}  // namespace wendalore::testing
