#include <cstdint>
#include <map>
#include <new>
#include <optional>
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

std::uint32_t Byte(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}
std::uint32_t BigEndian16(std::string_view bytes, std::size_t at) {
  return Byte(bytes, at) << 8 | Byte(bytes, at + 1);
}
std::uint32_t LittleEndian16(std::string_view bytes, std::size_t at) {
  return Byte(bytes, at) | Byte(bytes, at + 1) << 8;
}
std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
  return BigEndian16(bytes, at) << 16 | BigEndian16(bytes, at + 2);
}
std::int64_t LittleEndian32(std::string_view bytes, std::size_t at) {
  return static_cast<std::int32_t>(LittleEndian16(bytes, at) | LittleEndian16(bytes, at + 2) << 16);
}

struct DeclaredSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

// The size a picture file's header declares, read from the few bytes that hold it; nullopt when
// they are not there.
std::optional<DeclaredSize> ReadDeclaredSize(std::string_view bytes) {
  if (StartsWith(bytes, "\x89PNG\r\n\x1A\n")) {
    if (bytes.size() < 24) return std::nullopt;
    return DeclaredSize{BigEndian32(bytes, 16), BigEndian32(bytes, 20)};
  }
  if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) {
    if (bytes.size() < 10) return std::nullopt;
    return DeclaredSize{LittleEndian16(bytes, 6), LittleEndian16(bytes, 8)};
  }
  if (StartsWith(bytes, "BM")) {
    if (bytes.size() < 26) return std::nullopt;
    if (LittleEndian32(bytes, 14) == 12) {
      return DeclaredSize{LittleEndian16(bytes, 18), LittleEndian16(bytes, 20)};
    }
    const std::int64_t height = LittleEndian32(bytes, 22);
    return DeclaredSize{LittleEndian32(bytes, 18), height < 0 ? -height : height};
  }
  if (StartsWith(bytes, "\xFF\xD8\xFF")) {
    // Segments up to the frame header, which holds the size.
    std::size_t at = 2;
    while (at + 9 <= bytes.size() && Byte(bytes, at) == 0xFF) {
      const std::uint32_t marker = Byte(bytes, at + 1);
      const bool frame =
          marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (frame) return DeclaredSize{BigEndian16(bytes, at + 7), BigEndian16(bytes, at + 5)};
      at += 2 + BigEndian16(bytes, at + 2);
    }
  }
  return std::nullopt;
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

  std::string WhyNotLoaded(const std::u16string& path) override {
    if (path.empty()) return "no file name";
    const std::string file = Utf16ToUtf8(path);
    FileBytes bytes;
    if (!files_.ReadWhole(file, kMaxPictureFileBytes, &bytes)) {
      const std::string why = files_.WhyNotReadable(file, kMaxPictureFileBytes);
      return why.empty() ? "it could not be read" : why;
    }
    return WhyNotDecoded(bytes.view());
  }

  std::string WhyNotKept(const std::u16string& path) override {
    const FileStatus status = files_.Status(Utf16ToUtf8(path));
    if (status.kind != FileKind::kRegular || cache_.count(status.identity) != 0) return {};
    const std::string cap = maxCachedBytes_ % (1u << 20) == 0
                                ? std::to_string(maxCachedBytes_ >> 20) + " MiB"
                                : std::to_string(maxCachedBytes_) + " bytes";
    return "not kept: the pictures kept would pass " + cap + ", so it is decoded again at each use";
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

std::string WhyNotDecoded(std::string_view bytes) {
  const bool known = StartsWith(bytes, "\x89PNG\r\n\x1A\n") || StartsWith(bytes, "\xFF\xD8\xFF") ||
                     StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a") ||
                     StartsWith(bytes, "BM");
  if (!known) return "it is not a PNG, JPEG, GIF or BMP file";
  const std::optional<DeclaredSize> size = ReadDeclaredSize(bytes);
  if (size && size->width > 0 && size->height > 0 &&
      (size->width > kMaxPictureSide || size->height > kMaxPictureSide ||
       static_cast<std::uint64_t>(size->width * size->height) * 4 > kMaxPictureBytes)) {
    return "it is " + std::to_string(size->width) + "x" + std::to_string(size->height) +
           " pixels, larger than a picture may be (" + std::to_string(kMaxPictureSide) +
           " pixels on a side, " + std::to_string(kMaxPictureBytes >> 20) + " MiB decoded)";
  }
  return "it is damaged or cut short";
}

std::unique_ptr<PictureLoader> CreatePictureLoader(FileSystem& files,
                                                   std::uint64_t maxCachedBytes) {
  return std::make_unique<CachingPictureLoader>(files, maxCachedBytes);
}

}  // namespace wendalore
