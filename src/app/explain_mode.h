// How a run explains itself: what the user asked for in WENDALORE_LOG, the sink the lines go to
// and the file system of a run that may write nothing.
#pragma once

#include <string>
#include <string_view>

#include "platform/environment.h"
#include "platform/explain.h"
#include "platform/files.h"
#include "platform/process.h"

namespace wendalore {

enum class ExplainMode {
  kSilent,   // as every run is by default
  kExplain,  // WENDALORE_LOG=1: explain, change nothing else
  kCheck,    // WENDALORE_LOG=check: explain and write no file
};

// WENDALORE_LOG=1 or =check; any other value, or none, is silent.
ExplainMode ReadExplainMode(Environment& environment);

// Each line, prefixed "wendalore: ", on the stderr the process had before it was settled.
class StderrExplain final : public Explain {
 public:
  StderrExplain(const SettledProcess& process, bool thorough)
      : process_(process), thorough_(thorough) {}
  bool Listening() const override { return true; }
  bool Thorough() const override { return thorough_; }
  void Say(std::string_view line) override { process_.WriteToStderr(ExplainLine(line)); }

 private:
  const SettledProcess& process_;
  bool thorough_;
};

// Reads through `target` and writes nothing: every write fails, with what would stand against
// it, or else that none is made.
class NoWriteFileSystem final : public ForwardingFileSystem {
 public:
  explicit NoWriteFileSystem(FileSystem& target) : ForwardingFileSystem(target) {}
  ErrorOr<std::unique_ptr<File>> Open(const std::string& path, FileOpenMode mode) override;
  ErrorOr<WrittenFile> WriteAtomically(const std::string& path, std::string_view bytes) override;
  ErrorOr<WrittenFile> WriteAtomicallyUnsynced(const std::string& path,
                                               std::string_view bytes) override;
  // The writes refused that would have been made: nothing stood against them.
  int WouldHaveWritten() const { return wouldHaveWritten_; }

 private:
  // What would stand against the write, or else that none is made; `counted` writes that nothing
  // stood against count as would-be writes.
  Status Refused(const std::string& path, bool counted);
  int wouldHaveWritten_ = 0;
};

}  // namespace wendalore
