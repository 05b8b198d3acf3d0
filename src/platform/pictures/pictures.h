// Picture files (PNG, JPEG, GIF, BMP) decoded to straight-alpha RGBA.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace wendalore {

class Picture {
 public:
  Picture(int width, int height, std::vector<std::uint32_t> pixels)
      : width_(width), height_(height), pixels_(std::move(pixels)) {}
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Row-major, top row first; word 0xAARRGGBB.
  const std::vector<std::uint32_t>& Pixels() const { return pixels_; }

 private:
  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;
};

class PictureLoader {
 public:
  PictureLoader() = default;
  PictureLoader(const PictureLoader&) = delete;
  PictureLoader& operator=(const PictureLoader&) = delete;
  virtual ~PictureLoader() = default;

  // The decoded picture of the file at the full path `path` (never null), or why the file gives
  // none in the user's words (the system's reason it cannot be read, not a picture, too large,
  // damaged). The caller may keep the picture as long as it likes; `notKept` says why it is not
  // kept for later loads, and is empty when it is.
  struct Loaded {
    std::shared_ptr<const Picture> picture;
    std::string notKept;
  };
  virtual ErrorOr<Loaded> Load(const std::u16string& path) = 0;
};

// Largest side and largest decoded size (4 bytes a pixel) of a picture that is decoded.
constexpr int kMaxPictureSide = 16384;
constexpr std::uint64_t kMaxPictureBytes = std::uint64_t{256} << 20;

// Decodes the bytes of a PNG, JPEG, GIF (first frame) or BMP file, told apart by their first
// bytes (never null). A failure, in the user's words, for anything else, for damaged or
// truncated data and for pictures over the limits.
ErrorOr<std::unique_ptr<Picture>> DecodePicture(std::string_view bytes);

// Most decoded bytes the loader keeps between loads.
constexpr std::uint64_t kMaxCachedPictureBytes = std::uint64_t{256} << 20;

// Reads picture files through `files` (which must outlive the loader) and keeps each result,
// failures included, keyed by the file's identity, so that one file reached by several
// spellings or links is decoded once: picture files do not change during a run. A picture that
// would take the kept bytes past `maxCachedBytes` is handed out but not kept.
std::unique_ptr<PictureLoader> CreatePictureLoader(
    FileSystem& files, std::uint64_t maxCachedBytes = kMaxCachedPictureBytes);

}  // namespace wendalore
