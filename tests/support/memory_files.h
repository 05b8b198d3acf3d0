// A file system held in memory: the files and folders a test sets up, and what is written kept
// beside them, so that nothing reaches a disk whatever the paths.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace wendalore::testing {

class MemoryFileSystem final : public FileSystem {
 public:
  // Regular files by path.
  std::map<std::string, std::string> files;
  // Folders by path, with their names in listing order.
  std::map<std::string, std::vector<std::string>> folders;
  // Paths that reach a file or folder of another path (links): the identity they share.
  std::map<std::string, FileIdentity> identities;
  // Atomic writes, by path. Files opened for writing take every write and keep none.
  std::map<std::string, std::string> written;

  std::unique_ptr<File> Open(const std::string& path, FileOpenMode mode) override {
    if (mode != FileOpenMode::kReadExisting) return std::make_unique<SinkFile>();
    const auto found = files.find(path);
    if (found == files.end()) return nullptr;
    return std::make_unique<SourceFile>(found->second);
  }
  bool WriteAtomically(const std::string& path, std::string_view bytes) override {
    if (path.empty() || path.back() == '/') return false;
    written[path] = std::string(bytes);
    return true;
  }
  bool ReadWhole(const std::string& path, std::size_t maxBytes, FileBytes* bytes) override {
    const auto found = files.find(path);
    if (found == files.end() || found->second.size() > maxBytes) return false;
    *bytes = FileBytes(found->second);
    return true;
  }
  FileStatus Status(const std::string& path) override {
    FileStatus status;
    if (const auto file = files.find(path); file != files.end()) {
      status.kind = FileKind::kRegular;
      status.size = file->second.size();
    } else if (folders.count(path) != 0) {
      status.kind = FileKind::kFolder;
    } else {
      return status;
    }
    const auto shared = identities.find(path);
    status.identity = shared != identities.end() ? shared->second
                                                 : FileIdentity{0, std::hash<std::string>{}(path)};
    return status;
  }
  bool ListFolder(const std::string& path, std::size_t maxNames,
                  std::vector<std::string>* names) override {
    const auto found = folders.find(path);
    if (found == folders.end()) return false;
    const std::vector<std::string>& all = found->second;
    names->assign(all.begin(), all.begin() + std::min(maxNames, all.size()));
    return true;
  }
  std::string WhyNotReadable(const std::string& path, std::size_t maxBytes) override {
    const auto found = files.find(path);
    if (found == files.end()) {
      return folders.count(path) != 0 ? "it is a folder" : "No such file or directory";
    }
    return found->second.size() > maxBytes ? "larger than " + std::to_string(maxBytes) + " bytes"
                                           : "";
  }
  std::string WhyNotWritable(const std::string& path) override {
    return path.empty() || path.back() == '/' ? "no file name" : "";
  }

 private:
  class SourceFile final : public File {
   public:
    explicit SourceFile(std::string_view bytes) : bytes_(bytes) {}
    std::int64_t Read(void* dst, std::size_t size) override {
      const std::size_t n = std::min(size, bytes_.size());
      std::copy_n(bytes_.data(), n, static_cast<char*>(dst));
      bytes_.remove_prefix(n);
      return static_cast<std::int64_t>(n);
    }
    bool Write(const void*, std::size_t) override { return false; }

   private:
    std::string_view bytes_;
  };
  class SinkFile final : public File {
   public:
    std::int64_t Read(void*, std::size_t) override { return -1; }
    bool Write(const void*, std::size_t) override { return true; }
  };
};

}  // namespace wendalore::testing
