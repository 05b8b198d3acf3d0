// The running program file.
#pragma once

#include <memory>
#include <string>

namespace wendalore {

class ProgramFile {
 public:
  ProgramFile() = default;
  ProgramFile(const ProgramFile&) = delete;
  ProgramFile& operator=(const ProgramFile&) = delete;
  virtual ~ProgramFile() = default;
  // The full path of the program file with links resolved; empty when it cannot be had.
  virtual std::u16string GetModuleFileName() = 0;
};

// The running program as /proc/self/exe names it; looked up once and kept for the object's life.
std::unique_ptr<ProgramFile> CreateRunningProgramFile();

}  // namespace wendalore
