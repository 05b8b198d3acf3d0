#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/posix_atomic_write.h"
#include "platform/posix_descriptor.h"

namespace wendalore {
namespace {

class PosixFile final : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  std::int64_t Read(void* dst, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_.get(), dst, size);
      if (n < 0 && errno == EINTR) continue;
      return n;
    }
  }
  bool Write(const void* src, std::size_t size) override {
    return WriteAll(fd_.get(), std::string_view(static_cast<const char*>(src), size));
  }
  std::int64_t ReadAt(std::uint64_t offset, void* dst, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::pread(fd_.get(), dst, size, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      return n;
    }
  }

 private:
  FileDescriptor fd_;
};

class HeapMemory final : public FileBytes::Memory {
 public:
  explicit HeapMemory(std::size_t size) : bytes_(std::make_unique_for_overwrite<char[]>(size)) {}
  char* data() { return bytes_.get(); }

 private:
  std::unique_ptr<char[]> bytes_;
};

class MappedMemory final : public FileBytes::Memory {
 public:
  MappedMemory(void* start, std::size_t length) : start_(start), length_(length) {}
  ~MappedMemory() override { ::munmap(start_, length_); }
  char* data() { return static_cast<char*>(start_); }

 private:
  void* start_;
  std::size_t length_;
};

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Memory for `size` bytes and where it begins. Large files go to memory mapped for them (huge
// pages where the system has them), which takes a fraction of the page faults of ordinary
// allocation.
std::pair<std::unique_ptr<FileBytes::Memory>, char*> Allocate(std::size_t size) {
  if (size >= 2 * kHugePage) {
    const std::size_t length = (size + kHugePage) & ~(kHugePage - 1);
    void* mapped =
        ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped != MAP_FAILED) {
      ::madvise(mapped, length, MADV_HUGEPAGE);
      auto memory = std::make_unique<MappedMemory>(mapped, length);
      char* data = memory->data();
      return {std::move(memory), data};
    }
  }
  auto memory = std::make_unique<HeapMemory>(size + 1);
  char* data = memory->data();
  return {std::move(memory), data};
}

std::string SystemReason(int error) { return std::strerror(error); }

std::string SizeText(std::size_t bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// What a path names that is not a regular file, for an explanation.
std::string NotRegular(const struct stat& info) {
  return S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
}

FileKind KindOf(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return FileKind::kRegular;
  if (S_ISDIR(info.st_mode)) return FileKind::kFolder;
  return FileKind::kOther;
}

class PosixFileSystem final : public FileSystem {
 public:
  ErrorOr<std::unique_ptr<File>> Open(const std::string& path, FileOpenMode mode) override {
    if (path.empty()) return Status::Error("no file name");
    // Non-blocking only for the open itself, so that a FIFO cannot stall the run. Written files
    // are reached as atomic writes reach them: through safe links only, and only regular ones.
    int opened = -1;
    if (mode == FileOpenMode::kReadExisting) {
      opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (opened < 0) return Status::Error(SystemReason(errno));
    } else {
      ErrorOr<int> written = OpenFileForWriting(path, mode == FileOpenMode::kCreateTruncate);
      if (!written.ok()) return written.status();
      opened = written.value();
    }
    FileDescriptor fd(opened);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return Status::Error(SystemReason(errno));
    // Only regular files are read: a FIFO, device or folder is treated as missing.
    if (mode == FileOpenMode::kReadExisting ? !S_ISREG(st.st_mode) : S_ISDIR(st.st_mode)) {
      return Status::Error(NotRegular(st));
    }
    if (mode == FileOpenMode::kReadExisting &&
        ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0) {
      return Status::Error(SystemReason(errno));
    }
    return std::unique_ptr<File>(std::make_unique<PosixFile>(fd.Release()));
  }

  ErrorOr<WrittenFile> WriteAtomically(const std::string& path, std::string_view bytes) override {
    return WriteFileAtomically(path, bytes, true, stale_);
  }
  ErrorOr<WrittenFile> WriteAtomicallyUnsynced(const std::string& path,
                                               std::string_view bytes) override {
    return WriteFileAtomically(path, bytes, false, stale_);
  }

  Status ReadWhole(const std::string& path, std::size_t maxBytes, FileBytes* bytes) override {
    if (path.empty()) return Status::Error("no file name");
    // Non-blocking for the open, so that a FIFO cannot stall the run; it is no regular file.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return Status::Error(SystemReason(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return Status::Error(SystemReason(errno));
    if (!S_ISREG(info.st_mode)) return Status::Error(NotRegular(info));
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > maxBytes) {
      return Status::TooLarge("larger than " + SizeText(maxBytes));
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    try {
      auto [memory, data] = Allocate(size);
      // A file that shrinks meanwhile gives what it still holds; one that grows, its old size.
      std::size_t filled = 0;
      while (filled < size) {
        const ssize_t n = ::read(fd.get(), data + filled, size - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Status::Error(SystemReason(errno));
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
      }
      *bytes = FileBytes(std::move(memory), std::string_view(data, filled));
      return Status::Ok();
    } catch (const std::bad_alloc&) {
      return Status::Error("the memory to read it could not be had");
    }
  }

  FileStatus StatusOf(const std::string& path) override {
    FileStatus status;
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return status;
    status.kind = KindOf(info);
    status.identity = {static_cast<std::uint64_t>(info.st_dev),
                       static_cast<std::uint64_t>(info.st_ino)};
    status.size = info.st_size < 0 ? 0 : static_cast<std::uint64_t>(info.st_size);
    return status;
  }

  bool ListFolder(const std::string& path, std::size_t maxNames,
                  std::vector<std::string>* names) override {
    names->clear();
    std::vector<FolderEntry> entries;
    if (!ListFolderEntries(path, maxNames, &entries)) return false;
    for (FolderEntry& entry : entries) names->push_back(std::move(entry.name));
    return true;
  }

  bool ListFolderEntries(const std::string& path, std::size_t maxNames,
                         std::vector<FolderEntry>* entries) override {
    entries->clear();
    if (path.empty()) return false;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
    if (!dir) return false;
    while (entries->size() < maxNames) {
      const dirent* entry = ::readdir(dir.get());
      if (!entry) break;
      const std::string_view name(entry->d_name);
      if (name == "." || name == "..") continue;
      // DT_UNKNOWN (some file systems never say) and links leave the looking to the caller.
      const bool regular = entry->d_type == DT_REG;
      entries->push_back(FolderEntry{std::string(name), regular,
                                     regular ? static_cast<std::uint64_t>(entry->d_ino) : 0});
    }
    return true;
  }

  Status CheckWritable(const std::string& path) override { return CheckFileWritable(path); }

 private:
  // The file system lives as long as the run: each output folder is read for stale temporary
  // files once.
  StaleTemporaries stale_;
};

}  // namespace

std::unique_ptr<FileSystem> CreatePosixFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace wendalore
