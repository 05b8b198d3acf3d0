/*
 * Checks text measuring and drawing by painting into keyed surfaces and looking at which pixels
 * changed. The fixture holds one drawing context per test: Measure asks DrawText for an extent
 * without painting, Draw paints on a fresh surface and returns the ink found there, and the tests
 * compare the two. The context keeps its font, colour and surface from call to call, so a selected
 * font applies to both helpers until another replaces it. Tests that select a font of their own
 * select nullptr again while that font still exists.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "drawing_pixels.h"
#include "platform/drawing/drawing.h"
#include "platform/drawing/freetype_text.h"

namespace wendalore {
namespace {

using drawing_test::Describe;
using drawing_test::FontSpecOf;
using drawing_test::InkOf;
using drawing_test::Inside;
using drawing_test::KeyedSurface;

// The face name in its Japanese spelling: full-width MS, a space, then Gothic in katakana.
// DefaultFaceIsTheJapaneseGothic expects it to resolve to the same family as the plain ASCII "MS
// Gothic".
constexpr std::u16string_view kGothic = u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";
constexpr COLORREF kInk = RGB(0x12, 0x34, 0x56);
// A COLORREF keeps red in its low byte, so kInk is 0x00563412, while the surface keeps blue there.
// The three channels differ so that a swapped order can't pass unnoticed.
constexpr std::uint32_t kInkPixel = 0x00123456;

class DrawingText : public drawing_test::SuiteGraphics {
 protected:
  void SetUp() override {
    dc_ = graphics_->CreateCompatibleDC();
    // In opaque mode the box behind the glyphs would be filled too, and that fill would count as
    // changed pixels.
    dc_->SetBkModeTransparent();
    dc_->SetTextColor(kInk);
  }

  // The caller owns the font. SelectFont gets only a raw pointer to it, so keep the font alive for
  // as long as it is selected.
  std::unique_ptr<Font> MakeFont(std::u16string_view face, int height, int weight) {
    return graphics_->CreateFontIndirect(FontSpecOf(face, height, weight));
  }

  // The rectangle starts empty at the given corner and DT_CALCRECT makes DrawText write the extent
  // into it. With the default corner at 0, 0, right and bottom are therefore the width and height
  // themselves.
  RECT Measure(std::u16string_view text, int left = 0, int top = 0) {
    RECT rect{left, top, left, top};
    dc_->DrawText(text, &rect, DT_CALCRECT | DT_SINGLELINE);
    return rect;
  }

  // Draws into a fresh keyed surface and returns what changed.
  drawing_test::Ink Draw(std::u16string_view text, RECT rect, std::uint32_t flags, int width = 240,
                         int height = 120) {
    auto surface = KeyedSurface(width, height);
    dc_->SelectSurface(surface.get());
    // DT_SINGLELINE is added for every caller because DT_VCENTER and DT_BOTTOM only work on
    // single-line text. The rectangle is a copy, so nothing DrawText does to it reaches the
    // caller.
    dc_->DrawText(text, &rect, flags | DT_SINGLELINE);
    // The surface dies when this method returns but the context lives on, so it must not stay
    // selected.
    dc_->SelectSurface(nullptr);
    return InkOf(*surface, kInkPixel);
  }

  std::unique_ptr<DrawingContext> dc_;
};

TEST_F(DrawingText, EachAlignmentPlacesTheTextInsideItsRectangle) {
  const RECT area{20, 10, 200, 100};
  const RECT extent = Measure(u"Wg12");
  const int w = extent.right, h = extent.bottom;
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  // The area is 180 by 90. For an extent of 41 by 16, centring would put the left edge at 20 + 139
  // / 2 = 89, the odd pixel going to the right, and the top at 10 + 74 / 2 = 47.
  const int rw = area.right - area.left, rh = area.bottom - area.top;
  struct {
    std::uint32_t flags;
    int left;
    int top;
  } cases[] = {
      {DT_LEFT | DT_TOP, area.left, area.top},
      {DT_CENTER | DT_TOP, area.left + (rw - w) / 2, area.top},
      {DT_RIGHT | DT_TOP, area.right - w, area.top},
      {DT_LEFT | DT_VCENTER, area.left, area.top + (rh - h) / 2},
      {DT_CENTER | DT_VCENTER, area.left + (rw - w) / 2, area.top + (rh - h) / 2},
      {DT_RIGHT | DT_VCENTER, area.right - w, area.top + (rh - h) / 2},
      {DT_LEFT | DT_BOTTOM, area.left, area.bottom - h},
      {DT_CENTER | DT_BOTTOM, area.left + (rw - w) / 2, area.bottom - h},
      {DT_RIGHT | DT_BOTTOM, area.right - w, area.bottom - h},
  };
  // The same text has its ink at the same offset within its placed box, wherever that is.
  RECT offset{};
  // The first case supplies the reference offset and the later ones must match it. This catches a
  // shift of a pixel or two that would still leave the ink inside its placed box.
  bool first = true;
  for (const auto& c : cases) {
    const RECT placed{c.left, c.top, c.left + w, c.top + h};
    const auto ink = Draw(u"Wg12", area, c.flags);
    EXPECT_GT(ink.count, 0) << "flags " << c.flags;
    EXPECT_TRUE(ink.allOnly) << "flags " << c.flags;
    EXPECT_TRUE(Inside(ink.box, placed))
        << "flags " << c.flags << ": ink " << Describe(ink.box) << " placed " << Describe(placed);
    const RECT relative{ink.box.left - c.left, ink.box.top - c.top, ink.box.right - c.left,
                        ink.box.bottom - c.top};
    if (first) offset = relative;
    first = false;
    EXPECT_EQ(Describe(relative), Describe(offset)) << "flags " << c.flags;
  }
}

TEST_F(DrawingText, TextIsClippedToItsRectangleAndTheSurface) {
  // The rectangles are a very low one, a narrow one with centred text, one reaching past the top
  // left of the surface and one past its bottom right. The third aligns right and bottom so that
  // the end of the text falls in the part that shows.
  struct {
    RECT rect;
    std::uint32_t flags;
  } cases[] = {
      {{10, 10, 30, 16}, DT_LEFT},
      {{50, 5, 70, 40}, DT_CENTER | DT_VCENTER},
      {{-40, -8, 25, 9}, DT_RIGHT | DT_BOTTOM},
      {{200, 100, 400, 300}, DT_LEFT},
  };
  for (const auto& c : cases) {
    // Clips the rectangle to Draw's default surface of 240 by 120: {-40, -8, 25, 9} becomes {0, 0,
    // 25, 9}, and {200, 100, 400, 300} becomes {200, 100, 240, 120}.
    const RECT visible{std::max(c.rect.left, 0), std::max(c.rect.top, 0),
                       std::min(c.rect.right, 240), std::min(c.rect.bottom, 120)};
    const auto ink = Draw(u"Wednesday 2008年", c.rect, c.flags);
    EXPECT_GT(ink.count, 0) << Describe(c.rect);
    EXPECT_TRUE(ink.allOnly) << Describe(c.rect);
    EXPECT_TRUE(Inside(ink.box, visible)) << Describe(c.rect) << ": ink " << Describe(ink.box);
  }
}

TEST_F(DrawingText, DrawnTextFitsTheMeasuredExtent) {
  auto regular = MakeFont(u"DejaVu Sans", 20, 400);
  auto bold = MakeFont(u"DejaVu Sans", 20, 700);
  auto black = MakeFont(u"DejaVu Sans", 13, 900);
  auto gothic = MakeFont(kGothic, 40, 700);
  ASSERT_TRUE(regular && bold && black && gothic);
  // A null font stands for the context's default. The fallback case mixes Latin and Japanese under
  // a Latin face, so its measure has to count glyphs taken from another face as well.
  struct {
    const char* name;
    Font* font;
    std::u16string text;
  } cases[] = {
      {"default", nullptr, u"2008年 12月"},      {"regular", regular.get(), u"Sunday 31 Qy"},
      {"bold", bold.get(), u"Sunday 31 Qy"},     {"black", black.get(), u"WWW 888 Ågj"},
      {"gothic", gothic.get(), u"水曜日 (Wed)"}, {"fallback", regular.get(), u"Mon 月曜日"},
  };
  for (const auto& c : cases) {
    dc_->SelectFont(c.font);
    // Measured from the same corner that Draw uses below, so both boxes share one set of
    // coordinates.
    const RECT measured = Measure(c.text, 5, 7);
    // Drawn into a larger rectangle, so that nothing the measure missed is clipped away.
    const auto ink = Draw(c.text, {5, 7, 400, 120}, DT_LEFT | DT_TOP, 400, 120);
    // Deselected before the assertion, which leaves the test on failure and destroys the fonts
    // while the context still exists.
    dc_->SelectFont(nullptr);
    ASSERT_GT(ink.count, 0) << c.name;
    EXPECT_TRUE(Inside(ink.box, measured))
        << c.name << ": ink " << Describe(ink.box) << " measured " << Describe(measured);
    // Containment alone would also pass for a measure that is far too wide. Half the line height
    // bounds the gap at either side: a measure from 7 to 27 allows 10 pixels.
    const int slack = (measured.bottom - measured.top) / 2;
    EXPECT_LE(ink.box.left - measured.left, slack) << c.name;
    EXPECT_LE(measured.right - ink.box.right, slack) << c.name;
  }
}

TEST_F(DrawingText, EmptyTextMeasuresZeroWideAndDrawsNothing) {
  const RECT empty = Measure(u"", 3, 4);
  const RECT digits = Measure(u"88", 3, 4);
  // Empty text keeps the right edge at the starting 3 but still takes the height of a full line,
  // the same as "88".
  EXPECT_EQ(empty.right, 3);
  EXPECT_EQ(empty.bottom, digits.bottom);
  EXPECT_GT(empty.bottom, 4);
  EXPECT_EQ(Draw(u"", {0, 0, 240, 120}, DT_LEFT).count, 0);
  // The text ends at its first NUL; control characters show nothing.
  const std::u16string withNul(u"ab\0cd", 5);
  // The explicit length of 5 keeps the NUL and "cd" in the string, so the cut is made by DrawText
  // and not by the string's constructor.
  EXPECT_EQ(Measure(withNul).right, Measure(u"ab").right);
  EXPECT_EQ(Measure(u"a\tb\r\n").right, Measure(u"ab").right);
}

TEST_F(DrawingText, WithoutASurfaceTextMeasuresAndDrawsNothing) {
  RECT rect{0, 0, 100, 50};
  // SetUp selects no surface. The call still returns a height, and without DT_CALCRECT it leaves
  // the rectangle as it was.
  EXPECT_GT(dc_->DrawText(u"abc", &rect, DT_SINGLELINE), 0);
  EXPECT_EQ(rect.right, 100);
  EXPECT_GT(Measure(u"abc").right, 0);
}

TEST_F(DrawingText, HeavierWeightsCoverMorePixels) {
  for (std::u16string_view face : {std::u16string_view(u"DejaVu Sans"), kGothic}) {
    int covered[3] = {};
    const int weights[3] = {400, 700, 900};
    for (int i = 0; i < 3; ++i) {
      auto font = MakeFont(face, 18, weights[i]);
      ASSERT_TRUE(font);
      dc_->SelectFont(font.get());
      // Font, text and rectangle stay the same from one weight to the next, so only the weight can
      // change the count.
      covered[i] = Draw(u"Hello 2008年", {0, 0, 240, 120}, DT_LEFT).count;
      dc_->SelectFont(nullptr);
    }
    // The three counts are put in a RECT merely so that Describe can print them when a check
    // fails.
    const std::string name = drawing_test::Describe({covered[0], covered[1], covered[2], 0});
    EXPECT_GT(covered[1], covered[0]) << name;
    // Equality is allowed here, since 900 need not come out heavier than 700; 700 must be heavier
    // than 400.
    EXPECT_GE(covered[2], covered[1]) << name;
  }
}

TEST_F(DrawingText, DefaultFaceIsTheJapaneseGothic) {
  for (std::u16string_view face : {kGothic, std::u16string_view(u"MS Gothic")}) {
    auto font = MakeFont(face, 16, 400);
    ASSERT_TRUE(font);
    EXPECT_EQ(TextEngine::FamilyName(*font), "IPAGothic");
  }
  // The context's default font is that face at 16 pixels.
  auto gothic = MakeFont(u"IPAGothic", 16, 400);
  const std::u16string text = u"日本語のテキスト";
  // Taken before any font is selected, so this is the default font's extent.
  const RECT byDefault = Measure(text);
  dc_->SelectFont(gothic.get());
  EXPECT_EQ(Describe(Measure(text)), Describe(byDefault));
  dc_->SelectFont(nullptr);
  EXPECT_GT(Draw(text, {0, 0, 240, 120}, DT_LEFT).count, 0);
}

TEST_F(DrawingText, CharactersTheFaceLacksDrawFromAnotherFace) {
  auto font = MakeFont(u"DejaVu Sans", 24, 400);
  ASSERT_TRUE(font);
  // If the name had resolved to a Japanese face, the glyphs below would prove nothing about
  // falling back.
  EXPECT_EQ(TextEngine::FamilyName(*font), "DejaVu Sans");
  dc_->SelectFont(font.get());
  // A missing glyph would draw the same box for both.
  const auto sun = Draw(u"日", {0, 0, 240, 120}, DT_LEFT);
  const auto book = Draw(u"本", {0, 0, 240, 120}, DT_LEFT);
  dc_->SelectFont(nullptr);
  EXPECT_GT(sun.count, 0);
  EXPECT_GT(book.count, 0);
  EXPECT_NE(sun.count, book.count);
}

TEST_F(DrawingText, FontSizesAndWeightsOutOfRange) {
  // Gives the extent of a short text in the font, or a rectangle of -1 when no font is made. A
  // real measure starts at 0, so its right edge can't be mistaken for that.
  auto measureWith = [&](const LogFont& spec) {
    auto font = graphics_->CreateFontIndirect(spec);
    if (!font) return RECT{-1, -1, -1, -1};
    dc_->SelectFont(font.get());
    const RECT rect = Measure(u"Ab");
    dc_->SelectFont(nullptr);
    return rect;
  };
  LogFont spec = FontSpecOf(u"DejaVu Sans", 20, 400);
  const RECT twenty = measureWith(spec);
  // A positive height must give the same extent as the spec that FontSpecOf builds for 20.
  spec.lfHeight = 20;
  EXPECT_EQ(Describe(measureWith(spec)), Describe(twenty));
  spec.lfHeight = 0;
  EXPECT_EQ(Describe(measureWith(spec)),
            Describe(measureWith(FontSpecOf(u"DejaVu Sans", 16, 400))));
  // Heights past the limit give no font. INT_MIN is worth its own case because its magnitude
  // doesn't fit in an int.
  for (int height : {kMaxFontHeight + 1, INT_MIN, INT_MAX}) {
    spec.lfHeight = height;
    EXPECT_FALSE(graphics_->CreateFontIndirect(spec)) << height;
  }
  spec.lfHeight = -kMaxFontHeight;
  EXPECT_TRUE(graphics_->CreateFontIndirect(spec));
  // Unlike heights, weights outside the usual range are not refused.
  for (int weight : {-5, 0, 1000, 5000, INT_MAX}) {
    EXPECT_NE(measureWith(FontSpecOf(u"DejaVu Sans", 20, weight)).right, -1) << weight;
  }
  // An empty or unknown face name still gives a font.
  EXPECT_TRUE(graphics_->CreateFontIndirect(FontSpecOf(u"", 20, 400)));
  EXPECT_TRUE(graphics_->CreateFontIndirect(FontSpecOf(u"No Such Face \xD800", 20, 400)));
}

TEST_F(DrawingText, SizesOfOneFaceDoNotDisturbEachOther) {
  auto small = MakeFont(u"DejaVu Sans", 16, 400);
  auto large = MakeFont(u"DejaVu Sans", 40, 400);
  dc_->SelectFont(small.get());
  const RECT before = Measure(u"Saturday");
  dc_->SelectFont(large.get());
  const RECT largeExtent = Measure(u"Saturday");
  // The sizes are 40 to 16, a ratio of 2.5, so asking for more than twice the width leaves room
  // for rounding. Inked area grows by about 6.25, hence the factor of 3 further down.
  EXPECT_GT(largeExtent.right, before.right * 2);
  const auto largeInk = Draw(u"Saturday", {0, 0, 240, 120}, DT_LEFT);
  dc_->SelectFont(small.get());
  // The small font is measured again after the large one was used, so a size left behind in a
  // shared face would show up here.
  EXPECT_EQ(Describe(Measure(u"Saturday")), Describe(before));
  const auto smallInk = Draw(u"Saturday", {0, 0, 240, 120}, DT_LEFT);
  dc_->SelectFont(nullptr);
  EXPECT_TRUE(Inside(smallInk.box, before)) << Describe(smallInk.box);
  EXPECT_GT(largeInk.count, smallInk.count * 3);
}

TEST_F(DrawingText, HostileTextAndRectanglesAreHarmless) {
  // The literal is in two pieces because a hex escape takes every hex digit after it, and the "b"
  // would be read as part of \xD800. The text holds three unpaired surrogates.
  const std::u16string lone =
      u"a\xD800"
      u"b\xDC00\xDBFF";
  EXPECT_GT(Measure(lone).right, Measure(u"ab").right);
  EXPECT_GT(Draw(lone, {0, 0, 240, 120}, DT_LEFT).count, 0);
  // In turn: a width of 2^32 - 1 that overflows an int, the same rectangle inside out, one ending
  // at the largest coordinate, and an empty one.
  const RECT rects[] = {
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
      {INT_MAX, INT_MAX, INT_MIN, INT_MIN},
      {INT_MAX - 5, 0, INT_MAX, 10},
      {0, 0, 0, 0},
  };
  const std::uint32_t flagSets[] = {DT_LEFT, DT_CENTER | DT_VCENTER, DT_RIGHT | DT_BOTTOM};
  for (const RECT& r : rects) {
    for (std::uint32_t flags : flagSets) {
      const auto ink = Draw(u"Sunday 日曜日", r, flags);
      EXPECT_TRUE(ink.allOnly) << Describe(r);
      RECT measured = r;
      dc_->DrawText(u"Sunday", &measured, DT_CALCRECT | DT_SINGLELINE);
      // Starting at INT_MAX - 5, adding the text's width in plain int would wrap to a negative
      // right edge.
      EXPECT_GE(measured.right, r.left) << Describe(r);
    }
  }
  auto huge = MakeFont(u"DejaVu Sans", kMaxFontHeight, 900);
  ASSERT_TRUE(huge);
  dc_->SelectFont(huge.get());
  const std::u16string longText(2000, u'\u2588');  // full blocks: any window shows ink
  // Right alignment ends the text at x = 50 and its top is at -500, so the 40 by 30 surface sees
  // only a small window deep inside the run.
  const auto ink = Draw(longText, {-100000, -500, 50, 60}, DT_RIGHT, 40, 30);
  dc_->SelectFont(nullptr);
  EXPECT_GT(ink.count, 0);
}

TEST_F(DrawingText, SmallPictureWithCentredText) {
  auto surface = KeyedSurface(120, 24);
  dc_->SelectSurface(surface.get());
  dc_->SetTextColor(RGB(255, 255, 255));
  RECT all{0, 0, 120, 24};
  dc_->DrawText(u"2008年 12月", &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  const int drawn = InkOf(*surface, 0x00FFFFFF).count;
  RECT measuring{0, 0, 120, 24};
  dc_->DrawText(u"Measured only", &measuring, DT_CALCRECT | DT_SINGLELINE);
  // The surface is still selected, so an unchanged count shows that DT_CALCRECT paints nothing.
  EXPECT_EQ(InkOf(*surface, 0x00FFFFFF).count, drawn);
  dc_->SelectSurface(nullptr);
  const RECT extent = Measure(u"2008年 12月");
  // Repeats the centring arithmetic: an extent of 84 by 16 would start at 18, 4.
  const int left = (120 - extent.right) / 2, top = (24 - extent.bottom) / 2;
  const auto ink = InkOf(*surface, 0x00FFFFFF);
  EXPECT_GT(ink.count, 20);
  EXPECT_TRUE(ink.allOnly);
  EXPECT_TRUE(Inside(ink.box, {left, top, left + extent.right, top + extent.bottom}))
      << Describe(ink.box);
}

}  // namespace
}  // namespace wendalore
