// Replacing a file atomically on a POSIX file system.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/status.h"

namespace wendalore {

// The temporary files that killed runs left in output folders, found by reading each folder at
// most once: one value lives as long as a run and is handed to every write of it.
class StaleTemporaries {
 public:
  StaleTemporaries() = default;
  StaleTemporaries(const StaleTemporaries&) = delete;
  StaleTemporaries& operator=(const StaleTemporaries&) = delete;

  // Removes the stale temporary files of `target` in the open folder `folderFd`, reading the
  // folder only the first time one of its files is written.
  void RemoveFor(int folderFd, const std::string& target);

 private:
  // Per folder (device, inode): the stale temporary names seen when it was read.
  std::map<std::pair<unsigned long long, unsigned long long>, std::vector<std::string>> found_;
};

// Writes `bytes` to an unnamed temporary file beside the file `path` names and renames it over
// that file once complete. The path is walked a name at a time on open folders, so nothing can
// be swapped between a check and the write. A link, in any part of the path, is followed only
// when it belongs to the running user (or root) and lies in a folder of the running user's (or
// root's) that nobody else may write to; a sticky folder others may write to holds only the
// running user's own links safely. A dangling link, an unsafe one, or a path that names anything
// but a regular file is left alone and nothing is written. The replaced file's permission bits
// (and owner, when the process may set it) are kept. A kill can leave a temporary file only in
// the instant between naming and renaming; such files, of one fixed pattern, are removed by
// later writes once a minute old (found through `stale`). Without `waitForDisk` the rename does
// not wait for the bytes to reach the disk. A failure says what stood against the write, from
// the step that failed, in the user's words (a link not followed and why, not a regular file,
// the folder missing or not writable, the name too long, the disk full).
// Success names the file written when links led there.
ErrorOr<WrittenFile> WriteFileAtomically(const std::string& path, std::string_view bytes,
                                         bool waitForDisk, StaleTemporaries& stale);
// The same, reading the folder for stale temporaries afresh.
ErrorOr<WrittenFile> WriteFileAtomically(const std::string& path, std::string_view bytes,
                                         bool waitForDisk = true);

// Opens the file `path` names for writing in place, created when missing (mode 0666 less the
// umask) and emptied when `truncate`, after the same walk and with the same rule for links as
// WriteFileAtomically: the descriptor, which the caller closes, or why it cannot be had.
ErrorOr<int> OpenFileForWriting(const std::string& path, bool truncate);

// What a write at `path` would meet, looked at without writing, for the checking run that
// writes nothing: the same reasons, or success when nothing stands against it.
Status CheckFileWritable(const std::string& path);

// The pattern's hidden name for a temporary file of `target` (a file name without folder):
// ".<target>.wendalore-" followed by `suffix`.
std::string TemporaryName(std::string_view target, std::string_view suffix);
// Whether `name` is a temporary file name of `target`.
bool IsTemporaryName(std::string_view name, std::string_view target);

}  // namespace wendalore
