#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/files.h"
#include "platform/posix_atomic_write.h"

namespace wendalore {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports whether the close succeeded.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const void* src, std::size_t size) {
  const auto* p = static_cast<const char*>(src);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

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
  bool Write(const void* src, std::size_t size) override { return WriteAll(fd_.get(), src, size); }

 private:
  FileDescriptor fd_;
};

class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<File> Open(const std::string& path, FileOpenMode mode) override {
    if (path.empty()) return nullptr;
    int flags = O_CLOEXEC;
    switch (mode) {
      case FileOpenMode::kReadExisting:
        // Non-blocking only for the open itself, so that a FIFO cannot stall the run.
        flags |= O_RDONLY | O_NONBLOCK;
        break;
      case FileOpenMode::kCreateTruncate:
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
        break;
      case FileOpenMode::kCreateOrOpen:
        flags |= O_WRONLY | O_CREAT;
        break;
    }
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    struct stat st {};
    // Only regular files are read: a FIFO, device or folder is treated as missing.
    const bool usable =
        ::fstat(fd, &st) == 0 &&
        (mode == FileOpenMode::kReadExisting ? S_ISREG(st.st_mode) : !S_ISDIR(st.st_mode));
    if (!usable || (mode == FileOpenMode::kReadExisting &&
                    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixFile>(fd);
  }

  bool WriteAtomically(const std::string& path, std::string_view bytes) override {
    return WriteFileAtomically(path, bytes);
  }
};

}  // namespace

FileSystem& RealFileSystem() {
  static PosixFileSystem files;
  return files;
}

}  // namespace wendalore
