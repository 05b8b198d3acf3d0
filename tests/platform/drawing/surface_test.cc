/*
 * Checks which sizes Surface::Create accepts, a refused one giving a null pointer, and how the
 * pixels lie in memory.
 */
#include "platform/drawing/surface.h"

#include <gtest/gtest.h>

namespace wendalore {
namespace {

TEST(SurfaceTest, SizesOutsideTheLimitsMakeNoSurface) {
  // Each side may reach 16384, but 16384 x 4097 exceeds the area of 8192 x 8192, which is still
  // accepted.
  struct {
    int width, height;
    bool made;
  } cases[] = {{1, 1, true},       {0, 5, false},        {5, 0, false},
               {-1, 5, false},     {16384, 1, true},     {16385, 1, false},
               {8192, 8192, true}, {16384, 4097, false}, {1, -2147483647 - 1, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(Surface::Create(c.width, c.height) != nullptr, c.made) << c.width << "x" << c.height;
  }
}

TEST(SurfaceTest, RowsAreStoredBottomUp) {
  const auto surface = Surface::Create(2, 3);
  ASSERT_TRUE(surface);
  // 2 x 3 pixels of 4 bytes each.
  EXPECT_EQ(surface->Header().biSizeImage, 24u);
  EXPECT_EQ(surface->Header().biHeight, 3);
  EXPECT_EQ(surface->Header().biXPelsPerMeter, 3780);
  surface->At(1, 0) = 0x00ABCDEF;  // top row, right pixel
  EXPECT_EQ(surface->Bits()[2 * 2 + 1], 0x00ABCDEFu) << "the top row is the last in memory";
}

}  // namespace
}  // namespace wendalore
