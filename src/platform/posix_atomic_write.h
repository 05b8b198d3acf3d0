// Replacing a file atomically on a POSIX file system.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace wendalore {

// Writes `bytes` to an unnamed temporary file beside the file `path` names and renames it over
// that file once complete. A symlink is written through to its final target when following it
// is safe (the link is the running user's, or its folder is not writable by others); a dangling
// link, an unsafe one, or a path that names anything but a regular file is left alone and
// nothing is written. The replaced file's permission bits (and owner, when the process may set
// it) are kept. A kill can leave a temporary file only in the instant between naming and
// renaming; such files, of one fixed pattern, are removed by later writes once a minute old.
// Without `waitForDisk` the rename does not wait for the bytes to reach the disk. A failure says
// what stood against the write in the user's words (a link not followed, not a regular file,
// the folder missing or not writable, the name too long, the disk full).
Status WriteFileAtomically(const std::string& path, std::string_view bytes,
                           bool waitForDisk = true);

// What a write at `path` would meet, looked at without writing, for the checking run that
// writes nothing: the same reasons, or success when nothing stands against it.
Status CheckFileWritable(const std::string& path);

// The pattern's hidden name for a temporary file of `target` (a file name without folder):
// ".<target>.wendalore-" followed by `suffix`.
std::string TemporaryName(std::string_view target, std::string_view suffix);
// Whether `name` is a temporary file name of `target`.
bool IsTemporaryName(std::string_view name, std::string_view target);

}  // namespace wendalore
