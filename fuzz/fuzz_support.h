// What the fuzz targets share: the tests' scratch folder and in-memory file system, and a watch
// on stdout/stderr, which library code must never write to.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "support/memory_files.h"
#include "support/scratch_folder.h"

// Present when a sanitizer is linked in; the replay of the normal build has none.
extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace wendalore::fuzz {

using testing::MemoryFileSystem;
using testing::ScratchFolder;

// Sends stdout and stderr to a capture file, so that anything library code prints during an
// input is caught: the input then ends with the captured text and an abort. Sanitizer reports
// and whatever the fuzzing engine prints between inputs go on to the real stderr.
class OutputWatch {
 public:
  OutputWatch() {
    realStderr_ = ::dup(2);
    char name[] = "/tmp/wendalore-fuzz-output-XXXXXX";
    capture_ = ::mkstemp(name);
    if (realStderr_ < 0 || capture_ < 0) std::abort();
    ::unlink(name);
  }
  ~OutputWatch() {
    if (!redirected_) return;
    std::fflush(stdout);
    std::fflush(stderr);
    Forward(Size());
  }
  // Called at the start of every input.
  void Begin() {
    if (!redirected_) {
      std::fflush(stdout);
      std::fflush(stderr);
      if (__sanitizer_set_report_fd) {
        __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(realStderr_)));
      }
      ::dup2(capture_, 1);
      ::dup2(capture_, 2);
      redirected_ = true;
    }
    std::fflush(stderr);
    Forward(Size());
  }
  // Called at the end of every input.
  void End() {
    std::fflush(stdout);
    std::fflush(stderr);
    const off_t size = Size();
    if (size == seen_) return;
    const char header[] = "\n*** library code wrote to stdout/stderr:\n";
    Ignore(::write(realStderr_, header, sizeof header - 1));
    Forward(size);
    Ignore(::write(realStderr_, "\n", 1));
    std::abort();
  }

 private:
  static void Ignore(ssize_t) {}
  off_t Size() const {
    struct stat st {};
    return ::fstat(capture_, &st) == 0 ? st.st_size : seen_;
  }
  // Copies what was captured up to `size` to the real stderr.
  void Forward(off_t size) {
    char buffer[4096];
    while (seen_ < size) {
      const ssize_t n = ::pread(capture_, buffer, sizeof buffer, seen_);
      if (n <= 0) break;
      Ignore(::write(realStderr_, buffer, static_cast<std::size_t>(n)));
      seen_ += n;
    }
    seen_ = size;
  }

  int realStderr_ = -1;
  int capture_ = -1;
  off_t seen_ = 0;
  bool redirected_ = false;
};

inline OutputWatch& Watch() {
  static OutputWatch watch;
  return watch;
}

// Marks one input for the output watch.
class WatchedInput {
 public:
  WatchedInput() { Watch().Begin(); }
  ~WatchedInput() { Watch().End(); }
  WatchedInput(const WatchedInput&) = delete;
  WatchedInput& operator=(const WatchedInput&) = delete;
};

}  // namespace wendalore::fuzz
