#include <new>
#include <string>
#include <unordered_map>

#include "platform/files.h"
#include "platform/pictures/picture_codecs.h"
#include "platform/pictures/pictures.h"
#include "platform/text.h"

namespace wendalore {
namespace {

// Larger files are not read: no picture within the limits needs more bytes than this.
constexpr std::size_t kMaxPictureFileBytes = kMaxPictureBytes + (std::size_t{1} << 20);

bool StartsWith(std::string_view bytes, std::string_view magic) {
  return bytes.substr(0, magic.size()) == magic;
}

// The whole file, or false when it cannot be read or is larger than any picture can be.
bool ReadWholeFile(FileSystem& files, const std::string& path, std::string& bytes) {
  std::unique_ptr<File> file = files.Open(path, FileOpenMode::kReadExisting);
  if (!file) return false;
  constexpr std::size_t kChunk = 64 * 1024;
  try {
    for (;;) {
      const std::size_t used = bytes.size();
      if (used > kMaxPictureFileBytes) return false;
      bytes.resize(used + kChunk);
      const std::int64_t n = file->Read(bytes.data() + used, kChunk);
      if (n < 0) return false;
      bytes.resize(used + static_cast<std::size_t>(n));
      if (n == 0) return true;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
}

class CachingPictureLoader final : public PictureLoader {
 public:
  explicit CachingPictureLoader(FileSystem& files) : files_(files) {}

  const Picture* Load(const std::u16string& path) override {
    auto found = cache_.find(path);
    if (found == cache_.end()) {
      found = cache_.emplace(path, Decode(path)).first;
    }
    return found->second.get();
  }

 private:
  std::unique_ptr<Picture> Decode(const std::u16string& path) {
    std::string bytes;
    if (path.empty() || !ReadWholeFile(files_, Utf16ToUtf8(path), bytes)) return nullptr;
    return DecodePicture(bytes);
  }

  FileSystem& files_;
  std::unordered_map<std::u16string, std::unique_ptr<Picture>> cache_;
};

}  // namespace

std::unique_ptr<Picture> DecodePicture(std::string_view bytes) {
  try {
    if (StartsWith(bytes, "\x89PNG\r\n\x1A\n")) return DecodePng(bytes);
    if (StartsWith(bytes, "\xFF\xD8\xFF")) return DecodeJpeg(bytes);
    if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return DecodeGif(bytes);
    if (StartsWith(bytes, "BM")) return DecodeBmp(bytes);
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

std::unique_ptr<PictureLoader> CreatePictureLoader() {
  return std::make_unique<CachingPictureLoader>(RealFileSystem());
}

}  // namespace wendalore
