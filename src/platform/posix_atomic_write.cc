#include "platform/posix_atomic_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <random>

#include "platform/posix_descriptor.h"

namespace wendalore {
namespace {

constexpr std::string_view kTemporaryMark = ".wendalore-";
constexpr std::size_t kSuffixLength = 6;
constexpr std::string_view kSuffixCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Links followed before a path counts as a loop.
constexpr int kMaxLinkHops = 40;
// A temporary file older than this is left over from a run that was killed.
constexpr std::time_t kStaleSeconds = 60;

std::string RandomSuffix() {
  static std::mt19937_64 random{std::random_device{}() ^
                                static_cast<std::uint64_t>(::getpid()) << 32 ^
                                static_cast<std::uint64_t>(std::time(nullptr))};
  std::string suffix;
  for (std::size_t i = 0; i < kSuffixLength; ++i) {
    suffix += kSuffixCharacters[random() % kSuffixCharacters.size()];
  }
  return suffix;
}

// The target a name of the pattern is the temporary file of; empty for any other name.
std::string_view TemporaryTarget(std::string_view name) {
  const std::size_t fixed = 1 + kTemporaryMark.size() + kSuffixLength;
  if (name.size() <= fixed || name[0] != '.') return {};
  const std::string_view target = name.substr(1, name.size() - fixed);
  return IsTemporaryName(name, target) ? target : std::string_view();
}

// A folder as the walk shows it: its names from the start of the path.
class ShownPath {
 public:
  explicit ShownPath(bool absolute) : absolute_(absolute) {}
  void Enter(const std::string& name) {
    if (name == ".." && !names_.empty() && names_.back() != "..") {
      names_.pop_back();
    } else if (name != ".") {
      names_.push_back(name);
    }
  }
  void Restart(bool absolute) {
    absolute_ = absolute;
    names_.clear();
  }
  std::string Folder() const {
    if (names_.empty()) return absolute_ ? "/" : ".";
    std::string text;
    for (const std::string& name : names_) {
      if (absolute_ || !text.empty()) text += '/';
      text += name;
    }
    return text;
  }
  std::string Child(const std::string& name) const {
    const std::string folder = Folder();
    return (folder == "/" ? folder : folder + "/") + name;
  }

 private:
  bool absolute_;
  std::vector<std::string> names_;
};

// What a write replaces: the open folder the file lies in, its name there and, when it exists,
// its status.
struct Destination {
  FileDescriptor folder;
  std::string name;
  std::string shown;  // the file as the walk reached it
  bool throughLink = false;
  bool exists = false;
  struct stat status {};
};

std::string UidText(uid_t uid) { return std::to_string(static_cast<unsigned long long>(uid)); }

// Why the link `shown`, with status `link`, in the folder of status `folder`, must not be
// followed; empty when it may. A link is safe when it is the running user's (or root's) and
// nobody else can replace it: its folder is the running user's or root's and writable by nobody
// else, or sticky (whose entries only their owners may replace) and the link the running user's.
std::string UnsafeLink(const std::string& shown, const struct stat& link,
                       const struct stat& folder) {
  const uid_t me = ::geteuid();
  const std::string start = "the link " + shown;
  if (link.st_uid != me && link.st_uid != 0) {
    return start + " belongs to another user (uid " + UidText(link.st_uid) +
           ") and is not followed";
  }
  if (folder.st_uid != me && folder.st_uid != 0) {
    return start + " lies in a folder of another user (uid " + UidText(folder.st_uid) +
           ") and is not followed";
  }
  if ((folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 &&
      ((folder.st_mode & S_ISVTX) == 0 || link.st_uid != me)) {
    return start + " lies in a folder others may write to and is not followed";
  }
  return {};
}

std::deque<std::string> Names(std::string_view path) {
  std::deque<std::string> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    names.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return names;
}

FileDescriptor OpenFolder(const char* path) {
  return FileDescriptor(::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// Walks `path` a name at a time on open folders, following only safe links; false, with the
// reason in *whyNot, when nothing may be written.
bool ResolveDestination(const std::string& path, Destination* destination, std::string* whyNot) {
  if (path.empty() || path.back() == '/') {
    *whyNot = "no file name";
    return false;
  }
  const bool absolute = path[0] == '/';
  FileDescriptor folder = OpenFolder(absolute ? "/" : ".");
  struct stat folderStatus {};
  if (folder.get() < 0 || ::fstat(folder.get(), &folderStatus) != 0) {
    *whyNot = std::strerror(errno);
    return false;
  }
  ShownPath shown(absolute);
  std::deque<std::string> rest = Names(absolute ? std::string_view(path).substr(1) : path);
  bool finalFromLink = false;
  int hops = 0;
  while (!rest.empty()) {
    std::string name = std::move(rest.front());
    rest.pop_front();
    const bool last = rest.empty();
    if (!last && (name.empty() || name == ".")) continue;
    if (name.empty()) name.assign(1, '.');  // a link to "folder/"
    FileDescriptor entry(::openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (entry.get() < 0 || ::fstat(entry.get(), &status) != 0) {
      const int error = errno;
      if (error == ENOENT && last && !finalFromLink) {  // a new file
        destination->name = name;
        break;
      }
      if (error == ENOENT && last) {
        *whyNot = "it is a link to " + shown.Child(name) + ", which does not exist";
      } else if (error == ENOENT) {
        *whyNot = "the folder " + shown.Child(name) + " does not exist";
      } else {
        *whyNot = std::strerror(error);
      }
      return false;
    }
    if (S_ISLNK(status.st_mode)) {
      const std::string link = shown.Child(name);
      *whyNot = UnsafeLink(link, status, folderStatus);
      if (!whyNot->empty()) return false;
      if (++hops > kMaxLinkHops) {
        *whyNot = "its links go round in a loop";
        return false;
      }
      char target[PATH_MAX];
      const ssize_t length = ::readlinkat(entry.get(), "", target, sizeof target);
      if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
        *whyNot = "the link " + link + " cannot be read";
        return false;
      }
      const std::string_view next(target, static_cast<std::size_t>(length));
      if (last) finalFromLink = true;
      std::deque<std::string> names = Names(next[0] == '/' ? next.substr(1) : next);
      rest.insert(rest.begin(), names.begin(), names.end());
      if (next[0] == '/') {
        folder = OpenFolder("/");
        if (folder.get() < 0 || ::fstat(folder.get(), &folderStatus) != 0) {
          *whyNot = std::strerror(errno);
          return false;
        }
        shown.Restart(true);
      }
      continue;
    }
    if (last) {
      if (!S_ISREG(status.st_mode)) {
        *whyNot = (finalFromLink ? shown.Child(name) + " is " : std::string("it is ")) +
                  (S_ISDIR(status.st_mode) ? "a folder" : "not a regular file");
        return false;
      }
      destination->name = name;
      destination->exists = true;
      destination->status = status;
      break;
    }
    if (!S_ISDIR(status.st_mode)) {
      *whyNot = shown.Child(name) + " is not a folder";
      return false;
    }
    folder = std::move(entry);
    folderStatus = status;
    shown.Enter(name);
  }
  destination->shown = shown.Child(destination->name);
  destination->throughLink = hops > 0;
  destination->folder = std::move(folder);
  return true;
}

}  // namespace

namespace {

// Whether the entry `name` of the folder `folderFd` is a temporary file a killed run left: ours,
// regular and a minute old.
bool IsStale(int folderFd, const char* name, std::time_t now) {
  struct stat status {};
  return ::fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
         status.st_uid == ::geteuid() && now - status.st_mtime > kStaleSeconds;
}

// Opens a temporary file in `folderFd`: unnamed where the file system allows it, else under a
// hidden name of the pattern (then in *name).
int OpenTemporary(int folderFd, const std::string& target, mode_t mode, std::string* name) {
  const int fd = ::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd >= 0) return fd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = TemporaryName(target, RandomSuffix());
    const int named = ::openat(folderFd, candidate.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (named >= 0) {
      *name = candidate;
      return named;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Gives the unnamed file `fd` a hidden name in `folderFd`, for the instant before the rename.
bool LinkTemporary(int fd, int folderFd, const std::string& target, std::string* name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = TemporaryName(target, RandomSuffix());
    if (::linkat(AT_FDCWD, self.c_str(), folderFd, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      *name = candidate;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// The open folder `fd` as a path the calls that take no descriptor can use.
std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

void StaleTemporaries::RemoveFor(int folderFd, const std::string& target) {
  struct stat folder {};
  if (::fstat(folderFd, &folder) != 0) return;
  const auto key = std::make_pair(static_cast<unsigned long long>(folder.st_dev),
                                  static_cast<unsigned long long>(folder.st_ino));
  auto [slot, isNew] = found_.try_emplace(key);
  const std::time_t now = std::time(nullptr);
  if (isNew) {
    const int readable = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable < 0) return;
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(readable));
    if (!dir) {
      ::close(readable);
      return;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
      if (!TemporaryTarget(entry->d_name).empty() && IsStale(folderFd, entry->d_name, now)) {
        slot->second.emplace_back(entry->d_name);
      }
    }
  }
  std::vector<std::string>& names = slot->second;
  std::erase_if(names, [&](const std::string& name) {
    if (TemporaryTarget(name) != target) return false;
    // Looked at again: the file may have changed since the folder was read.
    if (IsStale(folderFd, name.c_str(), now)) ::unlinkat(folderFd, name.c_str(), 0);
    return true;
  });
}

std::string TemporaryName(std::string_view target, std::string_view suffix) {
  std::string name = ".";
  name += target;
  name += kTemporaryMark;
  name += suffix;
  return name;
}

bool IsTemporaryName(std::string_view name, std::string_view target) {
  const std::size_t prefix = 1 + target.size() + kTemporaryMark.size();
  if (name.size() != prefix + kSuffixLength || name[0] != '.' ||
      name.substr(1, target.size()) != target ||
      name.substr(1 + target.size(), kTemporaryMark.size()) != kTemporaryMark) {
    return false;
  }
  return name.substr(prefix).find_first_not_of(kSuffixCharacters) == std::string_view::npos;
}

namespace {

// The folder a destination lies in, as the user wrote it.
std::string ShownFolder(const Destination& destination) {
  const std::size_t slash = destination.shown.rfind('/');
  return slash == std::string::npos ? std::string(".")
         : slash == 0               ? std::string("/")
                                    : destination.shown.substr(0, slash);
}

// Why no file could be made in the destination's folder, from the error of the attempt.
std::string FolderReason(const Destination& destination, int error) {
  if (error == EACCES || error == EPERM) {
    return "no permission to write in the folder " + ShownFolder(destination);
  }
  return "the folder " + ShownFolder(destination) + ": " + std::strerror(error);
}

// The name's length, when that is what stood against it.
std::string NameReason(const Destination& destination, int error) {
  if (error == ENAMETOOLONG) {
    const long nameMax =
        ::pathconf(DescriptorPath(destination.folder.get()).c_str(), _PC_NAME_MAX);
    if (nameMax > 0 && destination.name.size() > static_cast<std::size_t>(nameMax)) {
      return "the file name is longer than " + std::to_string(nameMax) + " bytes";
    }
  }
  return std::strerror(error);
}

}  // namespace

ErrorOr<WrittenFile> WriteFileAtomically(const std::string& path, std::string_view bytes,
                                         bool waitForDisk) {
  StaleTemporaries stale;
  return WriteFileAtomically(path, bytes, waitForDisk, stale);
}

ErrorOr<WrittenFile> WriteFileAtomically(const std::string& path, std::string_view bytes,
                                         bool waitForDisk, StaleTemporaries& stale) {
  Destination destination;
  std::string whyNot;
  if (!ResolveDestination(path, &destination, &whyNot)) return Status::Error(whyNot);
  const int folder = destination.folder.get();
  const std::string& target = destination.name;
  stale.RemoveFor(folder, target);

  const mode_t mask = ::umask(0);
  ::umask(mask);
  const mode_t mode = destination.exists ? (destination.status.st_mode & 0777) : (0666 & ~mask);
  std::string name;
  FileDescriptor fd(OpenTemporary(folder, target, 0600, &name));
  if (fd.get() < 0) return Status::Error(FolderReason(destination, errno));
  if (destination.exists) {
    // Only a privileged process may give the file away; otherwise it stays the writer's.
    (void)!::fchown(fd.get(), destination.status.st_uid, destination.status.st_gid);
  }
  // The error of the first step that fails is the reason.
  int error = 0;
  const auto step = [&error](bool done) {
    if (!done && error == 0) error = errno != 0 ? errno : EIO;
    return done;
  };
  bool ok = step(::fchmod(fd.get(), mode) == 0);
  ok = ok && step(WriteAll(fd.get(), bytes));
  ok = ok && (!waitForDisk || step(::fsync(fd.get()) == 0));
  if (ok && name.empty()) ok = step(LinkTemporary(fd.get(), folder, target, &name));
  ok = step(fd.Close()) && ok;
  // The rename replaces the name in the folder already open, never anything a link leads to.
  ok = ok && step(::renameat(folder, name.c_str(), folder, target.c_str()) == 0);
  if (!ok && !name.empty()) ::unlinkat(folder, name.c_str(), 0);
  if (!ok) return Status::Error(NameReason(destination, error));
  return WrittenFile{destination.throughLink ? destination.shown : std::string()};
}

ErrorOr<int> OpenFileForWriting(const std::string& path, bool truncate) {
  Destination destination;
  std::string whyNot;
  if (!ResolveDestination(path, &destination, &whyNot)) return Status::Error(whyNot);
  const int fd =
      ::openat(destination.folder.get(), destination.name.c_str(),
               O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (truncate ? O_TRUNC : 0), 0666);
  if (fd < 0) {
    const int error = errno;
    return Status::Error(error == EACCES || error == EPERM ? FolderReason(destination, error)
                                                           : NameReason(destination, error));
  }
  return fd;
}

Status CheckFileWritable(const std::string& path) {
  Destination destination;
  std::string whyNot;
  if (!ResolveDestination(path, &destination, &whyNot)) return Status::Error(whyNot);
  const std::string folder = DescriptorPath(destination.folder.get());
  if (::access(folder.c_str(), W_OK) != 0) {
    return Status::Error(FolderReason(destination, errno));
  }
  const long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (nameMax > 0 && destination.name.size() > static_cast<std::size_t>(nameMax)) {
    return Status::Error("the file name is longer than " + std::to_string(nameMax) + " bytes");
  }
  return Status::Ok();
}

}  // namespace wendalore
