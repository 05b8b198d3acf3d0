// Files: the machine's file system behind a small interface, so that tests can make it fail on
// demand. Every file the system reads or writes goes through it.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/status.h"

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
  // Reads up to `size` bytes from `offset` of a file opened for reading, leaving the position
  // of Read alone; the count delivered, 0 past the end, -1 on failure (and always, for a file
  // that cannot be read at an offset).
  virtual std::int64_t ReadAt(std::uint64_t offset, void* dst, std::size_t size) {
    (void)offset;
    (void)dst;
    (void)size;
    return -1;
  }
};

// Which file a path reaches: two paths that reach one file (through links) have equal
// identities.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

enum class FileKind { kMissing, kRegular, kFolder, kOther };

// What a path names, links followed. kMissing also when it cannot be looked at.
struct FileStatus {
  // A regular file's size not looked at yet (its folder's listing said what it is).
  static constexpr std::uint64_t kSizeUnknown = ~std::uint64_t{0};
  FileKind kind = FileKind::kMissing;
  FileIdentity identity;
  std::uint64_t size = 0;
};

// One name in a folder, with what the listing itself tells of it: `regular` when it names a
// regular file (not a link to one), with its inode on the folder's device.
struct FolderEntry {
  std::string name;
  bool regular = false;
  std::uint64_t inode = 0;
};

// The whole content of a file, in memory the value owns: a buffer, or for a large file memory
// mapped for it.
class FileBytes {
 public:
  // Memory of a file system's own kind, freed with the value.
  class Memory {
   public:
    Memory() = default;
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;
    virtual ~Memory() = default;
  };

  FileBytes() = default;
  // `bytes` lies inside `memory`.
  FileBytes(std::unique_ptr<Memory> memory, std::string_view bytes)
      : memory_(std::move(memory)), bytes_(bytes) {}
  explicit FileBytes(std::string bytes) {
    auto owned = std::make_unique<OwnedText>(std::move(bytes));
    bytes_ = owned->text;
    memory_ = std::move(owned);
  }

  std::string_view view() const { return bytes_; }

 private:
  struct OwnedText final : Memory {
    explicit OwnedText(std::string bytes) : text(std::move(bytes)) {}
    std::string text;
  };

  std::unique_ptr<Memory> memory_;
  std::string_view bytes_;
};

// What an atomic write replaced: when links led there from the path written, that file as the
// walk reached it (for the line that says where a picture went); empty when it was the path's
// own.
struct WrittenFile {
  std::string throughLink;
};

class FileSystem {
 public:
  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  virtual ~FileSystem() = default;

  // Paths are UTF-8. Only regular files are read: a FIFO, device or folder counts as missing.
  // A failure says why in the user's words ("No such file or directory", "it is a folder").

  // The file opened in that mode (never null), or why it cannot be.
  virtual ErrorOr<std::unique_ptr<File>> Open(const std::string& path, FileOpenMode mode) = 0;
  // Writes `bytes` to a temporary file in the folder of `path` and renames it over `path`.
  // On failure the earlier file is left whole and no temporary file remains; the reason names
  // what stood against the write (its folder is missing or not writable, its name is too long,
  // it is not a regular file).
  virtual ErrorOr<WrittenFile> WriteAtomically(const std::string& path, std::string_view bytes) = 0;
  // The whole content of the regular file `path` when it holds at most `maxBytes` bytes; a
  // failure when it cannot be opened or read, is larger (tooLarge()), or its memory cannot be
  // had.
  virtual Status ReadWhole(const std::string& path, std::size_t maxBytes, FileBytes* bytes) = 0;
  virtual FileStatus StatusOf(const std::string& path) = 0;
  // The names in the folder `path`, without "." and "..", in the order the system keeps them;
  // at most `maxNames` of them. False when it is no folder or cannot be read.
  virtual bool ListFolder(const std::string& path, std::size_t maxNames,
                          std::vector<std::string>* names) = 0;
  // The same with what the listing tells of each name, so that a regular file need not be looked
  // at before it is read. A file system whose listing tells nothing gives the names alone.
  virtual bool ListFolderEntries(const std::string& path, std::size_t maxNames,
                                 std::vector<FolderEntry>* entries) {
    entries->clear();
    std::vector<std::string> names;
    if (!ListFolder(path, maxNames, &names)) return false;
    for (std::string& name : names) entries->push_back(FolderEntry{std::move(name)});
    return true;
  }
  // The same, without waiting for the bytes to reach the disk: for pictures, which every run
  // draws anew. Readers still see the whole earlier file or the whole new one; after the machine
  // itself fails the file may be the earlier one, or empty, until the next run.
  virtual ErrorOr<WrittenFile> WriteAtomicallyUnsynced(const std::string& path,
                                                       std::string_view bytes) = 0;
  // What a write at `path` would meet, looked at without writing: for the checking run, which
  // writes nothing and says what each write would have met. Success when nothing stands
  // against it.
  virtual Status CheckWritable(const std::string& path) = 0;
};

// The POSIX file system of the machine.
std::unique_ptr<FileSystem> CreatePosixFileSystem();

// Forwards every call to another file system, so that a test fake overrides only what it changes.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& target) : target_(target) {}
  ErrorOr<std::unique_ptr<File>> Open(const std::string& path, FileOpenMode mode) override {
    return target_.Open(path, mode);
  }
  ErrorOr<WrittenFile> WriteAtomically(const std::string& path, std::string_view bytes) override {
    return target_.WriteAtomically(path, bytes);
  }
  ErrorOr<WrittenFile> WriteAtomicallyUnsynced(const std::string& path,
                                               std::string_view bytes) override {
    return target_.WriteAtomicallyUnsynced(path, bytes);
  }
  Status ReadWhole(const std::string& path, std::size_t maxBytes, FileBytes* bytes) override {
    return target_.ReadWhole(path, maxBytes, bytes);
  }
  FileStatus StatusOf(const std::string& path) override { return target_.StatusOf(path); }
  bool ListFolder(const std::string& path, std::size_t maxNames,
                  std::vector<std::string>* names) override {
    return target_.ListFolder(path, maxNames, names);
  }
  bool ListFolderEntries(const std::string& path, std::size_t maxNames,
                         std::vector<FolderEntry>* entries) override {
    return target_.ListFolderEntries(path, maxNames, entries);
  }
  Status CheckWritable(const std::string& path) override { return target_.CheckWritable(path); }

 private:
  FileSystem& target_;
};

}  // namespace wendalore
