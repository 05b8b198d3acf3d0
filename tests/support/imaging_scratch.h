// Helpers for the picture and image-output tests: a scratch folder on disk and a file system
// whose atomic writes fail.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/files.h"
#include "platform/text.h"

namespace wendalore {

// A fresh folder under the temporary directory, removed with everything in it.
class ImagingScratchFolder {
 public:
  ImagingScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wendalore-imaging-XXXXXX");
    if (::mkdtemp(pattern.data()) != nullptr) root_ = pattern;
  }
  ~ImagingScratchFolder() {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }
  ImagingScratchFolder(const ImagingScratchFolder&) = delete;
  ImagingScratchFolder& operator=(const ImagingScratchFolder&) = delete;

  const std::string& Root() const { return root_; }
  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  std::u16string Path16(const std::string& name) const { return Utf8ToUtf16(Path(name)); }

  // The names of the entries in the folder.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

 private:
  std::string root_;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The real file system, except that every atomic write fails without touching the disk.
class FailingWriteFileSystem final : public ForwardingFileSystem {
 public:
  FailingWriteFileSystem() : ForwardingFileSystem(RealFileSystem()) {}
  bool WriteAtomically(const std::string&, std::string_view) override {
    ++attempts;
    return false;
  }
  int attempts = 0;
};

}  // namespace wendalore
