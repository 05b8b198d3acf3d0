/*
 * Turns picture files into decoded pictures and remembers the outcome, so that a file asked for
 * again is usually not decoded again. Load looks up the file's identity in the cache; on a miss it
 * reads the whole file and hands the bytes to DecodePicture, which picks a decoder by their first
 * bytes. When the decoder gives no picture, the header is read separately, just to tell an
 * oversized picture from a damaged one. Nothing is ever removed from the cache, and it is changed
 * without a lock, so calls of Load on one loader must not overlap.
 */
#include <cstdint>
#include <map>
#include <new>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/pictures/codec_libraries.h"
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

// Going through unsigned char keeps a byte such as 0xFF at 255 instead of sign-extending it.
// Neither this nor the readers built on it check the range; callers compare the size first.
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
// The value is signed, because BMP heights can be negative: the bytes FE FF FF FF give -2. The
// 64-bit result lets the caller negate even the lowest 32-bit value.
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
    // The signature takes 8 bytes and the first chunk's length and type 8 more, so the width is at
    // 16 and the height at 20, ending at 24.
    if (bytes.size() < 24) return std::nullopt;
    return DeclaredSize{BigEndian32(bytes, 16), BigEndian32(bytes, 20)};
  }
  if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) {
    if (bytes.size() < 10) return std::nullopt;
    return DeclaredSize{LittleEndian16(bytes, 6), LittleEndian16(bytes, 8)};
  }
  if (StartsWith(bytes, "BM")) {
    if (bytes.size() < 26) return std::nullopt;
    // A 12-byte info header stores both sides as 16-bit numbers; the longer ones use 32 bits.
    // Since the info header starts at 14, the 26 bytes checked above cover either layout.
    if (LittleEndian32(bytes, 14) == 12) {
      return DeclaredSize{LittleEndian16(bytes, 18), LittleEndian16(bytes, 20)};
    }
    const std::int64_t height = LittleEndian32(bytes, 22);
    return DeclaredSize{LittleEndian32(bytes, 18), height < 0 ? -height : height};
  }
  if (StartsWith(bytes, "\xFF\xD8\xFF")) {
    // Segments up to the frame header, which holds the size.
    std::size_t at = 2;
    // The 9 bytes are the marker (2), the segment length (2), the sample precision (1), the height
    // (2) and the width (2).
    while (at + 9 <= bytes.size() && Byte(bytes, at) == 0xFF) {
      const std::uint32_t marker = Byte(bytes, at + 1);
      // C4, C8 and CC lie in the range of the frame markers but do not start a frame.
      const bool frame =
          marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (frame) return DeclaredSize{BigEndian16(bytes, at + 7), BigEndian16(bytes, at + 5)};
      // The stored length counts its own two bytes but not the marker: a segment of length 16 at 2
      // is followed by one at 20. Even a length of 0 advances by 2, so the loop ends.
      at += 2 + BigEndian16(bytes, at + 2);
    }
  }
  return std::nullopt;
}

class CachingPictureLoader final : public PictureLoader {
 public:
  CachingPictureLoader(FileSystem& files, std::uint64_t maxCachedBytes)
      : files_(files), maxCachedBytes_(maxCachedBytes) {}

  ErrorOr<Loaded> Load(const std::u16string& path) override {
    if (path.empty()) return Status::Error("no file name");
    const std::string file = Utf16ToUtf8(path);
    const FileStatus status = files_.StatusOf(file);
    // Nothing to key a missing file by: the reading says why there is none.
    if (status.kind != FileKind::kRegular) return Decode(file).status();
    // The key is the identity, not the path, so paths that lead to the same identity share one
    // entry. A remembered failure is returned without reading the file again.
    const auto found = cache_.find(status.identity);
    if (found != cache_.end()) {
      if (!found->second.ok()) return found->second.status();
      return Loaded{found->second.value(), {}};
    }
    ErrorOr<std::shared_ptr<const Picture>> picture = Decode(file);
    // Four bytes a pixel, multiplied in 64 bits. A failure counts as 0 and therefore always fits
    // in the cache.
    const std::uint64_t bytes =
        picture.ok() ? std::uint64_t{4} * static_cast<std::uint64_t>(picture.value()->Width()) *
                           static_cast<std::uint64_t>(picture.value()->Height())
                     : 0;
    std::string notKept;
    // The kept total never exceeds the maximum, so the subtraction cannot wrap. With a maximum of
    // 64 MiB and 60 MiB kept, a 1024x1024 picture (4 MiB) just fits.
    if (bytes <= maxCachedBytes_ - cachedBytes_) {
      // This copies the shared pointer, not the pixels, and has to come before release_value below
      // gives the result away.
      cache_.emplace(status.identity, picture);
      cachedBytes_ += bytes;
    } else {
      // A maximum of 67108864 reads as "64 MiB", one of 1000000 as "1000000 bytes".
      const std::string cap = maxCachedBytes_ % (1u << 20) == 0
                                  ? std::to_string(maxCachedBytes_ >> 20) + " MiB"
                                  : std::to_string(maxCachedBytes_) + " bytes";
      notKept =
          "not kept: the pictures kept would pass " + cap + ", so it is decoded again at each use";
    }
    if (!picture.ok()) return picture.status();
    return Loaded{picture.release_value(), std::move(notKept)};
  }

 private:
  ErrorOr<std::shared_ptr<const Picture>> Decode(const std::string& file) {
    FileBytes bytes;
    if (const Status read = files_.ReadWhole(file, kMaxPictureFileBytes, &bytes); !read.ok()) {
      return read;
    }
    ErrorOr<std::unique_ptr<Picture>> decoded = DecodePicture(bytes.view());
    if (!decoded.ok()) return decoded.status();
    // Shared ownership lets the cache and the callers hold the same picture, const so that no
    // holder changes it for the others.
    return std::shared_ptr<const Picture>(decoded.release_value());
  }

  FileSystem& files_;
  const std::uint64_t maxCachedBytes_;
  std::map<FileIdentity, ErrorOr<std::shared_ptr<const Picture>>> cache_;
  std::uint64_t cachedBytes_ = 0;
};

}  // namespace

// The leading bytes decide the format, whatever the file is called. The JPEG and GIF libraries are
// loaded only once such a file turns up, and a failed load is returned as the error.
ErrorOr<std::unique_ptr<Picture>> DecodePicture(std::string_view bytes) {
  std::unique_ptr<Picture> (*decode)(std::string_view) = nullptr;
  if (StartsWith(bytes, "\x89PNG\r\n\x1A\n")) {
    decode = DecodePng;
  } else if (StartsWith(bytes, "\xFF\xD8\xFF")) {
    if (Status loaded = LoadLibjpeg(); !loaded.ok()) return loaded;
    decode = DecodeJpeg;
  } else if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) {
    if (Status loaded = LoadGiflib(); !loaded.ok()) return loaded;
    decode = DecodeGif;
  } else if (StartsWith(bytes, "BM")) {
    decode = DecodeBmp;
  } else {
    return Status::Error("it is not a PNG, JPEG, GIF or BMP file");
  }
  // A null picture and a failed allocation both fall through to the header check.
  try {
    if (std::unique_ptr<Picture> picture = decode(bytes)) return picture;
  } catch (const std::bad_alloc&) {
  }
  // The decoder refused it: its header says whether for its size.
  const std::optional<DeclaredSize> size = ReadDeclaredSize(bytes);
  // The sides are tested before the product is formed, so huge declared sides cannot overflow the
  // multiplication.
  if (size && size->width > 0 && size->height > 0 &&
      (size->width > kMaxPictureSide || size->height > kMaxPictureSide ||
       static_cast<std::uint64_t>(size->width * size->height) * 4 > kMaxPictureBytes)) {
    return Status::Error("it is " + std::to_string(size->width) + "x" +
                         std::to_string(size->height) + " pixels, larger than a picture may be (" +
                         std::to_string(kMaxPictureSide) + " pixels on a side, " +
                         std::to_string(kMaxPictureBytes >> 20) + " MiB decoded)");
  }
  return Status::Error("it is damaged or cut short");
}

// The loader keeps a reference to `files`, which must outlive it.
std::unique_ptr<PictureLoader> CreatePictureLoader(FileSystem& files,
                                                   std::uint64_t maxCachedBytes) {
  return std::make_unique<CachingPictureLoader>(files, maxCachedBytes);
}

}  // namespace wendalore
