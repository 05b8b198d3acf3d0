// Finding and reading the calendar files of the appointment store.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/appointments/calendar_source.h"
#include "platform/explain.h"
#include "platform/files.h"

namespace wendalore {

constexpr std::size_t kMaxCalendarFileBytes = std::size_t{512} << 20;

// The user's calendar: the regular files whose names end in ".ics" in a folder and its
// subfolders, read through a file system that must outlive the value.
class CalendarFolder {
 public:
  CalendarFolder(FileSystem& files, std::string folder)
      : files_(files), folder_(std::move(folder)) {}

  // The calendar files, links followed, sorted by path; a file or folder reached twice (through
  // links) is listed once, loops of links end, and the walk is bounded in depth and in entries.
  // Empty when there is no folder. When `passedOver` is given it receives, for explanations, a
  // line for each entry that looks meant as a calendar but is not read: a name ending in
  // ".ICS" or ".Ics", a link that leads nowhere, an entry that is no regular file.
  std::vector<std::string> ListFiles(std::vector<std::string>* passedOver = nullptr) const;
  // The whole content of a regular file of at most kMaxCalendarFileBytes, or why not.
  Status Read(const std::string& path, FileBytes* content) const;
  // The same file as a calendar source: kept whole when small, read in chunks when large.
  ErrorOr<std::unique_ptr<CalendarSource>> Open(const std::string& path) const;
  // The folder as given; empty for a store of one named file.
  const std::string& Root() const { return folder_; }
  // Explains what the folder gave: no folder, or how many calendar files it holds.
  void ExplainFolder(std::size_t files, Explain& explain) const;

 private:
  FileSystem& files_;
  std::string folder_;
  // What the last listing saw of each file, so that opening it does not look again.
  mutable std::unordered_map<std::string, FileStatus> listed_;
};

}  // namespace wendalore
