// Picture files (PNG, JPEG, GIF, BMP) decoded to straight-alpha RGBA.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

  // The decoded picture of the file at the full path `path`, or null when it cannot be read or
  // decoded. The picture stays valid for the loader's lifetime.
  virtual const Picture* Load(const std::u16string& path) = 0;
};

}  // namespace wendalore
