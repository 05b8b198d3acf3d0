/*
 * Finds the running program's path through the /proc/self/exe link on the first call and keeps the
 * answer for later ones, an empty one after a failure included.
 */
#include <unistd.h>

#include <vector>

#include "platform/program.h"
#include "platform/text.h"

namespace wendalore {
namespace {

class ProcProgramFile final : public ProgramFile {
 public:
  std::u16string GetModuleFileName() override {
    if (!looked_up_) {
      looked_up_ = true;
      std::vector<char> buffer(4096);
      const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
      // readlink cuts a long path without an error, so a completely filled buffer counts as a
      // failure.
      if (n > 0 && static_cast<std::size_t>(n) < buffer.size()) {
        path_ = Utf8ToUtf16(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
      }
    }
    return path_;
  }

 private:
  bool looked_up_ = false;
  std::u16string path_;
};

}  // namespace

std::unique_ptr<ProgramFile> CreateRunningProgramFile() {
  return std::make_unique<ProcProgramFile>();
}

}  // namespace wendalore
