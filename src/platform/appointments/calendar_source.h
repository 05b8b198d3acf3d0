// A calendar file's bytes for the appointment store: read once from start to end, then again in
// parts (an event's block, a zone's) by their offsets. A small file is kept whole after its
// first reading; a large one is not, so that a run holds an index of the file, not the file.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace wendalore {

// Files up to this size are kept in memory; larger ones are read in chunks of this size.
constexpr std::size_t kHeldCalendarBytes = std::size_t{8} << 20;
constexpr std::size_t kCalendarChunkBytes = std::size_t{1} << 20;

// Asks for huge pages under the large lists of an index (`bytes` from `data`): one fault for
// each 2 MiB where there would be 512.
void AdviseHugePages(const void* data, std::size_t bytes);

class CalendarSource {
 public:
  // The regular file `path` of at most `maxBytes`, read through `files` (which must outlive
  // the source), or why it cannot be read. A file of at most `heldBytes` is read whole at once
  // and kept.
  static ErrorOr<std::unique_ptr<CalendarSource>> Open(
      FileSystem& files, const std::string& path, std::size_t maxBytes,
      std::size_t heldBytes = kHeldCalendarBytes, std::size_t chunkBytes = kCalendarChunkBytes);
  // The same for a file whose status the caller has just read (a folder's walk): only the
  // reading itself looks at the file again.
  static ErrorOr<std::unique_ptr<CalendarSource>> Open(
      FileSystem& files, const std::string& path, const FileStatus& status, std::size_t maxBytes,
      std::size_t heldBytes = kHeldCalendarBytes, std::size_t chunkBytes = kCalendarChunkBytes);
  // Text already in memory.
  static std::unique_ptr<CalendarSource> Held(std::string text);

  CalendarSource(const CalendarSource&) = delete;
  CalendarSource& operator=(const CalendarSource&) = delete;

  // The whole text of a kept file; empty for one read in chunks.
  bool held() const { return held_; }
  std::string_view text() const { return bytes_.view(); }
  std::size_t size() const { return size_; }

  // The first reading of a file not kept, from several threads at once if need be: appends
  // what the file holds from `offset` (a chunk, and nothing from `end` on) to `buffer`, after
  // its first `used` bytes, which it keeps; how many bytes came, 0 at the end of the file or
  // on a read error.
  std::size_t ReadChunk(std::size_t offset, std::size_t end, std::unique_ptr<char[]>* buffer,
                        std::size_t* capacity, std::size_t used) const;

  // The bytes [begin, end) of the file: in the kept text, or read again into `scratch`. Fewer
  // (or none) when the file has since become shorter or been replaced.
  std::string_view Part(std::size_t begin, std::size_t end, std::string* scratch);

  // Closes the file until Part needs it again, so that many large files do not use up the
  // process's descriptors; it is then opened again by its path, if it is still the same file.
  void Release() { file_.reset(); }
  bool open() const { return file_ != nullptr; }

 private:
  CalendarSource() = default;
  bool Reopen();

  bool held_ = false;
  FileBytes bytes_;  // a kept file
  FileSystem* files_ = nullptr;
  std::string path_;  // a file read in chunks
  std::unique_ptr<File> file_;
  FileIdentity identity_;
  std::size_t size_ = 0;
  std::size_t chunk_ = kCalendarChunkBytes;
};

}  // namespace wendalore
