// The picture decoders behind DecodePicture, one per format; each takes the whole file's bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/pictures/pictures.h"

namespace wendalore {

static_assert(std::endian::native == std::endian::little,
              "pixel words are laid out as little-endian B, G, R, A bytes");

// Most scans a JPEG file may have; real progressive files have a few dozen at most.
constexpr int kMaxJpegScans = 100;

std::unique_ptr<Picture> DecodePng(std::string_view bytes);
std::unique_ptr<Picture> DecodeJpeg(std::string_view bytes);
std::unique_ptr<Picture> DecodeGif(std::string_view bytes);
std::unique_ptr<Picture> DecodeBmp(std::string_view bytes);

// Whether a picture of the declared size may be decoded: within the side and byte limits, and
// no larger than `fileBytes` of its format can hold at most `maxPixelsPerByte` pixels each, so
// that a short file with a lying header never makes a large allocation.
inline bool PictureSizeAllowed(std::int64_t width, std::int64_t height, std::size_t fileBytes,
                               std::uint64_t maxPixelsPerByte) {
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    return false;
  }
  const auto pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  return pixels * 4 <= kMaxPictureBytes && pixels / maxPixelsPerByte <= fileBytes;
}

}  // namespace wendalore
