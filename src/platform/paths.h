// The path buffers of a run.
#pragma once

#include <string>

namespace wendalore {

// Capacities in UTF-16 units, terminator included. A path that would not fit is never cut and
// used: the file it names is treated as missing.
constexpr std::size_t kLayoutPathCapacity = 520;
constexpr std::size_t kPathCapacity = 260;

struct RunPaths {
  std::u16string layoutPath;
  std::u16string settingsPath;
  std::u16string baseDirectory;  // ends in '/' whenever it was cut from a path
};

constexpr bool FitsPathBuffer(const std::u16string& path, std::size_t capacity = kPathCapacity) {
  return path.size() + 1 <= capacity;
}

}  // namespace wendalore
