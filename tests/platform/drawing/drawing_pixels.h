// Pixel inspection and the suite-wide Graphics for the drawing tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/drawing/drawing.h"
#include "platform/drawing/surface.h"

namespace wendalore::drawing_test {

constexpr std::uint32_t kKey = 0x00FF00FF;

inline std::unique_ptr<Surface> KeyedSurface(int width, int height) {
  auto surface = Surface::Create(width, height);
  std::fill(surface->Bits(), surface->Bits() + static_cast<std::size_t>(width) * height, kKey);
  return surface;
}

// One real Graphics for a whole suite, as for a run.
class SuiteGraphics : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { graphics_ = CreateGraphics(); }
  static void TearDownTestSuite() { graphics_.reset(); }

  static inline std::unique_ptr<Graphics> graphics_;
};

// Adds the pixel (x, y) to the `count` pixels found so far and to their half-open bounding box.
inline void AddToBox(int x, int y, int& count, RECT& box) {
  if (count++ == 0) {
    box = {x, y, x + 1, y + 1};
  } else {
    box = {std::min(box.left, x), std::min(box.top, y), std::max<std::int32_t>(box.right, x + 1),
           std::max<std::int32_t>(box.bottom, y + 1)};
  }
}

// The pixels that no longer hold the key: how many, their bounding box (half-open) and whether
// every one of them is `only`.
struct Ink {
  int count = 0;
  RECT box{0, 0, 0, 0};
  bool allOnly = true;
};

inline Ink InkOf(const Surface& surface, std::uint32_t only) {
  Ink ink;
  for (int y = 0; y < surface.Height(); ++y) {
    for (int x = 0; x < surface.Width(); ++x) {
      const std::uint32_t pixel = surface.At(x, y);
      if (pixel == kKey) continue;
      if (pixel != only) ink.allOnly = false;
      AddToBox(x, y, ink.count, ink.box);
    }
  }
  return ink;
}

inline bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

inline std::string Describe(const RECT& r) {
  std::ostringstream out;
  out << '{' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << '}';
  return out.str();
}

inline LogFont FontSpecOf(std::u16string_view face, int height, int weight) {
  LogFont font;
  font.lfHeight = -height;
  font.lfWeight = weight;
  font.lfCharSet = DEFAULT_CHARSET;
  std::copy_n(face.begin(), std::min<std::size_t>(face.size(), 31), font.lfFaceName);
  return font;
}

}  // namespace wendalore::drawing_test
