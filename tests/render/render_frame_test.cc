/*
 * Checks how one element becomes a PNG: first the plain helpers for alignment flags, cell
 * rectangles and fonts, then whole elements drawn through ElementRenderer. RenderElementTest puts
 * a renderer over a scratch folder and the POSIX file system, with fakes for appointments and
 * holidays. Its tests build an ElementSpec with Header, change a few fields, pass it to Render,
 * and compare the files on disk or the lines collected in explain_. The expected picture sizes and
 * face names depend on DejaVu Sans and IPAGothic being installed.
 */
#include "render/render_frame.h"

#include <gtest/gtest.h>

#include "image/png_writer.h"
#include "platform/pictures/encoders.h"
#include "render/element_renderer.h"
#include "support/fake_appointment_store.h"
#include "support/fake_holiday_calendars.h"
#include "support/png_file.h"
#include "support/recording_explain.h"
#include "support/scratch_folder.h"

namespace wendalore {
namespace {

using testing::ReadPng;
using testing::RecordingExplain;
using testing::Rgba;
using testing::ScratchFolder;

// Widens byte by byte, so it is right only for ASCII text; a UTF-8 path would come out as one
// wrong unit per byte.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Each axis is resolved apart: a given alignment picks its own flag, and kNone takes the default
// passed beside it. DT_LEFT and DT_TOP are 0, so the table uses DT_RIGHT and DT_BOTTOM as
// defaults; a kLeft that wrongly fell back would then show up as DT_RIGHT.
TEST(RenderFrameTest, AlignmentFlags) {
  using H = HorizontalAlign;
  using V = VerticalAlign;
  struct {
    H horizontal;
    V vertical;
    std::uint32_t expected;
  } cases[] = {
      {H::kNone, V::kNone, DT_RIGHT | DT_BOTTOM},
      {H::kLeft, V::kTop, DT_LEFT | DT_TOP},
      {H::kCenter, V::kCenter, DT_CENTER | DT_VCENTER},
      {H::kRight, V::kBottom, DT_RIGHT | DT_BOTTOM},
      {H::kCenter, V::kNone, DT_CENTER | DT_BOTTOM},
      {H::kNone, V::kTop, DT_RIGHT | DT_TOP},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AlignmentFlags(c.horizontal, DT_RIGHT, c.vertical, DT_BOTTOM), c.expected)
        << static_cast<int>(c.horizontal) << "," << static_cast<int>(c.vertical);
  }
  // With zero-valued defaults, an explicit left and a missing one give the same flags.
  EXPECT_EQ(AlignmentFlags(H::kLeft, DT_LEFT, V::kNone, DT_TOP),
            AlignmentFlags(H::kNone, DT_LEFT, V::kNone, DT_TOP));
}

TEST(RenderFrameTest, CellRectIgnoresTheBaseRectanglesFarEdges) {
  // Left is 10 + 5 = 15 and top 20 + 6 = 26; the size then gives right 15 + 30 = 45 and bottom 26
  // + 40 = 66. The 99s would show in the result if the far edges were used.
  const RECT cell = CellRect(RECT{10, 20, 99, 99}, 5, 6, 30, 40);
  EXPECT_EQ(cell.left, 15);
  EXPECT_EQ(cell.top, 26);
  EXPECT_EQ(cell.right, 45);
  EXPECT_EQ(cell.bottom, 66);
}

TEST(RenderFrameTest, ElementLogFont) {
  const LogFont named = ElementLogFont(FontSpec{u"DejaVu Sans", 900, 14});
  // A negative lfHeight asks for a character height; a positive one would mean the cell height,
  // internal leading included, and give smaller letters.
  EXPECT_EQ(named.lfHeight, -14);
  EXPECT_EQ(named.lfWeight, 900);
  EXPECT_EQ(named.lfCharSet, DEFAULT_CHARSET);
  EXPECT_EQ(std::u16string(named.lfFaceName), u"DejaVu Sans");

  // Without a face name the font still gets a fixed one, written in full-width letters and
  // katakana, rather than an empty slot.
  const LogFont unnamed = ElementLogFont(FontSpec{std::nullopt, 700, 10});
  EXPECT_EQ(std::u16string(unnamed.lfFaceName), u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF");

  // The face slot holds 31 characters; a pair of surrogates is never split.
  const LogFont longName =
      ElementLogFont(FontSpec{std::u16string(30, u'a') + u"\U0001F600", 700, 10});
  // 30 letters plus a pair make 32 units, one more than fits, so the pair goes as a whole and 30
  // units stay.
  EXPECT_EQ(std::u16string(longName.lfFaceName), std::u16string(30, u'a'));
}

// Members are built in the order they are declared: base_ needs folder_, pictures_ and encoders_
// need files_, and render_ is put together from the services above it, so it has to stay last.
class RenderElementTest : public ::testing::Test {
 protected:
  RenderElementTest() : base_(Wide(folder_.path().string() + "/")) {}
  // A header that draws "x".
  ElementSpec Header(std::optional<std::u16string> file, std::optional<std::u16string> path) {
    ElementSpec spec;
    spec.kind = ElementKind::kCalendarHeader;
    // No colour, font or size is set, so a test that changes nothing gets black text in the
    // default font and a picture sized to the text.
    spec.fields = HeaderFields{u"x", std::nullopt, HorizontalAlign::kNone, 0};
    spec.file = std::move(file);
    spec.path = std::move(path);
    return spec;
  }
  bool Render(const ElementSpec& spec) {
    // The date runs year, month, day of the week, day: Sunday, 24 February 2008. The result says
    // whether a file was written, not whether a picture was made.
    return render_.RenderElement(spec, {2008, 2, 0, 24, 0, 0, 0, 0}, base_, explain_);
  }

  ScratchFolder folder_;
  const std::u16string base_;
  std::unique_ptr<Graphics> graphics_ = CreateGraphics();
  const std::unique_ptr<FileSystem> files_ = CreatePosixFileSystem();
  std::unique_ptr<PictureLoader> pictures_ = CreatePictureLoader(*files_);
  std::unique_ptr<ImageEncoderRegistry> encoders_ = CreateEncoderRegistry(*files_);
  FakeAppointmentStore store_;
  NameTables names_;
  TextColors colors_;
  RecordingExplain explain_;
  testing::FakeHolidayCalendars holidays_;
  ElementRenderer render_{TextServices{*graphics_, names_, colors_}, *pictures_, store_, holidays_,
                          *encoders_};
};

TEST_F(RenderElementTest, OutputPathRules) {
  const std::string base = folder_.path().string() + "/";
  // Only out/ is made beforehand, because a picture for a folder that does not exist is not
  // written.
  std::filesystem::create_directories(folder_ / "out");
  // An absolute file ignores path; otherwise path and file are joined as plain text, and the base
  // directory goes in front if the result is still relative. No separator is added, so a path
  // ending in out and the file joined.png make outjoined.png. A file of 305 characters is over the
  // limit and yields no output.
  struct {
    std::optional<std::u16string> file;
    std::optional<std::u16string> path;
    std::string expected;  // output path; empty: none
  } cases[] = {
      {Wide(base + "abs.png"), Wide(base + "out/"), base + "abs.png"},
      {u"rel.png", std::nullopt, base + "rel.png"},
      {u"in.png", Wide(base + "out/"), base + "out/in.png"},
      {u"joined.png", Wide(base + "out"), base + "outjoined.png"},
      {u"", Wide(base + "out/"), base + "out/"},
      {std::nullopt, Wide(base + "out/"), ""},
      {Wide("/" + std::string(300, 'a') + ".png"), std::nullopt, ""},
      // Still relative after `path`: the base directory, never the working directory.
      {u"empty.png", u"", base + "empty.png"},
      {u"sub.png", u"out/", base + "out/sub.png"},
  };
  for (const auto& c : cases) {
    const ElementSpec spec = Header(c.file, c.path);
    // The result is ignored since some cases write nothing; the paths below are checked instead.
    Render(spec);
    // OutputPathOf must name the file that Render has just written, so the two are checked against
    // each other through the PNG.
    const OutputPath output = OutputPathOf(spec, base_);
    EXPECT_EQ(output.fits ? output.path : std::u16string(), Wide(c.expected));
    // A path ending in a slash names a folder, where no picture can be read back.
    if (!c.expected.empty() && c.expected.back() != '/') {
      EXPECT_TRUE(ReadPng(c.expected).ok) << c.expected;
    }
  }
  // An empty file name must not be completed to a bare extension.
  EXPECT_FALSE(std::filesystem::exists(base + "out/.png"));
}

TEST_F(RenderElementTest, SaysWhichTextStylesDrawOtherwiseThanWritten) {
  // Values out of range are clamped and reported, not refused: the outline width to 0 through 16,
  // the shadow offsets to -64 through 64. The limits themselves, 16, -64 and 64, give no line. A
  // shadowy of 0 without a shadow is still reported, as it is the presence of the offset that
  // counts and not its value.
  const struct {
    const char* name;
    TextStyle style;
    std::vector<std::string> lines;
  } cases[] = {
      {"as written",
       {.antialias = true,
        .outline = RGB(1, 2, 3),
        .outlinewidth = 16,
        .shadow = RGB(0, 0, 0),
        .shadowx = -64,
        .shadowy = 64},
       {}},
      {"wide", {.outline = RGB(1, 2, 3), .outlinewidth = 17}, {"outlinewidth 17 is held at 16"}},
      {"negative", {.outline = RGB(1, 2, 3), .outlinewidth = -1}, {"outlinewidth -1 is held at 0"}},
      {"far",
       {.shadow = RGB(1, 2, 3), .shadowx = 65, .shadowy = -100},
       {"shadowx 65 is held at 64", "shadowy -100 is held at -64"}},
      {"no outline", {.outlinewidth = 3}, {"outlinewidth without outline draws nothing"}},
      {"no shadow", {.shadowy = 0}, {"shadowx and shadowy without shadow draw nothing"}},
  };
  for (const auto& c : cases) {
    ElementSpec spec = Header(u"s.png", std::nullopt);
    spec.header().color = RGB(0, 0, 0);
    spec.style = c.style;
    // explain_ is shared by the cases of a test, so lines of the case before would be counted
    // again.
    explain_.lines.clear();
    EXPECT_TRUE(Render(spec)) << c.name;
    std::vector<std::string> heard;
    for (const std::string& line : explain_.lines) {
      // Lines on the font and the outcome come too; just those about the style are compared.
      if (line.find("outlinewidth") != std::string::npos ||
          line.find("shadow") != std::string::npos) {
        heard.push_back(line);
      }
    }
    EXPECT_EQ(heard, c.lines) << c.name << "\n" << explain_.All();
  }
}

TEST_F(RenderElementTest, SaysWhatEachElementGaveAndWhy) {
  const std::string base = folder_.path().string() + "/";
  // Weight 700 is asked for throughout, so the messages show both a real bold face and one
  // emboldened from 400.
  const auto font = [](const char16_t* face, std::int32_t size) {
    return FontSpec{face ? OwnedString(face) : std::nullopt, 700, size};
  };
  ElementSpec written = Header(u"h.png", std::nullopt);
  written.font = font(u"DejaVu Sans", 12);
  ElementSpec fallback = Header(u"f.png", std::nullopt);
  fallback.font = font(u"No Such Face At All", 12);
  ElementSpec tooTall = Header(u"t.png", std::nullopt);
  // This size makes no font, so the default one takes over and the picture is 8x17, the same as
  // without a font.
  tooTall.font = font(u"DejaVu Sans", 5000);
  ElementSpec clipped = Header(u"c.png", std::nullopt);
  clipped.header().format = u"yyyy-MM-dd";
  // Ten characters of 8 pixels make 80, four times the box; the picture keeps the given 20.
  clipped.width = 20;
  ElementSpec refused = Header(u"r.png", std::nullopt);
  refused.width = -50;
  ElementSpec invisible = Header(u"k.png", std::nullopt);
  // The key colour marks transparent pixels, so text drawn in it vanishes; the file is still
  // written.
  invisible.header().color = kTransparentKey;
  ElementSpec empty = Header(u"e.png", std::nullopt);
  empty.header().format.reset();
  // The width makes a 10-pixel picture though there is no text to measure.
  empty.width = 10;
  // 1 + 300 + 4 = 305 characters, over the limit of 259.
  const std::string longPath = "/" + std::string(300, 'a') + ".png";
  // Expected where a picture can be made and no colour is given; the refused and the invisible
  // element do not say it.
  const std::string black =
      "no color attribute: the text is black ([Text] Color of the settings does not apply to a "
      "CalendarHeader)";
  const struct {
    ElementSpec spec;
    bool written;
    std::vector<std::string> lines;
  } cases[] = {
      {written,
       true,
       {"font \"DejaVu Sans\", 12 pixels, drawn with DejaVu Sans Bold, weight 700", black,
        "7x15 picture written to " + base + "h.png"}},
      {fallback,
       true,
       {"font \"No Such Face At All\", 12 pixels, drawn with IPAGothic, weight 400, emboldened to "
        "700 (no face of that name is installed)",
        black, "7x14 picture written to " + base + "f.png"}},
      {tooTall,
       true,
       {"<Font> size 5000 makes no font: the default font is used, drawn with IPAGothic, weight "
        "400",
        black, "8x17 picture written to " + base + "t.png"}},
      {clipped,
       true,
       {"no <Font>: the default font, 16 pixels, drawn with IPAGothic, weight 400", black,
        "text \"2008-02-24\" is 80 pixels wide, its box 20: it is clipped (a larger width or "
        "height shows it whole)",
        "20x17 picture written to " + base + "c.png"}},
      {refused,
       false,
       {"no <Font>: the default font, 16 pixels, drawn with IPAGothic, weight 400",
        "a picture of -50x17 pixels cannot be made: a side is not positive",
        "no picture is made, nothing is written"}},
      {invisible,
       true,
       {"no <Font>: the default font, 16 pixels, drawn with IPAGothic, weight 400",
        "the text colour is RGB(255, 0, 255), the transparent key: text in it does not show",
        "8x17 picture written to " + base + "k.png"}},
      {empty,
       true,
       {"no format attribute: the text is empty",
        "no <Font>: the default font, 16 pixels, drawn with IPAGothic, weight 400", black,
        "10x17 picture written to " + base + "e.png"}},
      {Header(u"h.jpg", std::nullopt),
       true,
       {"no <Font>: the default font, 16 pixels, drawn with IPAGothic, weight 400", black,
        "8x17 picture written to " + base + "h.jpg (as PNG, whatever the name ends with)"}},
      {Header(std::nullopt, std::nullopt),
       false,
       {"no <Font>: the default font, 16 pixels, drawn with IPAGothic, weight 400", black,
        "8x17 picture without a file attribute: nothing is written"}},
      {Header(Wide(longPath), std::nullopt),
       false,
       {"no <Font>: the default font, 16 pixels, drawn with IPAGothic, weight 400", black,
        "8x17 picture for " + longPath + ": not written, the path is longer than 259 characters"}},
      {Header(u"missing/m.png", std::nullopt),
       false,
       {"no <Font>: the default font, 16 pixels, drawn with IPAGothic, weight 400", black,
        "8x17 picture for " + base + "missing/m.png: not written, the folder " + base +
            "missing does not exist"}},
  };
  for (const auto& c : cases) {
    explain_.lines.clear();
    EXPECT_EQ(Render(c.spec), c.written) << c.lines.back();
    // The whole list is compared, so the order counts too: missing format, font, colour, clipping,
    // then the outcome.
    EXPECT_EQ(explain_.lines, c.lines) << explain_.All();
  }
}

TEST_F(RenderElementTest, NoSurfaceWritesNoFile) {
  ElementSpec spec = Header(u"none.png", std::nullopt);
  spec.width = -50;
  // The result is not looked at; what matters is that nothing is left on disk.
  Render(spec);
  // Kind and fields change together, so that the fields fit the kind of element.
  spec.kind = ElementKind::kCalendar;
  spec.fields = CalendarFields{};
  spec.file = u"grid.png";
  Render(spec);  // no cells: a surface of zero size
  EXPECT_FALSE(std::filesystem::exists(folder_ / "none.png"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "grid.png"));
}

TEST_F(RenderElementTest, TextAndPictureOnOneSurface) {
  // A 4 x 3 picture: opaque blue, one half-transparent and one fully transparent pixel.
  std::vector<std::uint32_t> pixels(12, 0xFF0000FFu);
  // Pixels are 0xAARRGGBB. Alpha 0x40 is 64 of 255, about a quarter, and such a pixel is left out
  // like the one with alpha 0 instead of being blended.
  pixels[0] = 0x400000FFu;
  pixels[1] = 0x000000FFu;
  const Picture picture(4, 3, pixels);

  std::unique_ptr<Surface> surface = Surface::Create(40, 20);
  ASSERT_TRUE(surface);
  {
    // The frame lives only in this block, so drawing has ended before the surface is written out.
    SilentExplain silent;
    DrawingFrame frame(*graphics_, std::nullopt, silent);
    frame.Attach(*surface);
    frame.dc().SetTextColor(RGB(200, 0, 0));
    // The text box ends at x = 30, left of the picture, so neither can cover the other.
    RECT rect{0, 0, 30, 20};
    frame.dc().DrawText(u"Ab", &rect, DT_SINGLELINE | DT_LEFT | DT_BOTTOM);
    // The picture covers x 34 to 37 and y 2 to 4. The points read below are its two see-through
    // pixels at (34, 2) and (35, 2), an opaque one at (36, 3), and (38, 2) just outside it.
    frame.dc().DrawPicture(picture, 34, 2);
  }
  const std::string file = folder_ / "small.png";
  WritePng(*surface, Wide(file), *encoders_);
  const auto image = ReadPng(file);
  ASSERT_TRUE(image.ok);
  EXPECT_TRUE(image.OnlyKeyOrOpaque());
  EXPECT_EQ(image.at(36, 3), (Rgba{0, 0, 255, 255}));
  EXPECT_TRUE(image.Transparent(34, 2)) << "a mostly transparent pixel is left out";
  EXPECT_TRUE(image.Transparent(35, 2));
  EXPECT_TRUE(image.Transparent(38, 2));
  int red = 0;
  // Only pixels of exactly the text colour count, so blended ones would not; the loose bound of 20
  // allows for differing glyph shapes.
  for (const Rgba& p : image.pixels) red += p == Rgba{200, 0, 0, 255};
  EXPECT_GT(red, 20);
}

}  // namespace
}  // namespace wendalore
