#include "platform/appointments/calendar_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <set>
#include <utility>

namespace wendalore {
namespace {

constexpr int kMaxDepth = 32;
constexpr std::size_t kMaxEntries = 1'000'000;

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

using NodeId = std::pair<dev_t, ino_t>;

struct Walk {
  std::set<NodeId> folders;
  std::vector<std::pair<std::string, NodeId>> files;
  std::size_t entries = 0;
};

bool EndsWithIcs(const char* name) {
  const std::string_view n(name);
  return n.size() > 4 && n.substr(n.size() - 4) == ".ics";
}

void WalkFolder(const std::string& folder, int depth, Walk* walk) {
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) return;
  std::vector<std::string> subfolders;
  while (const dirent* entry = readdir(dir.get())) {
    if (++walk->entries > kMaxEntries) return;
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    std::string path = folder;
    path += '/';
    path += name;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      if (depth < kMaxDepth && walk->folders.insert({info.st_dev, info.st_ino}).second) {
        subfolders.push_back(std::move(path));
      }
    } else if (S_ISREG(info.st_mode) && EndsWithIcs(entry->d_name)) {
      walk->files.push_back({std::move(path), {info.st_dev, info.st_ino}});
    }
  }
  dir.reset();
  for (const std::string& sub : subfolders) WalkFolder(sub, depth + 1, walk);
}

constexpr std::size_t kHugePage = std::size_t{2} << 20;

FileBytes Allocate(std::size_t size) {
  FileBytes bytes;
  if (size >= 2 * kHugePage) {
    const std::size_t length = (size + kHugePage) & ~(kHugePage - 1);
    void* mapped =
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped != MAP_FAILED) {
      madvise(mapped, length, MADV_HUGEPAGE);
      bytes.data = std::unique_ptr<char, FileBytesRelease>(static_cast<char*>(mapped),
                                                           FileBytesRelease{length});
      return bytes;
    }
  }
  bytes.data = std::unique_ptr<char, FileBytesRelease>(new char[size + 1], FileBytesRelease{});
  return bytes;
}

}  // namespace

void FileBytesRelease::operator()(char* bytes) const {
  if (mappedLength != 0) {
    munmap(bytes, mappedLength);
  } else {
    delete[] bytes;
  }
}

std::vector<std::string> ListCalendarFiles(const std::string& folder) {
  std::vector<std::string> result;
  if (folder.empty()) return result;
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return result;
  Walk walk;
  walk.folders.insert({info.st_dev, info.st_ino});
  std::string root = folder;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  WalkFolder(root, 0, &walk);
  std::sort(walk.files.begin(), walk.files.end());
  std::set<NodeId> seen;
  for (auto& [path, id] : walk.files) {
    if (seen.insert(id).second) result.push_back(std::move(path));
  }
  return result;
}

bool ReadCalendarFile(const std::string& path, FileBytes* content) {
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return false;
  struct stat info {};
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
      static_cast<std::size_t>(info.st_size) > kMaxCalendarFileBytes) {
    return false;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  *content = Allocate(size);
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t n = read(fd.get(), content->data.get() + filled, size - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    filled += static_cast<std::size_t>(n);
  }
  content->size = filled;
  return true;
}

}  // namespace wendalore
