// A clock, a time zone, a program file and an environment of the test's choice.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/local_time.h"
#include "platform/program.h"

namespace wendalore::testing {

// A clock that starts at a fixed time and moves one second on at every reading.
class SteppingClock final : public Clock {
 public:
  explicit SteppingClock(SYSTEMTIME start) : now_(start) {}
  SYSTEMTIME GetLocalTime() override {
    ++readings;
    SYSTEMTIME t = now_;
    now_.wSecond = static_cast<std::uint16_t>((now_.wSecond + 1) % 60);
    return t;
  }
  int readings = 0;

 private:
  SYSTEMTIME now_;
};

// A zone a fixed number of seconds east of UTC, whatever TZ says; or, with no offset, one that
// can convert nothing. Keeps the last instant it was asked about.
class FixedOffsetZone final : public LocalZone {
 public:
  explicit FixedOffsetZone(std::optional<std::int64_t> offsetSeconds) : offset_(offsetSeconds) {}
  bool LocalKeyFromUtc(std::int64_t utcSeconds, LocalKey* key) const override {
    asked = utcSeconds;
    if (!offset_) return false;
    *key = utcSeconds + *offset_;
    return true;
  }
  mutable std::optional<std::int64_t> asked;

 private:
  std::optional<std::int64_t> offset_;
};

// The process's own zone (TZ, as the test sets it), for tests of what the real zone gives.
inline const LocalZone& ProcessZone() {
  static const std::unique_ptr<LocalZone> zone = CreateProcessZone();
  return *zone;
}

// A program file at a path of the test's choice.
class FixedProgram final : public ProgramFile {
 public:
  explicit FixedProgram(std::u16string path) : path_(std::move(path)) {}
  std::u16string GetModuleFileName() override { return path_; }

 private:
  std::u16string path_;
};

// An environment of the test's choice.
class FixedEnvironment final : public Environment {
 public:
  explicit FixedEnvironment(std::map<std::string, std::string> values)
      : values_(std::move(values)) {}
  std::optional<std::string> Get(const std::string& name) override {
    const auto found = values_.find(name);
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace wendalore::testing
