#include "platform/posix_atomic_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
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

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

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

// What a write replaces: the final target of `path` and, when it exists, its status.
struct Destination {
  std::string path;
  bool exists = false;
  struct stat status {};
};

// Following a link is safe when the link is ours or nobody else can put links in its folder,
// as the kernel's protected-symlinks rule has it.
bool SafeToFollow(const std::string& link, const struct stat& linkStatus) {
  if (linkStatus.st_uid == ::geteuid()) return true;
  struct stat folder {};
  return ::stat(FolderOf(link).c_str(), &folder) == 0 && (folder.st_mode & S_IWOTH) == 0;
}

// Resolves links hop by hop; false, with the reason in *whyNot, when nothing may be written.
bool ResolveDestination(const std::string& path, Destination* destination, std::string* whyNot) {
  std::string current = path;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0) {
      if (errno == ENOENT && hop > 0) {
        *whyNot = "it is a link to " + current + ", which does not exist";
        return false;  // a dangling link is left alone
      }
      if (errno != ENOENT) {
        *whyNot = std::strerror(errno);
        return false;
      }
      destination->path = current;
      return true;
    }
    if (S_ISREG(status.st_mode)) {
      destination->path = current;
      destination->exists = true;
      destination->status = status;
      return true;
    }
    if (!S_ISLNK(status.st_mode)) {
      *whyNot = (hop > 0 ? current + " is " : std::string("it is ")) +
                (S_ISDIR(status.st_mode) ? "a folder" : "not a regular file");
      return false;
    }
    if (!SafeToFollow(current, status)) {
      *whyNot = "it is another user's link in a folder others may write to, which is not followed";
      return false;
    }
    char target[PATH_MAX];
    const ssize_t length = ::readlink(current.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
      *whyNot = "its link cannot be read";
      return false;
    }
    std::string next(target, static_cast<std::size_t>(length));
    current = next[0] == '/' ? next : FolderOf(current) + "/" + next;
  }
  *whyNot = "its links go round in a loop";
  return false;
}

// Removes temporary files of `target` in `folder` that a killed run left behind.
void RemoveStaleTemporaries(const std::string& folder, const std::string& target) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) return;
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(dir.get())) {
    if (!IsTemporaryName(entry->d_name, target)) continue;
    struct stat status {};
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    if (S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
        now - status.st_mtime > kStaleSeconds) {
      ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
    }
  }
}

// Opens a temporary file in `folder`: unnamed where the file system allows it, else under a
// hidden name of the pattern (then in *name).
int OpenTemporary(const std::string& folder, const std::string& target, mode_t mode,
                  std::string* name) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd >= 0) return fd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = folder + "/" + TemporaryName(target, RandomSuffix());
    const int named = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (named >= 0) {
      *name = candidate;
      return named;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Gives the unnamed file `fd` a hidden name in `folder`, for the instant before the rename.
bool LinkTemporary(int fd, const std::string& folder, const std::string& target,
                   std::string* name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = folder + "/" + TemporaryName(target, RandomSuffix());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      *name = candidate;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// Why no file could be made in `folder`, from the error of the attempt.
std::string FolderReason(const std::string& folder, int error) {
  switch (error) {
    case ENOENT:
      return "the folder " + folder + " does not exist";
    case ENOTDIR:
      return folder + " is not a folder";
    case EACCES:
    case EPERM:
      return "no permission to write in the folder " + folder;
    default:
      return "the folder " + folder + ": " + std::strerror(error);
  }
}

}  // namespace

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

Status WriteFileAtomically(const std::string& path, std::string_view bytes, bool waitForDisk) {
  if (path.empty() || path.back() == '/') return Status::Error("no file name");
  Destination destination;
  std::string whyNot;
  if (!ResolveDestination(path, &destination, &whyNot)) return Status::Error(whyNot);
  const std::string folder = FolderOf(destination.path);
  const std::string target = NameOf(destination.path);
  RemoveStaleTemporaries(folder, target);

  const mode_t mask = ::umask(0);
  ::umask(mask);
  const mode_t mode = destination.exists ? (destination.status.st_mode & 0777) : (0666 & ~mask);
  std::string name;
  FileDescriptor fd(OpenTemporary(folder, target, 0600, &name));
  if (fd.get() < 0) return Status::Error(FolderReason(folder, errno));
  if (destination.exists) {
    // Only a privileged process may give the file away; otherwise it stays the writer's.
    (void)!::fchown(fd.get(), destination.status.st_uid, destination.status.st_gid);
  }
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
  ok = ok && step(::rename(name.c_str(), destination.path.c_str()) == 0);
  if (!ok && !name.empty()) ::unlink(name.c_str());
  if (ok) return Status::Ok();
  if (error == ENAMETOOLONG) {
    const long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (nameMax > 0 && target.size() > static_cast<std::size_t>(nameMax)) {
      return Status::Error("the file name is longer than " + std::to_string(nameMax) + " bytes");
    }
  }
  return Status::Error(std::strerror(error));
}

Status CheckFileWritable(const std::string& path) {
  if (path.empty() || path.back() == '/') return Status::Error("no file name");
  Destination destination;
  std::string whyNot;
  if (!ResolveDestination(path, &destination, &whyNot)) return Status::Error(whyNot);
  const std::string folder = FolderOf(destination.path);
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) return Status::Error(FolderReason(folder, errno));
  if (!S_ISDIR(status.st_mode)) return Status::Error(folder + " is not a folder");
  if (::access(folder.c_str(), W_OK) != 0) return Status::Error(FolderReason(folder, errno));
  const long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (nameMax > 0 && NameOf(destination.path).size() > static_cast<std::size_t>(nameMax)) {
    return Status::Error("the file name is longer than " + std::to_string(nameMax) + " bytes");
  }
  return Status::Ok();
}

}  // namespace wendalore
