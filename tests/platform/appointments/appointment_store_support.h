// Helpers shared by the appointment store tests: a fixed process time zone and searches of
// windows written as minutes.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/appointments/appointments.h"
#include "platform/appointments/libical_store.h"
#include "platform/text.h"
#include "support/scratch_folder.h"

namespace wendalore {
namespace appointment_test {

// Sets TZ for the life of the object and puts back what was there.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;
  ~ScopedTimeZone() {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> previous_;
};

using testing::ScratchFolder;

// The real-world calendars of tests/data/ics-samples (see the README there).
inline std::filesystem::path SamplesFolder() {
  return std::filesystem::path(WENDALORE_SOURCE_DIR "/tests/data/ics-samples");
}

inline std::filesystem::path SamplePath(const std::string& name) { return SamplesFolder() / name; }

inline std::filesystem::path FixturePath(const std::string& name) {
  return std::filesystem::path(WENDALORE_SOURCE_DIR "/tests/data/ics") / name;
}

// "yyyy/MM/dd H:mm" as a local key; a text of another form fails the test and gives 0.
inline LocalKey Minute(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  if (std::sscanf(text.c_str(), "%d/%d/%d %d:%d", &year, &month, &day, &hour, &minute) != 5) {
    ADD_FAILURE() << "not a minute: " << text;
    return 0;
  }
  return MakeLocalKey(year, month, day, hour, minute, 0);
}

// The appointments that start from minute `from` to minute `to`, both whole, optionally of a
// category.
inline AppointmentQuery Restriction(const std::string& from, const std::string& to,
                                    const std::optional<std::string>& category = std::nullopt) {
  AppointmentQuery query;
  query.from = Minute(from);
  query.until = Minute(to) + 60;
  if (category) query.category = Utf8ToUtf16(*category);
  return query;
}

// What covers the minutes from `from` to `to`.
inline AppointmentQuery Covering(const std::string& from, const std::string& to) {
  AppointmentQuery query = Restriction(from, to);
  query.covering = true;
  return query;
}

// "yyyy-mm-dd hh:mm to yyyy-mm-dd hh:mm subject", with " (all day)" for all-day ones.
inline std::string DescribeSpan(const Appointment& a) {
  char when[64];
  std::snprintf(when, sizeof when, "%04u-%02u-%02u %02u:%02u to %04u-%02u-%02u %02u:%02u ",
                a.start.wYear, a.start.wMonth, a.start.wDay, a.start.wHour, a.start.wMinute,
                a.end.wYear, a.end.wMonth, a.end.wDay, a.end.wHour, a.end.wMinute);
  return when + Utf16ToUtf8(a.subject) + (a.allDay ? " (all day)" : "");
}

inline std::string Describe(const Appointment& a) {
  char when[32];
  std::snprintf(when, sizeof when, "%04u-%02u-%02u %02u:%02u", a.start.wYear, a.start.wMonth,
                a.start.wDay, a.start.wHour, a.start.wMinute);
  return std::string(when) + " " + Utf16ToUtf8(a.subject);
}

struct SearchResult {
  HRESULT hr = S_OK;
  std::vector<std::string> found;  // "yyyy-mm-dd hh:mm subject", in delivery order
  std::vector<Appointment> items;
  std::vector<std::string> spans() const {
    std::vector<std::string> texts;
    for (const Appointment& a : items) texts.push_back(DescribeSpan(a));
    return texts;
  }
};

inline SearchResult Search(AppointmentStore& store, const AppointmentQuery& query) {
  SearchResult result;
  Appointment item;
  bool found = false;
  result.hr = store.Find(query, &item, &found);
  for (int guard = 0; SUCCEEDED(result.hr) && found && guard < 1'000'000; ++guard) {
    result.found.push_back(Describe(item));
    result.items.push_back(item);
    result.hr = store.FindNext(&item, &found);
  }
  return result;
}

// The month's appointments as the icons search them, or (`covering`) as holidays do.
inline SearchResult SearchMonth(AppointmentStore& store, int year, int month,
                                const std::optional<std::string>& category = std::nullopt,
                                bool covering = false) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int last = kDays[month - 1];
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) last = 29;
  char from[32];
  char to[32];
  std::snprintf(from, sizeof from, "%04d/%02d/01 0:00", year, month);
  std::snprintf(to, sizeof to, "%04d/%02d/%02d 23:59", year, month, last);
  return Search(store, covering ? Covering(from, to) : Restriction(from, to, category));
}

}  // namespace appointment_test
}  // namespace wendalore
