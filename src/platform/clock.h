// The local clock.
#pragma once

#include <memory>

#include "platform/local_time.h"
#include "platform/types.h"

namespace wendalore {

class Clock {
 public:
  Clock() = default;
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;
  virtual ~Clock() = default;
  // The current local date and time.
  virtual SYSTEMTIME GetLocalTime() = 0;
};

// The machine's clock read in `zone`, which must outlive the clock. A time the zone cannot
// convert reads as 1 January 1970 UTC.
std::unique_ptr<Clock> CreateSystemClock(const LocalZone& zone);

}  // namespace wendalore
