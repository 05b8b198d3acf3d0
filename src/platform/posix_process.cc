#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>

#include "platform/process.h"

// Present when a sanitizer runtime is linked in.
extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace wendalore {

SettledProcess::SettledProcess() {
  std::signal(SIGXFSZ, SIG_IGN);
  stderrCopy_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  // Sanitizer reports, up to the leak check at exit, go to the original stderr.
  if (__sanitizer_set_report_fd && stderrCopy_ >= 0) {
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(stderrCopy_)));
  }
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, STDERR_FILENO);
    if (null != STDERR_FILENO) ::close(null);
  }
}

SettledProcess::~SettledProcess() {
  // A sanitizer still reports there after main returns.
  if (stderrCopy_ >= 0 && !__sanitizer_set_report_fd) ::close(stderrCopy_);
}

void SettledProcess::WriteToStderr(std::string_view text) const {
  if (stderrCopy_ < 0) return;
  while (!text.empty()) {
    const ssize_t n = ::write(stderrCopy_, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace wendalore
