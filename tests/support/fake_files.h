// A file system that forwards to a real one of its own and fails, or delivers less, when a test
// asks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace wendalore::testing {

// Holds the real file system, made before the forwarding base that uses it.
struct OwnedPosixFileSystem {
  std::unique_ptr<FileSystem> posix = CreatePosixFileSystem();
};

class FakeFileSystem final : private OwnedPosixFileSystem, public ForwardingFileSystem {
 public:
  FakeFileSystem() : ForwardingFileSystem(*posix) {}

  // Reads deliver at most this many bytes each (0: no limit).
  std::size_t readChunk = 0;
  // After this many bytes every read fails (-1: never).
  std::int64_t failReadsAfter = -1;
  // Files opened for writing are opened (and so emptied) for real, but every write fails.
  bool failWrites = false;
  // Atomic writes fail without touching the disk.
  bool failAtomicWrites = false;

  int writeOpens = 0;
  int atomicWrites = 0;    // synced or not
  int unsyncedWrites = 0;  // of those, the ones that do not wait for the disk

  ErrorOr<std::unique_ptr<File>> Open(const std::string& path, FileOpenMode mode) override {
    if (mode != FileOpenMode::kReadExisting) ++writeOpens;
    ErrorOr<std::unique_ptr<File>> file = ForwardingFileSystem::Open(path, mode);
    if (!file.ok()) return file;
    return std::unique_ptr<File>(std::make_unique<FakeFile>(*this, file.release_value()));
  }
  ErrorOr<WrittenFile> WriteAtomically(const std::string& path, std::string_view bytes) override {
    ++atomicWrites;
    if (failAtomicWrites) return Status::Error("the fake fails atomic writes");
    return ForwardingFileSystem::WriteAtomically(path, bytes);
  }
  ErrorOr<WrittenFile> WriteAtomicallyUnsynced(const std::string& path,
                                               std::string_view bytes) override {
    ++unsyncedWrites;
    return WriteAtomically(path, bytes);
  }

 private:
  class FakeFile final : public File {
   public:
    FakeFile(FakeFileSystem& owner, std::unique_ptr<File> file)
        : owner_(owner), file_(std::move(file)) {}
    std::int64_t Read(void* dst, std::size_t size) override {
      if (owner_.readChunk != 0) size = std::min(size, owner_.readChunk);
      if (owner_.failReadsAfter >= 0) {
        const std::int64_t left = owner_.failReadsAfter - delivered_;
        if (left <= 0) return -1;
        size = std::min(size, static_cast<std::size_t>(left));
      }
      const std::int64_t got = file_->Read(dst, size);
      if (got > 0) delivered_ += got;
      return got;
    }
    bool Write(const void* src, std::size_t size) override {
      return !owner_.failWrites && file_->Write(src, size);
    }
    std::int64_t ReadAt(std::uint64_t offset, void* dst, std::size_t size) override {
      return owner_.failReadsAfter >= 0 ? -1 : file_->ReadAt(offset, dst, size);
    }

   private:
    FakeFileSystem& owner_;
    std::unique_ptr<File> file_;
    std::int64_t delivered_ = 0;
  };
};

}  // namespace wendalore::testing
