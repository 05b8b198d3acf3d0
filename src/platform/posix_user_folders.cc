/*
 * Makes folders and files at absolute paths, going one component at a time through directory
 * descriptors instead of handing the whole path to the system. MakeFolder and MakeFile both start
 * with OpenFolder, which has OpenStep open and check each component relative to the folder before
 * it. The descriptor that comes back is the folder that was checked, whatever its name leads to
 * later. A failure travels up as an empty descriptor plus a text in `why`, which the two methods
 * turn into kRefused.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix_descriptor.h"
#include "platform/user_folders.h"

namespace wendalore {
namespace {

MakeResult Refused(std::string why) { return {MakeOutcome::kRefused, std::move(why)}; }

// Root counts too because the walk starts at "/" and passes folders that root normally owns.
bool OwnedByUserOrRoot(const struct stat& st) { return st.st_uid == ::getuid() || st.st_uid == 0; }

// Empty pieces are dropped, so "/a//b/" gives "a" and "b", and "/" gives nothing.
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Opens the folder `name` in `parent` (shown as `shown`), following a link only when the user
// or root owns it, and only into a folder the user or root owns.
FileDescriptor OpenStep(int parent, const std::string& name, const std::string& shown,
                        std::string* why) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  // O_NOFOLLOW makes a link fail here instead of being entered, so its owner can be checked first.
  FileDescriptor fd(::openat(parent, name.c_str(), kFlags | O_NOFOLLOW));
  if (fd.get() < 0) {
    // Saved because the fstatat below may overwrite errno.
    const int error = errno;
    struct stat link {};
    if ((error != ELOOP && error != ENOTDIR) ||
        ::fstatat(parent, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0) {
      *why = shown + ": " + std::strerror(error);
      return FileDescriptor();
    }
    // ENOTDIR also comes from a plain file, so the entry's own type decides which message fits.
    if (!S_ISLNK(link.st_mode)) {
      *why = shown + " is not a folder";
      return FileDescriptor();
    }
    if (!OwnedByUserOrRoot(link)) {
      *why = shown + " is a link that belongs to another user; it is not followed";
      return FileDescriptor();
    }
    fd = FileDescriptor(::openat(parent, name.c_str(), kFlags));
    if (fd.get() < 0) {
      *why = shown + " is a link that leads to no folder (" + std::strerror(errno) + ")";
      return FileDescriptor();
    }
  }
  // Checks the opened descriptor rather than the name, so after a link this is the owner of the
  // folder it led to.
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !OwnedByUserOrRoot(st)) {
    *why = shown + " belongs to another user";
    return FileDescriptor();
  }
  return fd;
}

// Walks `path` from the root; with `make`, folders that are missing are made on the way.
FileDescriptor OpenFolder(const std::string& path, bool make, bool* madeLast, std::string* why) {
  if (path.empty() || path[0] != '/') {
    *why = path + " is not an absolute path";
    return FileDescriptor();
  }
  FileDescriptor current(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (current.get() < 0) {
    *why = std::string("/: ") + std::strerror(errno);
    return FileDescriptor();
  }
  std::string shown;
  for (const std::string& name : Components(path)) {
    shown += "/" + name;
    if (name == "..") {
      *why = path + " goes up a folder with \"..\"";
      return FileDescriptor();
    }
    *madeLast = false;
    // EEXIST is no failure here: OpenStep decides whether the entry is a usable folder. The flag
    // is cleared for each component, so it ends up telling about the last one only: with "/a/b",
    // making "a" but finding "b" leaves it false.
    if (make && ::mkdirat(current.get(), name.c_str(), 0700) == 0) {
      *madeLast = true;
    } else if (make && errno != EEXIST) {
      *why = shown + ": " + std::strerror(errno);
      return FileDescriptor();
    }
    FileDescriptor next = OpenStep(current.get(), name, shown, why);
    if (next.get() < 0) return next;
    current = std::move(next);
  }
  return current;
}

class PosixFolderMaker final : public FolderMaker {
 public:
  MakeResult MakeFolder(const std::string& path) override {
    bool made = false;
    std::string why;
    const FileDescriptor folder = OpenFolder(path, /*make=*/true, &made, &why);
    if (folder.get() < 0) return Refused(why);
    // For "/" there are no components, `made` stays false and the answer is kKept.
    return {made ? MakeOutcome::kMade : MakeOutcome::kKept, {}};
  }

  MakeResult MakeFile(const std::string& path, std::string_view bytes) override {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size()) {
      return Refused(path + " names no file");
    }
    const std::string name = path.substr(slash + 1);
    bool made = false;
    std::string why;
    // For "/x" the slash is at 0 and the prefix would be empty, which OpenFolder refuses, so "/"
    // is passed instead.
    const FileDescriptor folder =
        OpenFolder(slash == 0 ? "/" : path.substr(0, slash), /*make=*/false, &made, &why);
    if (folder.get() < 0) return Refused(why);
    struct stat st {};
    // Looks at the entry itself, so even a link that leads nowhere counts as present. When the
    // lookup fails, whatever the reason, creation is tried and reports its own error.
    if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      return {MakeOutcome::kKept, {}};
    }
    // An unnamed file linked in only when whole: a run cut short leaves nothing behind, and the
    // link fails rather than replace a file made meanwhile.
    FileDescriptor file(::openat(folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644));
    if (file.get() >= 0) {
      // Synced before it is linked, so that the name does not appear ahead of its contents.
      if (!WriteAll(file.get(), bytes) || ::fsync(file.get()) != 0) {
        return Refused(path + ": " + std::strerror(errno));
      }
      const std::string self = "/proc/self/fd/" + std::to_string(file.get());
      // The /proc entry is a link to the unnamed file; AT_SYMLINK_FOLLOW makes linkat name that
      // file and not the entry.
      if (::linkat(AT_FDCWD, self.c_str(), folder.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return {MakeOutcome::kMade, {}};
      }
      if (errno == EEXIST) return {MakeOutcome::kKept, {}};
      // These three errors lead on to the named file below, for instance ENOENT when /proc is not
      // mounted.
      if (errno != ENOENT && errno != EPERM && errno != EXDEV) {
        return Refused(path + ": " + std::strerror(errno));
      }
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      return Refused(path + ": " + std::strerror(errno));
    }
    // Without unnamed files: a new file of its own, removed again when it cannot be completed.
    file = FileDescriptor(::openat(folder.get(), name.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (file.get() < 0) {
      // O_EXCL fails when the name has appeared since the lookup above, and that entry is kept.
      if (errno == EEXIST) return {MakeOutcome::kKept, {}};
      return Refused(path + ": " + std::strerror(errno));
    }
    if (!WriteAll(file.get(), bytes) || ::fsync(file.get()) != 0 || !file.Close()) {
      // The reason is copied before unlinkat can change errno.
      const std::string error = std::strerror(errno);
      ::unlinkat(folder.get(), name.c_str(), 0);
      return Refused(path + ": " + error);
    }
    return {MakeOutcome::kMade, {}};
  }
};

}  // namespace

std::unique_ptr<FolderMaker> CreatePosixFolderMaker() {
  return std::make_unique<PosixFolderMaker>();
}

}  // namespace wendalore
