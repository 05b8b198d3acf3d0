/*
 * Walks a folder tree, collects the regular files whose names end in ".ics", and opens or reads
 * them on request. The walk gathers candidates in one record shared by its levels; ListFiles then
 * sorts them, drops further paths to the same file and remembers each status in listed_. Open uses
 * up such a status, so the first opening after a listing needs no status look of its own.
 * ListFiles and Open are const yet change listed_, so they must not run at the same time on one
 * object.
 */
#include "platform/appointments/calendar_folder.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string_view>
#include <utility>

namespace wendalore {
namespace {

constexpr int kMaxDepth = 32;
constexpr std::size_t kMaxEntries = 1'000'000;

// The state of one walk, shared by all levels of the recursion. `folders` holds the identity of
// each folder already accepted, which is what ends loops of links.
struct Walk {
  Walk(FileSystem& files, std::vector<std::string>* passedOver)
      : files(files), passedOver(passedOver) {}
  FileSystem& files;
  std::vector<std::string>* passedOver;  // null when nobody listens
  std::set<FileIdentity> folders;
  std::vector<std::pair<std::string, FileStatus>> found;
  std::size_t entries = 0;  // names listed over the whole walk
  bool ended = false;       // the entries ran out: nothing more is looked at
};

bool EndsWithIcs(std::string_view name) {
  // A name that is only ".ics" does not count: something has to stand before the ending.
  return name.size() > 4 && name.substr(name.size() - 4) == ".ics";
}

bool EndsWithIcsIgnoringCase(std::string_view name) {
  if (name.size() <= 4) return false;
  const std::string_view ending = name.substr(name.size() - 4);
  constexpr std::string_view kIcs = ".ics";
  for (std::size_t i = 0; i < 4; ++i) {
    const char c =
        ending[i] >= 'A' && ending[i] <= 'Z' ? static_cast<char>(ending[i] + 32) : ending[i];
    if (c != kIcs[i]) return false;
  }
  return true;
}

// Why an entry the walk does not read looks meant as a calendar; empty when it does not.
std::string PassedOverReason(FileSystem& files, const std::string& path, std::string_view name,
                             FileKind kind) {
  // Tested before the name, so a dead link is reported whatever it is called, for instance one
  // that was meant to lead to a folder.
  if (kind == FileKind::kMissing) {
    // Listed, yet nothing there: a link whose target is missing, or one that cannot be reached.
    const std::string why = files.Open(path, FileOpenMode::kReadExisting).reason();
    // The file is opened only to learn the reason. An empty reason or the plain missing-file text
    // gets the wording about links; another reason is passed on as it is.
    if (why.empty() || why == "No such file or directory") {
      return "it is a link to nothing (its target is missing); fix or remove the link";
    }
    return why;
  }
  if (!EndsWithIcsIgnoringCase(name)) return {};
  // The walk has already taken the regular files with a lower-case ending, so a name that gets
  // here differs from it in case only.
  if (kind == FileKind::kRegular) {
    return "the name ends in \"" + std::string(name.substr(name.size() - 4)) +
           "\", and only names ending in \".ics\" (lower case) are read; rename it";
  }
  if (kind == FileKind::kOther) return "it is not a regular file";
  return {};
}

// `device` is the folder's own: a regular file its listing names is on it.
void WalkFolder(const std::string& folder, std::uint64_t device, int depth, Walk* walk) {
  if (walk->ended) return;
  // What the whole walk may still list, not this folder alone: after 999,990 names there is room
  // for 10. Asking for one more than that shows whether the limit cuts this folder short.
  const std::size_t room = kMaxEntries - walk->entries;
  std::vector<FolderEntry> entries;
  if (!walk->files.ListFolderEntries(folder, room + 1, &entries)) return;
  if (entries.size() > room) {
    entries.resize(room);
    // The names kept are still looked at below, but each later WalkFolder call returns at once, so
    // their subfolders are not entered.
    walk->ended = true;
  }
  walk->entries += entries.size();
  std::vector<std::pair<std::string, std::uint64_t>> subfolders;
  for (const FolderEntry& entry : entries) {
    const std::string& name = entry.name;
    std::string path = folder + '/' + name;
    // A regular file the listing names is looked at once, when it is read; links, folders and
    // what the listing does not tell are looked at here.
    const FileStatus status =
        entry.regular
            ? FileStatus{FileKind::kRegular, {device, entry.inode}, FileStatus::kSizeUnknown}
            : walk->files.StatusOf(path);
    if (status.kind == FileKind::kFolder) {
      // The root has depth 0, so folders up to 32 levels below it are entered. The depth is tested
      // first: a folder refused for its depth is not recorded and can still be entered by a
      // shorter path.
      if (depth < kMaxDepth && walk->folders.insert(status.identity).second) {
        subfolders.emplace_back(std::move(path), status.identity.device);
      }
    } else if (status.kind == FileKind::kRegular && EndsWithIcs(name)) {
      walk->found.push_back({std::move(path), status});
    } else if (walk->passedOver) {
      const std::string why = PassedOverReason(walk->files, path, name, status.kind);
      if (!why.empty()) walk->passedOver->push_back("calendar " + path + " passed over: " + why);
    }
  }
  // Each subfolder brings its own device, because a mounted folder or a link's target can lie on
  // another one, and the inodes it lists identify files only together with that device.
  for (const auto& [sub, subDevice] : subfolders) WalkFolder(sub, subDevice, depth + 1, walk);
}

}  // namespace

std::vector<std::string> CalendarFolder::ListFiles(std::vector<std::string>* passedOver) const {
  std::vector<std::string> result;
  if (folder_.empty()) return result;
  const FileStatus root = files_.StatusOf(folder_);
  if (root.kind != FileKind::kFolder) return result;
  Walk walk(files_, passedOver);
  // Recorded before the walk starts, so that a link back to the root is not followed.
  walk.folders.insert(root.identity);
  std::string path = folder_;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  WalkFolder(path, root.identity.device, 0, &walk);
  // Sorting comes before duplicates are dropped, so of several paths to one file the first in path
  // order is kept, whatever order the folders were listed in.
  std::sort(walk.found.begin(), walk.found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::set<FileIdentity> seen;
  listed_.clear();
  for (auto& [file, status] : walk.found) {
    if (!seen.insert(status.identity).second) continue;
    // The path is copied into the map here, before the next line moves it into the result.
    listed_.emplace(file, status);
    result.push_back(std::move(file));
  }
  return result;
}

Status CalendarFolder::Read(const std::string& path, FileBytes* content) const {
  return files_.ReadWhole(path, kMaxCalendarFileBytes, content);
}

ErrorOr<std::unique_ptr<CalendarSource>> CalendarFolder::Open(const std::string& path) const {
  const auto listed = listed_.find(path);
  if (listed == listed_.end()) return CalendarSource::Open(files_, path, kMaxCalendarFileBytes);
  // Copied first, because erasing the entry destroys the status that `listed` refers to.
  const FileStatus status = listed->second;
  listed_.erase(listed);  // looked at afresh when opened again
  return CalendarSource::Open(files_, path, status, kMaxCalendarFileBytes);
}

void CalendarFolder::ExplainFolder(std::size_t files, Explain& explain) const {
  if (!explain.Listening()) return;
  if (folder_.empty()) {
    explain.Say("calendar: the program's own folder is not known, so there are no appointments");
    return;
  }
  // Only the folder itself is looked at again; the number of files is the caller's.
  const FileStatus status = files_.StatusOf(folder_);
  if (status.kind != FileKind::kFolder) {
    explain.Say("calendar folder " + folder_ + ": " +
                (status.kind == FileKind::kMissing ? "not there" : "not a folder") +
                ", so there are no appointments");
    return;
  }
  explain.Say("calendar folder " + folder_ + ": " + std::to_string(files) +
              (files == 1 ? " .ics file" : " .ics files"));
}

}  // namespace wendalore
