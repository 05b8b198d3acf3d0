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
#include <utility>
#include <vector>

#include "platform/files.h"

namespace wendalore::testing {

class MemoryFileSystem final : public FileSystem {
 public:
  // Regular files by path; what is written is read back from here.
  std::map<std::string, std::string> files;
  // Folders by path, with their names in listing order.
  std::map<std::string, std::vector<std::string>> folders;
  // Paths that reach a file or folder of another path (links): the identity they share.
  std::map<std::string, FileIdentity> identities;
  // Atomic writes, by path, as made (each also in `files`).
  std::map<std::string, std::string> written;
  // Which atomic writes did not wait for the disk.
  std::map<std::string, bool> unsynced;

  // A file opened for reading goes on giving what it held when opened, as one replaced by an
  // atomic write does; a file opened for writing writes into `files` as it goes.
  ErrorOr<std::unique_ptr<File>> Open(const std::string& path, FileOpenMode mode) override {
    if (mode == FileOpenMode::kReadExisting) {
      const auto found = files.find(path);
      if (found == files.end()) return Status::Error(MissingReason(path));
      return std::unique_ptr<File>(std::make_unique<SourceFile>(found->second));
    }
    if (const Status obstacle = CheckWritable(path); !obstacle.ok()) return obstacle;
    std::string& content = files[path];
    if (mode == FileOpenMode::kCreateTruncate) content.clear();
    return std::unique_ptr<File>(std::make_unique<SinkFile>(content));
  }
  ErrorOr<WrittenFile> WriteAtomically(const std::string& path, std::string_view bytes) override {
    return Replace(path, bytes, false);
  }
  ErrorOr<WrittenFile> WriteAtomicallyUnsynced(const std::string& path,
                                               std::string_view bytes) override {
    return Replace(path, bytes, true);
  }
  Status ReadWhole(const std::string& path, std::size_t maxBytes, FileBytes* bytes) override {
    const auto found = files.find(path);
    if (found == files.end()) return Status::Error(MissingReason(path));
    if (found->second.size() > maxBytes) {
      return Status::TooLarge("larger than " + std::to_string(maxBytes) + " bytes");
    }
    *bytes = FileBytes(found->second);
    return Status::Ok();
  }
  FileStatus StatusOf(const std::string& path) override {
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
  Status CheckWritable(const std::string& path) override {
    if (path.empty() || path.back() == '/') return Status::Error("no file name");
    if (folders.count(path) != 0) return Status::Error("it is a folder");
    return Status::Ok();
  }

 private:
  std::string MissingReason(const std::string& path) const {
    return folders.count(path) != 0 ? "it is a folder" : "No such file or directory";
  }
  // Links are not kept here: every write is the path's own.
  ErrorOr<WrittenFile> Replace(const std::string& path, std::string_view bytes, bool withoutSync) {
    if (const Status obstacle = CheckWritable(path); !obstacle.ok()) return obstacle;
    written[path] = std::string(bytes);
    files[path] = std::string(bytes);
    unsynced[path] = withoutSync;
    return WrittenFile{};
  }

  class SourceFile final : public File {
   public:
    explicit SourceFile(std::string bytes) : bytes_(std::move(bytes)) {}
    std::int64_t Read(void* dst, std::size_t size) override {
      const std::int64_t n = ReadAt(position_, dst, size);
      position_ += static_cast<std::uint64_t>(n);
      return n;
    }
    bool Write(const void*, std::size_t) override { return false; }
    std::int64_t ReadAt(std::uint64_t offset, void* dst, std::size_t size) override {
      if (offset >= bytes_.size()) return 0;
      const std::size_t n = std::min<std::size_t>(size, bytes_.size() - offset);
      std::copy_n(bytes_.data() + offset, n, static_cast<char*>(dst));
      return static_cast<std::int64_t>(n);
    }

   private:
    const std::string bytes_;
    std::uint64_t position_ = 0;
  };
  // Writes from offset 0 over what the file holds, and past its end.
  class SinkFile final : public File {
   public:
    explicit SinkFile(std::string& content) : content_(content) {}
    std::int64_t Read(void*, std::size_t) override { return -1; }
    bool Write(const void* src, std::size_t size) override {
      const char* bytes = static_cast<const char*>(src);
      const std::size_t overwritten = std::min(size, content_.size() - position_);
      content_.replace(position_, overwritten, bytes, size);
      position_ += size;
      return true;
    }

   private:
    std::string& content_;
    std::size_t position_ = 0;
  };
};

}  // namespace wendalore::testing
