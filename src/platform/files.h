// Files: POSIX files behind a small interface, so that tests can make them fail on demand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace wendalore {

enum class FileOpenMode {
  kReadExisting,    // read-only; the file must exist
  kCreateTruncate,  // write; created, or emptied when it exists
  kCreateOrOpen,    // write; created when missing, kept when present, writing from offset 0
};

// An open file. Closed by its destructor.
class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  virtual ~File() = default;
  // Reads up to `size` bytes; the count delivered, 0 at the end of the file, -1 on failure.
  virtual std::int64_t Read(void* dst, std::size_t size) = 0;
  // Writes all `size` bytes; false when they could not all be written.
  virtual bool Write(const void* src, std::size_t size) = 0;
};

class FileSystem {
 public:
  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  virtual ~FileSystem() = default;

  // Null when the file cannot be opened in that mode. `path` is UTF-8.
  virtual std::unique_ptr<File> Open(const std::string& path, FileOpenMode mode) = 0;
  // Writes `bytes` to a temporary file in the folder of `path` and renames it over `path`.
  // On failure the earlier file is left whole and no temporary file remains.
  virtual bool WriteAtomically(const std::string& path, std::string_view bytes) = 0;
};

// The POSIX file system of the machine; lives for the whole process.
FileSystem& RealFileSystem();

// Forwards every call to another file system, so that a test fake overrides only what it changes.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& target) : target_(target) {}
  std::unique_ptr<File> Open(const std::string& path, FileOpenMode mode) override {
    return target_.Open(path, mode);
  }
  bool WriteAtomically(const std::string& path, std::string_view bytes) override {
    return target_.WriteAtomically(path, bytes);
  }

 private:
  FileSystem& target_;
};

}  // namespace wendalore
