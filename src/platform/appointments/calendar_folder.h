// Finding and reading the calendar files of the appointment store.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wendalore {

// The regular files whose names end in ".ics" in `folder` and its subfolders, links followed,
// sorted by path; a file or folder reached twice (through links) is listed once, loops of
// links end, and the walk is bounded in depth and in entries. Empty when there is no folder.
std::vector<std::string> ListCalendarFiles(const std::string& folder);

constexpr std::size_t kMaxCalendarFileBytes = std::size_t{512} << 20;

// A file's bytes. Large files go to memory mapped for them (huge pages where the system has
// them), which takes a fraction of the page faults of ordinary allocation.
struct FileBytesRelease {
  std::size_t mappedLength = 0;  // 0: allocated with new[]
  void operator()(char* bytes) const;
};

struct FileBytes {
  std::unique_ptr<char, FileBytesRelease> data;
  std::size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }
};

// The whole content of a regular file of at most kMaxCalendarFileBytes; false otherwise.
bool ReadCalendarFile(const std::string& path, FileBytes* content);

}  // namespace wendalore
