#include "app/explain_mode.h"

namespace wendalore {

ExplainMode ReadExplainMode(Environment& environment) {
  const std::optional<std::string> value = environment.Get("WENDALORE_LOG");
  if (value == "1") return ExplainMode::kExplain;
  if (value == "check") return ExplainMode::kCheck;
  return ExplainMode::kSilent;
}

std::unique_ptr<File> NoWriteFileSystem::Open(const std::string& path, FileOpenMode mode) {
  if (mode != FileOpenMode::kReadExisting) return nullptr;
  return ForwardingFileSystem::Open(path, mode);
}

bool NoWriteFileSystem::WriteAtomically(const std::string&, std::string_view) { return false; }

bool NoWriteFileSystem::WriteAtomicallyUnsynced(const std::string&, std::string_view) {
  return false;
}

std::string NoWriteFileSystem::WhyNotWritable(const std::string& path) {
  const std::string obstacle = ForwardingFileSystem::WhyNotWritable(path);
  if (!obstacle.empty()) return obstacle;
  return "WENDALORE_LOG=check writes nothing (it would be written)";
}

}  // namespace wendalore
