/*
 * Checks fills and pictures pixel by pixel on small surfaces filled with the key colour, where a
 * pixel still holding the key was not drawn. The tests select a surface, draw, deselect it and
 * then compare its pixels with a rule worked out independently in the test. Extreme coordinates
 * are included because clipping must not overflow.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "drawing_pixels.h"
#include "platform/drawing/drawing.h"
#include "platform/pictures/pictures.h"

namespace wendalore {
namespace {

using drawing_test::Describe;
using drawing_test::KeyedSurface;
using drawing_test::kKey;

// Fills and pictures need no fonts, so the context here never sets fonts up.
class DrawingRaster : public ::testing::Test {
 protected:
  // Declared before `dc_`, whose initializer uses it; members are also destroyed in reverse, so
  // the context goes first.
  std::unique_ptr<Graphics> graphics_ = CreateGraphics();
  std::unique_ptr<DrawingContext> dc_ = graphics_->CreateCompatibleDC();
};

// Each setter returns the previous value, which lets a caller restore it; nullptr stands for no
// surface.
TEST_F(DrawingRaster, FreshContextStateAndSelections) {
  EXPECT_EQ(dc_->GetTextColor(), RGB(0, 0, 0));
  EXPECT_EQ(dc_->SetTextColor(RGB(1, 2, 3)), RGB(0, 0, 0));
  EXPECT_EQ(dc_->GetTextColor(), RGB(1, 2, 3));
  auto first = KeyedSurface(2, 2);
  auto second = KeyedSurface(2, 2);
  EXPECT_EQ(dc_->SelectSurface(first.get()), nullptr);
  EXPECT_EQ(dc_->SelectSurface(second.get()), first.get());
  EXPECT_EQ(dc_->SelectSurface(nullptr), second.get());
  // Without a surface, fills and pictures do nothing.
  dc_->FillRect({0, 0, 2, 2}, RGB(1, 2, 3));
  dc_->DrawPicture(Picture(1, 1, {0xFF000000u}), 0, 0);
  EXPECT_EQ(first->At(0, 0), kKey);
}

// Right and bottom are exclusive: {-3, -2, 2, 1} fills just columns 0 and 1 of row 0. Empty and
// inverted rectangles fill nothing, and the one from INT_MIN to INT_MAX has a width that does not
// fit an int.
TEST_F(DrawingRaster, FillsExactlyTheClippedRectangle) {
  constexpr int kW = 7, kH = 5;
  const RECT cases[] = {
      {1, 1, 4, 3},
      {0, 0, kW, kH},
      {-3, -2, 2, 1},
      {5, 3, 20, 20},
      {3, 3, 3, 4},
      {4, 4, 2, 2},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
      {kW, 0, kW + 3, kH},
      {INT_MAX, INT_MAX, INT_MIN, INT_MIN},
  };
  for (const RECT& r : cases) {
    auto surface = KeyedSurface(kW, kH);
    dc_->SelectSurface(surface.get());
    dc_->FillRect(r, RGB(0x11, 0x22, 0x33));
    dc_->SelectSurface(nullptr);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        ASSERT_EQ(surface->At(x, y), inside ? 0x00112233u : kKey)
            << Describe(r) << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(DrawingRaster, FillsFollowTheBottomUpRowOrder) {
  auto surface = KeyedSurface(3, 4);
  dc_->SelectSurface(surface.get());
  dc_->FillRect({0, 0, 3, 1}, RGB(0, 0, 255));
  dc_->SelectSurface(nullptr);
  // The top row of the picture is the last row in memory.
  EXPECT_EQ(surface->Bits()[3 * 3], 0x000000FFu);
  EXPECT_EQ(surface->Bits()[0], kKey);
}

// Over the key there is nothing to blend with, so alpha 0x80 and above writes the whole colour and
// 0x7F and below writes nothing. Over a drawn pixel the source is blended: white at 0x80 over 0x20
// gives 32 + 223 * 128 / 255, about 144, or 0x90.
TEST_F(DrawingRaster, PicturesFollowTheAlphaRule) {
  constexpr std::uint32_t kDrawn = 0x00204060;
  struct {
    std::uint32_t destination;
    std::uint32_t source;
    std::uint32_t expected;
  } cases[] = {
      {kKey, 0xFF123456, 0x00123456},   {kKey, 0x80123456, 0x00123456},
      {kKey, 0x7F123456, kKey},         {kKey, 0x00123456, kKey},
      {kDrawn, 0xFF123456, 0x00123456}, {kDrawn, 0x00123456, kDrawn},
      {kDrawn, 0x80FFFFFF, 0x0090A0B0}, {kDrawn, 0x40000000, 0x00183048},
      {kDrawn, 0x80204060, kDrawn},
  };
  for (const auto& c : cases) {
    auto surface = Surface::Create(1, 1);
    surface->At(0, 0) = c.destination;
    dc_->SelectSurface(surface.get());
    const bool changed = dc_->DrawPicture(Picture(1, 1, {c.source}), 0, 0);
    dc_->SelectSurface(nullptr);
    EXPECT_EQ(surface->At(0, 0), c.expected) << std::hex << c.destination << " under " << c.source;
    // The result tells whether a pixel changed, not whether one was written: blending 0x204060
    // over itself returns false.
    EXPECT_EQ(changed, c.expected != c.destination) << std::hex << c.destination;
  }
}

TEST_F(DrawingRaster, PicturesKeepTheirSizeAndAreClipped) {
  // A 3 x 2 picture of distinct opaque pixels, top row first.
  std::vector<std::uint32_t> pixels;
  // Numbers the pixels 1 to 6, so a value seen on the surface tells which picture pixel landed
  // there.
  for (std::uint32_t i = 0; i < 6; ++i) pixels.push_back(0xFF000000u | (i + 1));
  const Picture picture(3, 2, pixels);
  struct {
    int x;
    int y;
  } cases[] = {{0, 0},  {2, 1}, {-1, -1},           {3, 2},
               {-3, 0}, {4, 3}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}};
  for (const auto& c : cases) {
    auto surface = KeyedSurface(4, 3);
    dc_->SelectSurface(surface.get());
    dc_->DrawPicture(picture, c.x, c.y);
    dc_->SelectSurface(nullptr);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) {
        // Computed in 64 bits, as subtracting INT_MIN from an int would overflow. With the picture
        // at -1, -1, surface pixel 0, 0 has px and py of 1 and must hold 1 * 3 + 1 + 1 = 5.
        const long long px = static_cast<long long>(x) - c.x, py = static_cast<long long>(y) - c.y;
        const bool covered = px >= 0 && px < 3 && py >= 0 && py < 2;
        ASSERT_EQ(surface->At(x, y), covered ? static_cast<std::uint32_t>(py * 3 + px + 1) : kKey)
            << "at " << c.x << "," << c.y << " pixel " << x << "," << y;
      }
    }
  }
}

// The sizes do not match their data: three pixels for four, a zero side, negative sides whose
// product is a plausible 1, and a product too large for an int.
TEST_F(DrawingRaster, MalformedPicturesDrawNothing) {
  const Picture cases[] = {
      Picture(2, 2, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}),
      Picture(0, 2, {0xFFFFFFFF}),
      Picture(-1, -1, {0xFFFFFFFF}),
      Picture(INT_MAX, INT_MAX, {0xFFFFFFFF}),
  };
  for (const Picture& picture : cases) {
    auto surface = KeyedSurface(2, 2);
    dc_->SelectSurface(surface.get());
    dc_->DrawPicture(picture, 0, 0);
    dc_->SelectSurface(nullptr);
    // `InkOf` counts whatever differs from the key; the 0 passed here affects only `allOnly`,
    // which is not looked at.
    EXPECT_EQ(drawing_test::InkOf(*surface, 0).count, 0)
        << picture.Width() << "x" << picture.Height();
  }
}

}  // namespace
}  // namespace wendalore
