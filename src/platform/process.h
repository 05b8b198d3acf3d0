// The process around a run: signals and the standard streams.
#pragma once

#include <string_view>

namespace wendalore {

// Settles the process for a run and owns what that keeps: a file-size limit makes a write fail
// instead of ending the run, and stderr points at /dev/null so that no library can print. The
// original stderr stays reachable through a private duplicate, for explanations the user asks
// for; in a sanitizer build the sanitizer's reports go there too, so that they are seen.
class SettledProcess {
 public:
  SettledProcess();
  ~SettledProcess();
  SettledProcess(const SettledProcess&) = delete;
  SettledProcess& operator=(const SettledProcess&) = delete;

  // Writes `text` whole to the original stderr; nothing when there was none.
  void WriteToStderr(std::string_view text) const;

 private:
  int stderrCopy_ = -1;
};

}  // namespace wendalore
