/*
 * Serves a calendar file's bytes either from one copy in memory or from an open file read piece by
 * piece. Open chooses between the two by the file's status and size. A file not held is read first
 * with ReadChunk, then in parts with Part; Release may close it in between, and Part opens it
 * again by path after comparing its identity. ReadChunk does not reopen, so the first reading has
 * to be over before Release is called.
 */
#include "platform/appointments/calendar_source.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace wendalore {
namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

}  // namespace

void AdviseHugePages(const void* data, std::size_t bytes) {
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  // The start is rounded up and the end down, so only whole 2 MiB pages inside the range are
  // advised. For 5 MiB of data starting at address 1 MiB that is the stretch from 2 to 6 MiB; a
  // range holding no whole page leaves `last` at or below `first` and nothing is asked.
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

ErrorOr<std::unique_ptr<CalendarSource>> CalendarSource::Open(FileSystem& files,
                                                              const std::string& path,
                                                              std::size_t maxBytes,
                                                              std::size_t heldBytes,
                                                              std::size_t chunkBytes) {
  return Open(files, path, files.StatusOf(path), maxBytes, heldBytes, chunkBytes);
}

ErrorOr<std::unique_ptr<CalendarSource>> CalendarSource::Open(
    FileSystem& files, const std::string& path, const FileStatus& status, std::size_t maxBytes,
    std::size_t heldBytes, std::size_t chunkBytes) {
  std::unique_ptr<CalendarSource> source(new CalendarSource());
  if (status.kind == FileKind::kRegular && status.size == FileStatus::kSizeUnknown) {
    // Listed by its folder without a look of its own: the reading looks once, and only a file
    // too large to hold is looked at again.
    const Status read = files.ReadWhole(path, std::min(heldBytes, maxBytes), &source->bytes_);
    if (read.ok()) {
      source->held_ = true;
      source->size_ = source->bytes_.view().size();
      return source;
    }
    // The limit above may be the smaller heldBytes, so "too large" does not yet mean larger than
    // maxBytes. Other errors are final.
    if (!read.tooLarge()) return read;
    const FileStatus looked = files.StatusOf(path);
    // A regular file whose size is still unknown would lead back into this branch on each call, so
    // the recursion stops here.
    if (looked.kind == FileKind::kRegular && looked.size == FileStatus::kSizeUnknown) return read;
    return Open(files, path, looked, maxBytes, heldBytes, chunkBytes);
  }
  // What is no regular file is read whole too: the reading says what it is instead.
  if (status.kind != FileKind::kRegular || status.size <= heldBytes) {
    // The limit is maxBytes, not heldBytes: a file that has grown since its status was taken is
    // still kept whole if it fits.
    const Status read = files.ReadWhole(path, maxBytes, &source->bytes_);
    if (!read.ok()) return read;
    source->held_ = true;
    source->size_ = source->bytes_.view().size();
    return source;
  }
  if (status.size > maxBytes) {
    // A limit of whole MiB is named in MiB, so 536870912 reads "512 MiB"; a limit of 1000 reads
    // "1000 bytes".
    return Status::TooLarge(maxBytes % (std::size_t{1} << 20) == 0
                                ? "larger than " + std::to_string(maxBytes >> 20) + " MiB"
                                : "larger than " + std::to_string(maxBytes) + " bytes");
  }
  ErrorOr<std::unique_ptr<File>> opened = files.Open(path, FileOpenMode::kReadExisting);
  if (!opened.ok()) return opened.status();
  source->file_ = opened.release_value();
  source->files_ = &files;
  source->path_ = path;
  source->identity_ = status.identity;
  // Later reads are cut to this size, so bytes appended to the file afterwards are not seen.
  source->size_ = static_cast<std::size_t>(status.size);
  // A chunk of 0 bytes would make ReadChunk return 0, which its callers take for the end of the
  // file.
  source->chunk_ = std::max<std::size_t>(chunkBytes, 1);
  return source;
}

std::unique_ptr<CalendarSource> CalendarSource::Held(std::string text) {
  std::unique_ptr<CalendarSource> source(new CalendarSource());
  source->held_ = true;
  source->bytes_ = FileBytes(std::move(text));
  source->size_ = source->bytes_.view().size();
  return source;
}

bool CalendarSource::Reopen() {
  if (file_) return true;
  if (held_ || files_ == nullptr) return false;
  // A file replaced since its first reading is not taken for it.
  const FileStatus status = files_->StatusOf(path_);
  if (status.kind != FileKind::kRegular || status.identity != identity_) return false;
  ErrorOr<std::unique_ptr<File>> opened = files_->Open(path_, FileOpenMode::kReadExisting);
  if (!opened.ok()) return false;
  file_ = opened.release_value();
  return true;
}

std::size_t CalendarSource::ReadChunk(std::size_t offset, std::size_t end,
                                      std::unique_ptr<char[]>* buffer, std::size_t* capacity,
                                      std::size_t used) const {
  end = std::min(end, size_);
  // Members are only read here, and the buffer belongs to the caller, which is what lets several
  // threads read different ranges of one source.
  if (held_ || !file_ || offset >= end) return 0;
  const std::size_t wanted = std::min(chunk_, end - offset);
  if (used + wanted > *capacity) {
    // At least doubling keeps the copying low over many chunks: a full buffer of 2 MiB that needs
    // 1 MiB more grows to 4 MiB, not 3.
    const std::size_t grown = std::max(used + wanted, *capacity * 2);
    std::unique_ptr<char[]> larger(new char[grown]);
    if (used > 0) std::memcpy(larger.get(), buffer->get(), used);
    *buffer = std::move(larger);
    *capacity = grown;
  }
  // A file that shrank while read ends where it now ends.
  const std::int64_t n = file_->ReadAt(offset, buffer->get() + used, wanted);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::string_view CalendarSource::Part(std::size_t begin, std::size_t end, std::string* scratch) {
  end = std::min(end, size_);
  if (begin >= end) return {};
  // This view points into the kept text; the one returned at the end points into `scratch` and
  // holds only until that string is changed.
  if (held_) return text().substr(begin, end - begin);
  if (!Reopen()) return {};
  scratch->resize(end - begin);
  std::size_t filled = 0;
  // One ReadAt may deliver less than was asked for, so reading goes on until the part is full or
  // nothing more comes.
  while (filled < scratch->size()) {
    const std::int64_t n =
        file_->ReadAt(begin + filled, scratch->data() + filled, scratch->size() - filled);
    if (n <= 0) break;
    filled += static_cast<std::size_t>(n);
  }
  scratch->resize(filled);
  return *scratch;
}

}  // namespace wendalore
