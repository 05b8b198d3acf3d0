// A 32-bit device-independent surface: bottom-up rows, pixel word 0x00RRGGBB.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/types.h"

namespace wendalore {

// 0x00BBGGRR to the pixel word 0x00RRGGBB.
constexpr std::uint32_t PixelOf(COLORREF color) {
  return (static_cast<std::uint32_t>(GetRValue(color)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(color)) << 8) |
         static_cast<std::uint32_t>(GetBValue(color));
}

// The colour of a picture's background: pictures drawn over it are keyed rather than blended,
// and a written picture is transparent wherever it remains.
constexpr COLORREF kTransparentKey = RGB(255, 0, 255);

struct BitmapInfoHeader {
  std::uint32_t biSize = 40;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;
  std::uint16_t biPlanes = 1;
  std::uint16_t biBitCount = 32;
  std::uint32_t biCompression = 0;  // BI_RGB
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 3780;
  std::int32_t biYPelsPerMeter = 3780;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};

// Largest side and area a surface may have (the area: 256 MiB of pixels); larger requests make
// no surface.
constexpr int kMaxSurfaceSide = 16384;
constexpr long long kMaxSurfacePixels = 64ll << 20;

class Surface {
 public:
  // No surface (null) for a side that is zero, negative or above the limits, or when the pixel
  // memory cannot be had.
  static std::unique_ptr<Surface> Create(int width, int height);

  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int Width() const { return header_.biWidth; }
  int Height() const { return header_.biHeight; }
  int BitsPerPixel() const { return header_.biBitCount; }
  int BytesPerRow() const { return header_.biWidth * 4; }
  // The creation header, as the surface was made.
  const BitmapInfoHeader& Header() const { return header_; }

  // Whether the top byte of each pixel is its alpha (straight, 0 transparent, 255 opaque), as
  // text drawn with anti-aliasing needs, instead of 0 beside a colour key. Set before drawing.
  bool HasRealAlpha() const { return realAlpha_; }
  void UseRealAlpha() { realAlpha_ = true; }

  // Pixel memory: Height() rows of Width() words, the first row in memory is the bottom row.
  std::uint32_t* Bits() { return pixels_.data(); }
  const std::uint32_t* Bits() const { return pixels_.data(); }

  // Pixel at (x, y) with y counted from the top of the picture; no bounds check.
  std::uint32_t& At(int x, int y) {
    return pixels_[static_cast<std::size_t>(Height() - 1 - y) * Width() + x];
  }
  std::uint32_t At(int x, int y) const {
    return pixels_[static_cast<std::size_t>(Height() - 1 - y) * Width() + x];
  }

 private:
  Surface(int width, int height);
  BitmapInfoHeader header_;
  bool realAlpha_ = false;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace wendalore
