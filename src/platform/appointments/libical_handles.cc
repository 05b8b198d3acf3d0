#include "platform/appointments/libical_handles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace wendalore {
namespace {

// libical's parser prints a warning on stderr for some damaged text (an END line without its
// BEGIN) and offers no way to turn that off; while it runs, stderr goes to /dev/null.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ < 0) return;
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const bool quiet = null >= 0 && ::dup2(null, STDERR_FILENO) >= 0;
    if (null >= 0) ::close(null);
    if (!quiet) {
      ::close(saved_);
      saved_ = -1;
    }
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

icaltimetype IcalTime(const RuleTime& r) {
  icaltimetype t = icaltime_null_time();
  t.year = r.year;
  t.month = r.month;
  t.day = r.day;
  t.hour = r.hour;
  t.minute = r.minute;
  t.second = r.second;
  t.is_date = r.isDate ? 1 : 0;
  if (r.isUtc) t.zone = icaltimezone_get_utc_timezone();
  return t;
}

RuleTime RuleTimeOf(const icaltimetype& t) {
  return RuleTime{t.year,   t.month,  t.day,          t.hour,
                  t.minute, t.second, t.is_date != 0, icaltime_is_utc(t) != 0};
}

ComponentPtr ParseComponent(std::string_view text) {
  const std::string copy(text);
  const QuietStderr quiet;
  ComponentPtr component(icalparser_parse_string(copy.c_str()));
  icalerror_clear_errno();
  return component;
}

}  // namespace wendalore
