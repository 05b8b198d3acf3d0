/*
 * Works out from WENDALORE_LOG how a run explains itself, and keeps a checking run from writing.
 * Opens of existing files are forwarded, while other opens and both atomic writes end in Refused,
 * which always returns an error.
 */
#include "app/explain_mode.h"

namespace wendalore {

ExplainMode ReadExplainMode(Environment& environment) {
  const std::optional<std::string> value = environment.Get("WENDALORE_LOG");
  // An unset variable is an empty optional, which equals no string, so it ends as silent.
  if (value == "1") return ExplainMode::kExplain;
  if (value == "check") return ExplainMode::kCheck;
  return ExplainMode::kSilent;
}

ErrorOr<std::unique_ptr<File>> NoWriteFileSystem::Open(const std::string& path, FileOpenMode mode) {
  // Passing false keeps a refused open out of the would-be count.
  if (mode != FileOpenMode::kReadExisting) return Refused(path, false);
  return ForwardingFileSystem::Open(path, mode);
}

ErrorOr<WrittenFile> NoWriteFileSystem::WriteAtomically(const std::string& path, std::string_view) {
  return Refused(path, true);
}

ErrorOr<WrittenFile> NoWriteFileSystem::WriteAtomicallyUnsynced(const std::string& path,
                                                                std::string_view) {
  return Refused(path, true);
}

Status NoWriteFileSystem::Refused(const std::string& path, bool counted) {
  const Status obstacle = ForwardingFileSystem::CheckWritable(path);
  if (!obstacle.ok()) return obstacle;
  if (counted) ++wouldHaveWritten_;
  return Status::Error("WENDALORE_LOG=check writes nothing (it would be written)");
}

}  // namespace wendalore
