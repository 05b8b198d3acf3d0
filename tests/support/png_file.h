// Reads a PNG file written by the program back into RGBA pixels, top row first.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace wendalore::testing {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;  // row-major, top row first
  bool ok = false;

  const Rgba& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  bool Transparent(int x, int y) const { return at(x, y).a == 0; }
  // True when every pixel is fully transparent white or fully opaque.
  bool OnlyKeyOrOpaque() const {
    for (const Rgba& p : pixels) {
      if (p.a == 0 && !(p.r == 255 && p.g == 255 && p.b == 255)) return false;
      if (p.a != 0 && p.a != 255) return false;
    }
    return true;
  }
};

inline PngImage ReadPng(const std::string& path) {
  PngImage image;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
  png.format = PNG_FORMAT_RGBA;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  image.ok = png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return image;
}

}  // namespace wendalore::testing
