#include <map>
#include <new>
#include <string>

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
  CachingPictureLoader(FileSystem& files, std::uint64_t maxCachedBytes)
      : files_(files), maxCachedBytes_(maxCachedBytes) {}

  std::shared_ptr<const Picture> Load(const std::u16string& path) override {
    if (path.empty()) return nullptr;
    const std::string file = Utf16ToUtf8(path);
    const FileStatus status = files_.Status(file);
    // Nothing to key a missing file by; looking again costs little.
    if (status.kind != FileKind::kRegular) return nullptr;
    const auto found = cache_.find(status.identity);
    if (found != cache_.end()) return found->second;
    std::shared_ptr<const Picture> picture = Decode(file);
    const std::uint64_t bytes = picture ? std::uint64_t{4} *
                                              static_cast<std::uint64_t>(picture->Width()) *
                                              static_cast<std::uint64_t>(picture->Height())
                                        : 0;
    if (bytes <= maxCachedBytes_ - cachedBytes_) {
      cache_.emplace(status.identity, picture);
      cachedBytes_ += bytes;
    }
    return picture;
  }

 private:
  std::unique_ptr<Picture> Decode(const std::string& file) {
    FileBytes bytes;
    if (!files_.ReadWhole(file, kMaxPictureFileBytes, &bytes)) return nullptr;
    return DecodePicture(bytes.view());
  }

  FileSystem& files_;
  const std::uint64_t maxCachedBytes_;
  std::map<FileIdentity, std::shared_ptr<const Picture>> cache_;
  std::uint64_t cachedBytes_ = 0;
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

std::unique_ptr<PictureLoader> CreatePictureLoader(FileSystem& files,
                                                   std::uint64_t maxCachedBytes) {
  return std::make_unique<CachingPictureLoader>(files, maxCachedBytes);
}

}  // namespace wendalore
