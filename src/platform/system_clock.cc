/*
 * Reads the system time in UTC and turns its seconds into broken-down local time through a zone
 * that it only refers to, so the zone must outlive the clock.
 */
#include <sys/time.h>

#include "platform/clock.h"

namespace wendalore {
namespace {

class SystemClock final : public Clock {
 public:
  explicit SystemClock(const LocalZone& zone) : zone_(zone) {}

  SYSTEMTIME GetLocalTime() override {
    timeval now{};
    gettimeofday(&now, nullptr);
    LocalKey key = 0;
    // When the zone cannot convert the time, key 0 is used, still with the current milliseconds.
    if (!zone_.LocalKeyFromUtc(now.tv_sec, &key)) key = 0;
    SYSTEMTIME st = SystemTimeFromLocalKey(key);
    st.wMilliseconds = static_cast<std::uint16_t>(now.tv_usec / 1000);
    return st;
  }

 private:
  const LocalZone& zone_;
};

}  // namespace

std::unique_ptr<Clock> CreateSystemClock(const LocalZone& zone) {
  return std::make_unique<SystemClock>(zone);
}

}  // namespace wendalore
