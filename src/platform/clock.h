// The local clock.
#pragma once

#include <memory>

#include "platform/types.h"

namespace wendalore {

class Clock {
 public:
  Clock() = default;
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;
  virtual ~Clock() = default;
  // The current local date and time in the process's time zone.
  virtual SYSTEMTIME GetLocalTime() = 0;
};

// The machine's clock in the process's time zone.
std::unique_ptr<Clock> CreateSystemClock();

}  // namespace wendalore
