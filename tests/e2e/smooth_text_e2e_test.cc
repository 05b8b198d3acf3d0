// Text for compositors, run by the real binary: pictures of real alpha when a layout asks for
// them, and pixel for pixel the pictures of before when it does not.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "support/imaging_pictures.h"
#include "support/layout_rendering.h"
#include "support/png_file.h"
#include "support/scratch_folder.h"

namespace wendalore {
namespace {

using testing::PngImage;
using testing::ReadPng;
using testing::Rgba;
using testing::ScratchFolder;

constexpr char kWhen[] = "2027-03-10 09:00:00";

std::string Data(const std::string& name) {
  return WENDALORE_SOURCE_DIR "/tests/data/pictures/" + name;
}

// The pixels that are not fully transparent: how many, how many of them partly, their box
// (half-open) and their colours.
struct Covered {
  int count = 0;
  int partial = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  std::set<std::uint32_t> colors;
  std::set<int> alphas;
};

Covered CoveredOf(const PngImage& image) {
  Covered c;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgba& p = image.at(x, y);
      if (p.a == 0) continue;
      if (p.a < 255) ++c.partial;
      c.colors.insert(std::uint32_t{p.r} << 16 | std::uint32_t{p.g} << 8 | p.b);
      c.alphas.insert(p.a);
      if (c.count++ == 0) {
        c.left = x, c.top = y, c.right = x + 1, c.bottom = y + 1;
      } else {
        c.left = std::min(c.left, x), c.top = std::min(c.top, y);
        c.right = std::max(c.right, x + 1), c.bottom = std::max(c.bottom, y + 1);
      }
    }
  }
  return c;
}

class SmoothTextEndToEnd : public testing::LayoutRendering {
 protected:
  // A picture as written, whatever its alpha.
  PngImage Written(const std::string& name) const {
    PngImage image = ReadPng(install_.folder / name);
    EXPECT_TRUE(image.ok) << name;
    return image;
  }
};

// The pictures of a layout without the new attributes are those the program wrote before they
// existed (tests/data/pictures, see the README there).
TEST_F(SmoothTextEndToEnd, LayoutsThatDoNotAskDrawAsBefore) {
  install_.folder.Write("today.png", ScratchFolder::Read(Data("today.png")));
  const std::string layout = ScratchFolder::Read(Data("default-layout.xml"));
  install_.folder.Write("layout.xml", layout);
  const auto result = install_.Run({"layout.xml"}, kWhen, "UTC");
  ASSERT_EQ(result.exitCode, 0);
  for (const char* name : {"header", "grid", "date"}) {
    const PngImage before = ReadPng(Data(std::string("default-") + name + ".png"));
    ASSERT_TRUE(before.ok) << name;
    const PngImage now = Picture(std::string(name) + ".png");
    EXPECT_EQ(now.width, before.width) << name;
    EXPECT_EQ(now.height, before.height) << name;
    EXPECT_TRUE(now.pixels == before.pixels) << name;
  }
}

TEST_F(SmoothTextEndToEnd, AntialiasedTextHasSoftEdgesInTheTextColourAndTheSameExtent) {
  const std::string header =
      R"x(<CalendarHeader file="NAME.png" format="MMMM yyyy" color="RGB(20, 140, 200)" )x"
      R"x(marginx="2" marginy="2" ATTRS><Font font="DejaVu Sans" size="16" weight="regular"/>)x"
      R"x(</CalendarHeader>)x";
  const auto make = [&](const std::string& name, const std::string& attributes) {
    std::string element = header;
    element.replace(element.find("NAME"), 4, name);
    element.replace(element.find("ATTRS"), 5, attributes);
    return element;
  };
  Render(make("plain", "") + make("smooth", R"x(antialias="true")x"), kWhen);
  const PngImage plain = Picture("plain.png");
  const PngImage smooth = Written("smooth.png");
  ASSERT_EQ(smooth.width, plain.width);
  ASSERT_EQ(smooth.height, plain.height);
  const Covered p = CoveredOf(plain);
  const Covered s = CoveredOf(smooth);
  EXPECT_EQ(p.partial, 0);
  EXPECT_GT(s.partial, 0) << "edge pixels of intermediate alpha";
  EXPECT_EQ(s.colors, std::set<std::uint32_t>{0x148CC8}) << "every pixel that shows";
  for (const auto& [a, b] :
       {std::pair{s.left, p.left}, {s.top, p.top}, {s.right, p.right}, {s.bottom, p.bottom}}) {
    EXPECT_LE(std::abs(a - b), 1) << "the text's extent";
  }
  for (const Rgba& pixel : smooth.pixels) {
    if (pixel.a == 0) {
      EXPECT_EQ(pixel, (Rgba{255, 255, 255, 0}));
    }
  }
}

// With antialias the key plays no part: magenta text is magenta, and a picture's soft alpha
// edge is composited over, not cut at one half.
TEST_F(SmoothTextEndToEnd, PicturesKeepTheirSoftEdgesAndTheKeyIsAColour) {
  // 8 x 8: rows of alpha 255, 192, 128, 64, 32, 16, 8 and 0, in one green.
  PngSpec spec{.width = 8, .height = 8, .colorType = PNG_COLOR_TYPE_RGB_ALPHA};
  const int alphas[] = {255, 192, 128, 64, 32, 16, 8, 0};
  for (const int alpha : alphas) {
    std::string row;
    for (int x = 0; x < 8; ++x)
      row += std::string{'\x10', '\x80', '\x20', static_cast<char>(alpha)};
    spec.rows.push_back(row);
  }
  install_.folder.Write("soft.png", MakePng(spec));
  // The same picture as an icon, on a day of its own.
  install_.folder.Write("Calendar/one.ics",
                        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:one\r\n"
                        "DTSTART:20270318T120000Z\r\nSUMMARY:Dentist\r\nEND:VEVENT\r\n"
                        "END:VCALENDAR\r\n");
  const std::string grid =
      R"x(<Calendar file="NAME.png" rasterx="20" rastery="16" color="RGB(40, 40, 40)" )x"
      R"x(todaycolor="RGB(255, 0, 255)" todayimage="soft.png" ATTRS>)x"
      R"x(<Font font="DejaVu Sans" size="10"/><Icon image="soft.png" centery="30"/></Calendar>)x";
  const auto make = [&](const std::string& name, const std::string& attributes) {
    std::string element = grid;
    element.replace(element.find("NAME"), 4, name);
    element.replace(element.find("ATTRS"), 5, attributes);
    return element;
  };
  Render(make("keyed", "") + make("smooth", R"x(antialias="true")x"), kWhen);
  const Covered keyed = CoveredOf(Picture("keyed.png"));
  const Covered smooth = CoveredOf(Written("smooth.png"));
  EXPECT_EQ(keyed.colors.count(0xFF00FF), 0u) << "the key is transparent";
  EXPECT_EQ(smooth.colors.count(0xFF00FF), 1u) << "magenta text shows";
  for (const int alpha : alphas) {
    if (alpha == 0) continue;
    EXPECT_EQ(smooth.alphas.count(alpha), 1u) << "alpha " << alpha << " is kept";
  }
  EXPECT_EQ(smooth.colors.count(0x108020), 1u);

  // Moved down by 30 pixels, the icon lies on the empty row below its cell, where nothing but
  // the picture itself is drawn: every one of its rows keeps its alpha.
  const PngImage picture = Written("smooth.png");
  // 18 March 2027, a Thursday, is in the third week row.
  const int left = 4 * 20 + 6;
  const int top = 3 * 16 + 4 + 30;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const Rgba& p = picture.at(left + x, top + y);
      const Rgba expected =
          alphas[y] == 0 ? Rgba{255, 255, 255, 0} : Rgba{0x10, 0x80, 0x20, std::uint8_t(alphas[y])};
      EXPECT_EQ(p, expected) << "icon pixel " << x << "," << y;
    }
  }
}

// The halo and the shadow lie inside the picture, which grows by what they need only when
// they are asked for.
TEST_F(SmoothTextEndToEnd, OutlinesAndShadowsGrowThePictureOnlyWhenAsked) {
  const struct {
    const char* name;
    const char* attributes;
    int wider, higher;
    std::uint32_t color;  // of the effect; 0: none
  } cases[] = {
      {"plain", "", 0, 0, 0},
      {"widthalone", R"x(outlinewidth="3" shadowx="5")x", 0, 0, 0},
      {"outline", R"x(outline="RGB(250, 240, 5)")x", 2, 2, 0xFAF005},
      {"wide", R"x(outline="RGB(250, 240, 5)" outlinewidth="2")x", 4, 4, 0xFAF005},
      {"shadow", R"x(shadow="RGB(7, 8, 9)")x", 1, 1, 0x070809},
      {"far", R"x(shadow="RGB(7, 8, 9)" shadowx="-3" shadowy="2")x", 3, 2, 0x070809},
      {"smooth", R"x(antialias="true" outline="RGB(250, 240, 5)" shadow="RGB(7, 8, 9)")x", 3, 3,
       0xFAF005},
  };
  std::string layout;
  for (const auto& c : cases) {
    layout += std::string(R"x(<Date file=")x") + c.name +
              R"x(.png" format="d MMMM" color="RGB(20, 140, 200)" )x" + c.attributes +
              R"x(><Font font="DejaVu Sans" size="14"/></Date>)x";
  }
  Render(layout, kWhen);
  const PngImage plain = Picture("plain.png");
  for (const auto& c : cases) {
    const PngImage image = Written(std::string(c.name) + ".png");
    EXPECT_EQ(image.width, plain.width + c.wider) << c.name;
    EXPECT_EQ(image.height, plain.height + c.higher) << c.name;
    const Covered covered = CoveredOf(image);
    EXPECT_EQ(covered.colors.count(c.color), c.color == 0 ? 0u : 1u) << c.name;
    if (c.color == 0) {
      EXPECT_TRUE(image.pixels == plain.pixels) << c.name;
    }
  }
}

// The Agenda's lines take the same styles.
TEST_F(SmoothTextEndToEnd, AgendaLinesTakeTheStyles) {
  install_.folder.Write("Calendar/one.ics",
                        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:one\r\n"
                        "DTSTART:20270310T150000Z\r\nSUMMARY:Dentist\r\nEND:VEVENT\r\n"
                        "END:VCALENDAR\r\n");
  const struct {
    const char* name;
    const char* attributes;
    bool partial;          // alpha other than 0 and 255
    std::uint32_t effect;  // a colour only the effect draws; 0: none
  } cases[] = {
      {"plain", "", false, 0},
      {"outline", R"x(outline="RGB(250, 240, 5)")x", false, 0xFAF005},
      {"shadow", R"x(shadow="RGB(7, 8, 9)" shadowx="2")x", false, 0x070809},
      {"smooth", R"x(antialias="true" shadow="RGB(7, 8, 9)")x", true, 0x070809},
  };
  std::string layout;
  for (const auto& c : cases) {
    layout +=
        std::string(R"x(<Agenda file=")x") + c.name +
        R"x(.png" width="200" lines="3" color="RGB(20, 140, 200)" todaycolor="RGB(20, 140, 200)" )x" +
        c.attributes + R"x(><Font font="DejaVu Sans" size="12"/></Agenda>)x";
  }
  Render(layout, kWhen);
  for (const auto& c : cases) {
    const Covered covered = CoveredOf(Written(std::string(c.name) + ".png"));
    EXPECT_GT(covered.count, 0) << c.name;
    EXPECT_EQ(covered.partial > 0, c.partial) << c.name;
    EXPECT_EQ(covered.colors.count(0x148CC8), 1u) << c.name;
    if (c.effect != 0) {
      EXPECT_EQ(covered.colors.count(c.effect), 1u) << c.name;
    } else {
      EXPECT_EQ(covered.colors, std::set<std::uint32_t>{0x148CC8}) << c.name;
    }
  }
}

TEST_F(SmoothTextEndToEnd, RegularWeightsDrawLessInkThanNormalAndTheExplainModeSaysSo) {
  std::string layout;
  for (const char* weight : {"normal", "regular", "400", "bold"}) {
    layout += std::string(R"x(<CalendarHeader file=")x") + weight +
              R"x(.png" format="MMMM yyyy" color="RGB(0, 0, 0)"><Font font="DejaVu Sans" )x" +
              R"x(size="16" weight=")x" + weight + R"x("/></CalendarHeader>)x";
  }
  install_.folder.Write("layout.xml", "<wendalore>" + layout + "</wendalore>");
  const auto result = install_.Run({"layout.xml"}, kWhen, "UTC", {"WENDALORE_LOG=1"});
  ASSERT_EQ(result.exitCode, 0);
  const int normal = CoveredOf(Picture("normal.png")).count;
  const int regular = CoveredOf(Picture("regular.png")).count;
  EXPECT_LT(regular, normal);
  EXPECT_EQ(CoveredOf(Picture("400.png")).count, regular);
  EXPECT_GT(CoveredOf(Picture("bold.png")).count, normal);
  for (const char* line :
       {"<CalendarHeader>: font \"DejaVu Sans\", 16 pixels, drawn with DejaVu Sans Bold, weight "
        "700\n",
        "<CalendarHeader>: font \"DejaVu Sans\", 16 pixels, drawn with DejaVu Sans, weight 400\n",
        "<CalendarHeader>: font \"DejaVu Sans\", 16 pixels, drawn with DejaVu Sans Bold, weight "
        "700, emboldened to 900\n"}) {
    EXPECT_NE(result.output.find(line), std::string::npos) << line << result.output;
  }
}

}  // namespace
}  // namespace wendalore
