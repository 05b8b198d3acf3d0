// Text for compositors: grey coverage over real alpha, halos, drop shadows, weights.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "drawing_pixels.h"
#include "platform/drawing/drawing.h"
#include "platform/pictures/pictures.h"

namespace wendalore {
namespace {

using drawing_test::Describe;
using drawing_test::FontSpecOf;
using drawing_test::InkOf;
using drawing_test::KeyedSurface;

// A COLORREF keeps red in its low byte, while a pixel is 0x00RRGGBB. This one is 0x00563412 as a
// number, so each colour has a second constant to compare pixels with.
constexpr COLORREF kInk = RGB(0x12, 0x34, 0x56);
constexpr std::uint32_t kInkRgb = 0x00123456;
constexpr COLORREF kHalo = RGB(250, 240, 5);
constexpr std::uint32_t kHaloRgb = 0x00FAF005;
constexpr COLORREF kShadow = RGB(7, 8, 9);
constexpr std::uint32_t kShadowRgb = 0x00070809;
constexpr std::u16string_view kText = u"Wg 2027 Mo";

// A surface of real alpha, every pixel fully transparent.
std::unique_ptr<Surface> AlphaSurface(int width, int height) {
  auto surface = Surface::Create(width, height);
  surface->UseRealAlpha();
  return surface;
}

// The pixels of a surface of real alpha that are not fully transparent.
struct Covered {
  int count = 0;
  int partial = 0;  // of alpha 1 to 254
  RECT box{0, 0, 0, 0};
  std::set<std::uint32_t> colors;  // 0x00RRGGBB
};

// Collects colours with the alpha masked off. A set of one colour therefore means that soft edges
// differ in alpha alone and that their colour is not scaled by it.
Covered CoveredOf(const Surface& surface) {
  Covered covered;
  for (int y = 0; y < surface.Height(); ++y) {
    for (int x = 0; x < surface.Width(); ++x) {
      const std::uint32_t pixel = surface.At(x, y);
      const std::uint32_t alpha = pixel >> 24;
      if (alpha == 0) continue;
      if (alpha < 255) ++covered.partial;
      covered.colors.insert(pixel & 0x00FFFFFF);
      // `AddToBox` also raises `covered.count`, so the count must not be raised here as well.
      drawing_test::AddToBox(x, y, covered.count, covered.box);
    }
  }
  return covered;
}

// Gives each test its own font and context, on the Graphics shared by the suite. The effects start
// at their defaults, which is why tests take their plain measurements before they call
// `SetTextEffects`.
class DrawingEffects : public drawing_test::SuiteGraphics {
 protected:
  void SetUp() override {
    font_ = graphics_->CreateFontIndirect(FontSpecOf(u"DejaVu Sans", 18, 400));
    ASSERT_TRUE(font_);
    dc_ = graphics_->CreateCompatibleDC();
    dc_->SelectFont(font_.get());
    dc_->SetBkModeTransparent();
    dc_->SetTextColor(kInk);
  }
  // Takes the font out of the context while both still exist.
  void TearDown() override { dc_->SelectFont(nullptr); }

  // DT_CALCRECT makes `DrawText` write the extent into `rect` and draw nothing, so no surface
  // needs to be selected.
  RECT Measure(std::u16string_view text) {
    RECT rect{0, 0, 0, 0};
    dc_->DrawText(text, &rect, DT_CALCRECT | DT_SINGLELINE);
    return rect;
  }

  // Draws `text` at the top left of `surface`.
  void Draw(Surface& surface, std::u16string_view text = kText) {
    // Selected for the one call only, so the context holds no pointer to a surface that the test
    // later destroys.
    dc_->SelectSurface(&surface);
    RECT rect{0, 0, surface.Width(), surface.Height()};
    dc_->DrawText(text, &rect, DT_SINGLELINE | DT_LEFT | DT_TOP);
    dc_->SelectSurface(nullptr);
  }

  std::unique_ptr<Font> font_;
  std::unique_ptr<DrawingContext> dc_;
};

// Compares the same text drawn one-bit on a keyed surface and smoothed on real alpha. The measured
// extent must be identical, or switching smoothing on would shift a layout.
TEST_F(DrawingEffects, AntialiasedTextHasGreyEdgesInTheTextColourAndTheSameExtent) {
  const RECT plainExtent = Measure(kText);
  auto keyed = KeyedSurface(200, 40);
  Draw(*keyed);
  const drawing_test::Ink plain = InkOf(*keyed, kInkRgb);

  TextEffects effects;
  effects.antialias = true;
  dc_->SetTextEffects(effects);
  const RECT smoothExtent = Measure(kText);
  EXPECT_EQ(Describe(smoothExtent), Describe(plainExtent));
  auto surface = AlphaSurface(200, 40);
  Draw(*surface);
  const Covered smooth = CoveredOf(*surface);

  EXPECT_GT(smooth.partial, 0) << "edges of intermediate alpha";
  EXPECT_EQ(smooth.colors, std::set<std::uint32_t>{kInkRgb}) << "every covered pixel";
  for (const auto& [a, b] : {std::pair{smooth.box.left, plain.box.left},
                             {smooth.box.top, plain.box.top},
                             {smooth.box.right, plain.box.right},
                             {smooth.box.bottom, plain.box.bottom}}) {
    // The inked box may differ by one pixel on each side, since grey coverage can reach pixels
    // that the one-bit glyphs leave out.
    EXPECT_LE(std::abs(a - b), 1) << Describe(smooth.box) << " against " << Describe(plain.box);
  }
}

// On a keyed surface this colour marks an untouched pixel. With real alpha, alpha alone says so,
// and text or fills in the key colour must show up.
TEST_F(DrawingEffects, OnRealAlphaTheKeyIsAColourLikeAnyOther) {
  TextEffects effects;
  effects.antialias = true;
  dc_->SetTextEffects(effects);
  dc_->SetTextColor(kTransparentKey);
  auto surface = AlphaSurface(200, 40);
  Draw(*surface);
  const Covered covered = CoveredOf(*surface);
  EXPECT_GT(covered.count, 0);
  EXPECT_EQ(covered.colors, std::set<std::uint32_t>{PixelOf(kTransparentKey)});

  // Filled and cleared: opaque colour, and fully transparent again.
  dc_->SelectSurface(surface.get());
  dc_->FillRect({0, 0, 2, 2}, kTransparentKey);
  EXPECT_EQ(surface->At(1, 1), 0xFFFF00FFu);
  dc_->ClearRect({0, 0, 200, 40});
  dc_->SelectSurface(nullptr);
  EXPECT_EQ(CoveredOf(*surface).count, 0);
}

TEST_F(DrawingEffects, PicturesAreCompositedOverByTheirOwnAlpha) {
  // A soft edge: alpha 255, 128, 64, 1 and 0 in one row.
  const std::uint32_t row[] = {0xFF102030, 0x80102030, 0x40FF00FF, 0x01102030, 0x00102030};
  const Picture picture(5, 1, std::vector<std::uint32_t>(std::begin(row), std::end(row)));
  auto surface = AlphaSurface(5, 2);
  dc_->SelectSurface(surface.get());
  dc_->DrawPicture(picture, 0, 0);
  for (int x = 0; x < 5; ++x) {
    // A source pixel of alpha 0 leaves the destination at 0 and does not bring in its hidden
    // colour 0x102030. The others arrive unchanged, as there is nothing beneath to blend with.
    const std::uint32_t expected = (row[x] >> 24) == 0 ? 0u : row[x];
    EXPECT_EQ(surface->At(x, 0), expected) << "pixel " << x << " over nothing";
  }
  // Over an opaque pixel the result is opaque and between the two colours.
  dc_->FillRect({0, 1, 5, 2}, RGB(0, 0, 0));
  dc_->DrawPicture(picture, 0, 1);
  dc_->SelectSurface(nullptr);
  // Alpha 128 of 255 over black halves each channel: 0x10, 0x20, 0x30 become 0x08, 0x10, 0x18, and
  // the pixel stays opaque.
  EXPECT_EQ(surface->At(1, 1), 0xFF081018u);
  EXPECT_EQ(surface->At(4, 1), 0xFF000000u);
}

// The halo lies around the glyphs and the shadow beneath them, each in its own colour, inside a
// measured extent grown by what they need; the text itself stays where it was, moved by that.
TEST_F(DrawingEffects, OutlineAndShadowLieAroundAndBeneathTheGlyphs) {
  const RECT plainExtent = Measure(kText);
  auto keyed = KeyedSurface(220, 60);
  Draw(*keyed);
  const drawing_test::Ink plain = InkOf(*keyed, kInkRgb);
  ASSERT_GT(plain.count, 0);
  // Tells whether the plain drawing has ink at a point. Callers pass shifted coordinates that may
  // lie outside the surface, so the bounds are tested before `At`.
  const auto isText = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < keyed->Width() && y < keyed->Height() &&
           keyed->At(x, y) == kInkRgb;
  };

  const struct {
    const char* name;
    bool antialias;
    int outlineWidth;  // 0: no outline
    bool shadow;
    int shadowX, shadowY;
  } cases[] = {
      {"one-bit outline", false, 1, false, 0, 0},
      {"one-bit wide outline", false, 3, false, 0, 0},
      {"one-bit shadow", false, 0, true, 2, 3},
      {"one-bit shadow up and left", false, 0, true, -2, -1},
      {"one-bit outline and shadow", false, 2, true, 1, 1},
      {"smooth outline", true, 1, false, 0, 0},
      {"smooth shadow", true, 0, true, 2, 2},
      {"smooth outline and shadow", true, 2, true, 3, 1},
  };
  for (const auto& c : cases) {
    // Starts from the defaults for each case, so no outline or shadow carries over from the one
    // before.
    TextEffects effects;
    effects.antialias = c.antialias;
    if (c.outlineWidth > 0) {
      effects.outline = kHalo;
      effects.outlineWidth = c.outlineWidth;
    }
    if (c.shadow) {
      effects.shadow = kShadow;
      effects.shadowX = c.shadowX;
      effects.shadowY = c.shadowY;
    }
    dc_->SetTextEffects(effects);
    // The text moves only by what is added to its left and above it: the outline, and a shadow
    // with a negative offset. For the shadow at -2, -1 that is 2 and 1; one at 2, 3 moves nothing
    // and grows the extent to the right and bottom.
    const int left = c.outlineWidth + std::max(0, -c.shadowX);
    const int top = c.outlineWidth + std::max(0, -c.shadowY);
    const RECT extent = Measure(kText);
    // An outline adds its width on both sides, a shadow its offset on one. Width 2 with a shadow
    // at 1, 1 makes the extent 5 wider and 5 higher.
    EXPECT_EQ(extent.right, plainExtent.right + 2 * c.outlineWidth + std::abs(c.shadowX)) << c.name;
    EXPECT_EQ(extent.bottom, plainExtent.bottom + 2 * c.outlineWidth + std::abs(c.shadowY))
        << c.name;

    auto surface = Surface::Create(220, 60);
    // The two modes mark untouched pixels differently, by alpha 0 or by the key, and the loop
    // below skips them accordingly.
    if (c.antialias) {
      surface->UseRealAlpha();
    } else {
      std::fill(surface->Bits(), surface->Bits() + 220 * 60, drawing_test::kKey);
    }
    Draw(*surface);
    int halo = 0;
    int shadow = 0;
    int text = 0;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 220; ++x) {
        const std::uint32_t pixel = surface->At(x, y);
        if (c.antialias ? (pixel >> 24) == 0 : pixel == drawing_test::kKey) continue;
        const std::uint32_t rgb = pixel & 0x00FFFFFF;
        // Where the text was, moved by the margins the effects add.
        const int px = x - left;
        const int py = y - top;
        if (!c.antialias) {
          // One-bit drawing blends nothing, so each drawn pixel has exactly one of the three
          // colours. It has the ink colour just where the plain text had it, which shows that
          // neither halo nor shadow covers a glyph.
          ASSERT_TRUE(rgb == kInkRgb || rgb == kHaloRgb || rgb == kShadowRgb)
              << c.name << " at " << x << "," << y;
          EXPECT_EQ(rgb == kInkRgb, isText(px, py)) << c.name << " at " << x << "," << y;
        }
        if (rgb == kInkRgb) ++text;
        // Grey glyphs reach a pixel beyond the one-bit ones, and a grey halo one more.
        const int reach = c.outlineWidth + (c.antialias ? 2 : 1);
        bool nearText = false;
        for (int dy = -reach; dy <= reach && !nearText; ++dy) {
          for (int dx = -reach; dx <= reach && !nearText; ++dx) {
            // Taking the shadow's offset away leads from a shadow pixel back to the glyph pixel
            // that cast it, so one search serves both layers.
            nearText = isText(px + dx, py + dy) ||
                       (c.shadow && isText(px - c.shadowX + dx, py - c.shadowY + dy));
          }
        }
        EXPECT_TRUE(nearText) << c.name << ": a pixel far from the glyphs at " << x << "," << y;
        // Only pure halo and shadow colours are counted. Where smooth layers overlap, a blend of
        // two colours falls into neither count.
        if (rgb == kHaloRgb) {
          ++halo;
          EXPECT_GT(c.outlineWidth, 0) << c.name;
        } else if (rgb == kShadowRgb) {
          ++shadow;
          EXPECT_TRUE(c.shadow) << c.name;
        }
      }
    }
    EXPECT_GT(text, 0) << c.name;
    // An outline must cover more than half as many pixels as the plain text has, so a few stray
    // ones do not pass for a halo.
    EXPECT_EQ(halo > plain.count / 2, c.outlineWidth > 0) << c.name << ": " << halo;
    EXPECT_EQ(shadow > 0, c.shadow) << c.name;
  }
}

// A requested weight may have no face of its own: 100 falls to the ExtraLight face of 200, and 900
// is the Bold face thickened further. Comparing ink shows that the pixels follow the description.
TEST_F(DrawingEffects, RegularWeightsDrawTheRegularFaceWithLessInk) {
  const struct {
    int weight;
    std::string face;
  } cases[] = {
      {400, "DejaVu Sans, weight 400"},
      {700, "DejaVu Sans Bold, weight 700"},
      {900, "DejaVu Sans Bold, weight 700, emboldened to 900"},
      {100, "DejaVu Sans ExtraLight, weight 200"},
  };
  int ink[std::size(cases)] = {};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    auto font = graphics_->CreateFontIndirect(FontSpecOf(u"DejaVu Sans", 18, cases[i].weight));
    ASSERT_TRUE(font);
    EXPECT_EQ(graphics_->FaceDescription(font.get()), cases[i].face);
    dc_->SelectFont(font.get());
    auto surface = KeyedSurface(220, 40);
    Draw(*surface);
    ink[i] = InkOf(*surface, kInkRgb).count;
    // Puts the fixture's font back before `font` is destroyed at the end of this pass.
    dc_->SelectFont(font_.get());
  }
  EXPECT_LT(ink[0], ink[1]);
  EXPECT_LT(ink[1], ink[2]);
  // The last case is the lightest, so the whole order is 100, 400, 700, 900.
  EXPECT_LT(ink[3], ink[0]);
  // Without a font the description names the default face.
  EXPECT_EQ(graphics_->FaceDescription(nullptr), "IPAGothic, weight 400");
}

}  // namespace
}  // namespace wendalore
