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
    FileBytes bytes;
    if (path.empty() || !files_.ReadWhole(Utf16ToUtf8(path), kMaxPictureFileBytes, &bytes)) {
      return nullptr;
    }
    return DecodePicture(bytes.view());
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

std::unique_ptr<PictureLoader> CreatePictureLoader(FileSystem& files) {
  return std::make_unique<CachingPictureLoader>(files);
}

}  // namespace wendalore
