/*
 * Feeds DecodePicture with PNG, JPEG, GIF and BMP files built in memory and checks what comes
 * back. The format tests encode known pixels with a Make function, decode the bytes and compare
 * size and 32-bit ARGB values. The hostile fixture holds small valid files; its tests cut, patch
 * or lengthen copies and check for refusals, silence on stderr or modest memory use. Small helpers
 * edit header fields in place at fixed offsets, so they depend on the layout of the fixture's
 * files. The last test calls PictureSizeAllowed directly, with no file at all.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pictures/picture_codecs.h"
#include "platform/pictures/pictures.h"
#include "support/imaging_pictures.h"

namespace wendalore {
namespace {

// Packs alpha into the top byte, then red, green and blue, so Argb(0x40, 0x10, 0x20, 0x30) is
// 0x40102030. Nothing is masked: each argument must be 0 to 255, or its upper bits would run into
// the neighbouring channel.
constexpr std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

// The list must hold width times height entries, row after row. ExpectPicture compares its length
// with the decoded picture's, so a list of the wrong length fails rather than being compared in
// part.
struct Expected {
  int width;
  int height;
  std::vector<std::uint32_t> pixels;  // top row first
};

// The assertions run from the outside in: the result has a value, then the size agrees, then the
// pixel count, and only then are pixels indexed. A failed ASSERT leaves this helper but not the
// caller, so a loop over cases goes on to its next case.
void ExpectPicture(const std::string& bytes, const Expected& want) {
  const auto decoded = DecodePicture(bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.reason();
  const auto& picture = decoded.value();
  ASSERT_EQ(picture->Width(), want.width);
  ASSERT_EQ(picture->Height(), want.height);
  ASSERT_EQ(picture->Pixels().size(), want.pixels.size());
  for (std::size_t i = 0; i < want.pixels.size(); ++i) {
    EXPECT_EQ(picture->Pixels()[i], want.pixels[i]) << std::hex << "pixel " << i;
  }
}

TEST(PicturesPngTest, DecodesEveryColourType) {
  png_color_16 rgbKey{};
  // This is the first pixel of the "rgb with tRNS colour" row. It is expected back with alpha 0
  // and its colour kept, while the second pixel (4, 5, 6) stays opaque.
  rgbKey.red = 1, rgbKey.green = 2, rgbKey.blue = 3;
  // PNG interlacing works in blocks of 8 x 8 pixels. A side of 9 adds one column and one row
  // beyond the first block, so partly filled blocks are covered as well.
  PngSpec interlaced{.width = 9, .height = 9, .interlace = true};
  Expected interlacedWant{9, 9, {}};
  for (int y = 0; y < 9; ++y) {
    interlaced.rows.emplace_back();
    for (int x = 0; x < 9; ++x) {
      // Red tells the column and green the row, so no two of the 81 pixels are alike and a
      // misplaced one shows. The largest sample is 8 * 20 = 160, which fits in a byte.
      interlaced.rows.back() += {char(x * 20), char(y * 20), char(x + y)};
      interlacedWant.pixels.push_back(Argb(255, x * 20, y * 20, x + y));
    }
  }
  struct {
    const char* name;
    // Rows that hold a zero byte are given with an explicit length, because a string made from a
    // bare literal ends at its first zero. Samples under 8 bits are packed from the high bit down:
    // 0xA0 starts with bits 1 0 1, giving white, black, white, and 0x18 in 2-bit steps is 0, 1, 2,
    // then padding.
    PngSpec spec;
    // The 16-bit samples repeat their byte, as in 0x1212, so they become 0x12 whether the low byte
    // is dropped or the value is scaled by 255/65535. The 2-bit palette case gives alpha for two
    // of its three colours; the third has none and is expected opaque.
    Expected want;
  } cases[] = {
      {"rgb",
       {.width = 2, .height = 2, .rows = {"\x0A\x14\x1E\x28\x32\x3C", {"\xFF\0\0\0\0\xFF", 6}}},
       {2,
        2,
        {Argb(255, 10, 20, 30), Argb(255, 40, 50, 60), Argb(255, 255, 0, 0),
         Argb(255, 0, 0, 255)}}},
      {"rgba",
       {.width = 2,
        .height = 1,
        .colorType = PNG_COLOR_TYPE_RGB_ALPHA,
        .rows = {{"\x10\x20\x30\x40\xFF\xFF\xFF\x00", 8}}},
       {2, 1, {Argb(0x40, 0x10, 0x20, 0x30), Argb(0, 255, 255, 255)}}},
      {"grey",
       {.width = 2,
        .height = 2,
        .colorType = PNG_COLOR_TYPE_GRAY,
        .rows = {{"\x00\x7F", 2}, "\x80\xFF"}},
       {2,
        2,
        {Argb(255, 0, 0, 0), Argb(255, 0x7F, 0x7F, 0x7F), Argb(255, 0x80, 0x80, 0x80),
         0xFFFFFFFF}}},
      {"grey and alpha",
       {.width = 2,
        .height = 1,
        .colorType = PNG_COLOR_TYPE_GRAY_ALPHA,
        .rows = {"\x11\x22\x33\x44"}},
       {2, 1, {Argb(0x22, 0x11, 0x11, 0x11), Argb(0x44, 0x33, 0x33, 0x33)}}},
      {"grey 1 bit",
       {.width = 3,
        .height = 2,
        .colorType = PNG_COLOR_TYPE_GRAY,
        .bitDepth = 1,
        .rows = {"\xA0", "\x60"}},
       {3, 2, {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF}}},
      {"grey 16 bits",
       {.width = 2,
        .height = 1,
        .colorType = PNG_COLOR_TYPE_GRAY,
        .bitDepth = 16,
        .rows = {{"\x12\x12\x80\x80", 4}}},
       {2, 1, {Argb(255, 0x12, 0x12, 0x12), Argb(255, 0x80, 0x80, 0x80)}}},
      {"rgba 16 bits",
       {.width = 2,
        .height = 1,
        .colorType = PNG_COLOR_TYPE_RGB_ALPHA,
        .bitDepth = 16,
        .rows = {{"\x12\x12\x34\x34\x56\x56\x80\x80\xFF\xFF\x00\x00\x00\x00\xFF\xFF", 16}}},
       {2, 1, {Argb(0x80, 0x12, 0x34, 0x56), Argb(255, 255, 0, 0)}}},
      {"palette 8 bits",
       {.width = 2,
        .height = 1,
        .colorType = PNG_COLOR_TYPE_PALETTE,
        .rows = {{"\x01\x00", 2}},
        .palette = {{1, 2, 3}, {4, 5, 6}}},
       {2, 1, {Argb(255, 4, 5, 6), Argb(255, 1, 2, 3)}}},
      {"palette 2 bits with tRNS",
       {.width = 3,
        .height = 1,
        .colorType = PNG_COLOR_TYPE_PALETTE,
        .bitDepth = 2,
        .rows = {"\x18"},
        .palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
        .paletteAlpha = {0x00, 0x80}},
       {3, 1, {Argb(0, 255, 0, 0), Argb(0x80, 0, 255, 0), Argb(255, 0, 0, 255)}}},
      {"rgb with tRNS colour",
       {.width = 2, .height = 1, .rows = {"\x01\x02\x03\x04\x05\x06"}, .transparentColor = rgbKey},
       {2, 1, {Argb(0, 1, 2, 3), Argb(255, 4, 5, 6)}}},
      {"interlaced", interlaced, interlacedWant},
  };
  for (const auto& c : cases) {
    // ExpectPicture reports failures at its own lines, which are the same for each case; the trace
    // adds the case name to the message.
    SCOPED_TRACE(c.name);
    ExpectPicture(MakePng(c.spec), c.want);
  }
}

// JPEG does not keep exact samples, so this test can't use ExpectPicture. It encodes a 16 x 16
// picture, checks the size exactly, then compares one pixel from the middle of each quadrant
// within a tolerance.
TEST(PicturesJpegTest, DecodesColourGreyAndProgressive) {
  // Four flat 8 x 8 quadrants, top left first; the lossy round trip keeps them close.
  const std::uint32_t colour[4] = {Argb(255, 255, 0, 0), Argb(255, 0, 255, 0), Argb(255, 0, 0, 255),
                                   Argb(255, 255, 255, 255)};
  const std::uint32_t grey[4] = {Argb(255, 0x20, 0x20, 0x20), Argb(255, 0x60, 0x60, 0x60),
                                 Argb(255, 0xA0, 0xA0, 0xA0), Argb(255, 0xE0, 0xE0, 0xE0)};
  struct {
    const char* name;
    int components;
    bool progressive;
    const std::uint32_t* quadrants;
  } cases[] = {{"colour", 3, false, colour},
               {"colour progressive", 3, true, colour},
               {"grey", 1, false, grey}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string samples;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // Integer division turns the position into a quadrant number: x = 12, y = 3 gives 0 * 2 +
        // 1 = 1, the top right one.
        const std::uint32_t p = c.quadrants[(y / 8) * 2 + x / 8];
        // The grey table repeats one value in red, green and blue, so the low byte alone is the
        // sample. With three components the bytes go in as red, green, blue.
        if (c.components == 1) {
          samples += char(p & 255);
        } else {
          samples += {char(p >> 16 & 255), char(p >> 8 & 255), char(p & 255)};
        }
      }
    }
    const auto decoded = DecodePicture(MakeJpeg(16, 16, c.components, c.progressive, samples));
    ASSERT_TRUE(decoded.ok()) << decoded.reason();
    const auto& picture = decoded.value();
    ASSERT_EQ(picture->Width(), 16);
    ASSERT_EQ(picture->Height(), 16);
    for (int q = 0; q < 4; ++q) {
      // Row and column 4 or 12 are the middle of a quadrant, away from the edges where compression
      // may mix neighbouring colours. For q = 3 the index is (8 + 4) * 16 + 8 + 4 = 204, which is
      // row 12, column 12.
      const std::uint32_t got = picture->Pixels()[(q / 2 * 8 + 4) * 16 + q % 2 * 8 + 4];
      EXPECT_EQ(got >> 24, 255u) << "quadrant " << q;
      for (int shift : {0, 8, 16}) {
        // Both channels become int before the subtraction; as unsigned values, a decoded channel
        // slightly below the wanted one would wrap to a huge difference.
        const int diff = int(got >> shift & 255) - int(c.quadrants[q] >> shift & 255);
        EXPECT_LE(std::abs(diff), 6) << "quadrant " << q << " shift " << shift;
      }
    }
  }
}

TEST(PicturesGifTest, DecodesTheFirstFrameOnItsScreen) {
  const std::vector<GifColorType> colors = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  // The values are left, top, width, height, interlacing, transparent index, the frame's own
  // colour map and the colour indices. With -1 no index is transparent, and with an empty map the
  // screen's map applies.
  const GifFrame plain{0, 0, 3, 2, false, -1, {}, {0, 1, 2, 3, 2, 1}};
  GifFrame keyed = plain;
  // Index 2 is green in the map, yet the wanted pixel is plain 0: a transparent GIF pixel loses
  // its colour, unlike the PNG cases, where the colour stays beside alpha 0.
  keyed.transparentIndex = 2;
  // GIF interlacing stores rows 0 and 8 first, then 4, then 2 and 6, then the odd ones, so ten
  // rows reach all four passes. Indices and wanted pixels are both listed from the top down, so
  // rows left in stored order would not match.
  GifFrame tall{0, 0, 1, 10, true, -1, {}, {}};
  Expected tallWant{1, 10, {}};
  for (int y = 0; y < 10; ++y) {
    tall.indices.push_back(std::uint8_t(y % 4));
    const GifColorType& c = colors[y % 4];
    tallWant.pixels.push_back(Argb(255, c.Red, c.Green, c.Blue));
  }
  // The 2 x 2 frame sits at (1, 1) on a 4 x 3 screen, so its first pixel lands at index 1 * 4 + 1
  // = 5. Screen pixels outside the frame are expected to be 0. Its own map must win: the screen's
  // map would give black and red instead of the two dark greys.
  const GifFrame offset{1, 1, 2, 2, false, -1, {{9, 9, 9}, {8, 8, 8}}, {0, 1, 1, 0}};
  const std::uint32_t r = Argb(255, 255, 0, 0), g = Argb(255, 0, 255, 0), b = Argb(255, 0, 0, 255);
  const std::uint32_t k = Argb(255, 0, 0, 0), n9 = Argb(255, 9, 9, 9), n8 = Argb(255, 8, 8, 8);
  // In "later frames ignored" the second frame would paint green over the transparent pixels, so
  // finding them still 0 shows that only the first frame was drawn.
  struct {
    const char* name;
    std::string file;
    Expected want;
  } cases[] = {
      {"screen map", MakeGif(3, 2, colors, {plain}), {3, 2, {k, r, g, b, g, r}}},
      {"transparent index", MakeGif(3, 2, colors, {keyed}), {3, 2, {k, r, 0, b, 0, r}}},
      {"interlaced", MakeGif(1, 10, colors, {tall}), tallWant},
      {"frame with its own map inside a larger screen",
       MakeGif(4, 3, colors, {offset}),
       {4, 3, {0, 0, 0, 0, 0, n9, n8, 0, 0, n8, n9, 0}}},
      {"later frames ignored", MakeGif(3, 2, colors, {keyed, plain}), {3, 2, {k, r, 0, b, 0, r}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPicture(c.file, c.want);
  }
}

TEST(PicturesBmpTest, DecodesUncompressedAndBitFieldPictures) {
  struct {
    const char* name;
    // A spec starts with header size, width, height, bits per pixel and compression; masks,
    // palette and rows in file order follow. A positive height stores the bottom row first and a
    // negative one the top row first. Pixels without masks are stored blue, green, red, so the
    // bytes 3, 2, 1 are Argb(255, 1, 2, 3).
    BmpSpec spec;
    // With 32 bits and no masks, the fourth byte counts as alpha only if some pixel has it set:
    // all zeros mean an opaque picture, but one 0x80 makes the zero beside it transparent. Narrow
    // channels are scaled to 255 with rounding, so 16 in a 5-bit blue is 16 * 255 / 31 = 131.6,
    // giving 132.
    Expected want;
  } cases[] = {
      {"24 bits bottom-up",
       {40, 2, 2, 24, 0, {}, {}, 0, {"\x03\x02\x01\x06\x05\x04", "\x0C\x0B\x0A\xFF\xFF\xFF"}},
       {2, 2, {Argb(255, 10, 11, 12), 0xFFFFFFFF, Argb(255, 1, 2, 3), Argb(255, 4, 5, 6)}}},
      {"32 bits top-down, top bytes all zero",
       {40, 1, -2, 32, 0, {}, {}, 0, {{"\x01\x02\x03\x00", 4}, {"\x04\x05\x06\x00", 4}}},
       {1, 2, {Argb(255, 3, 2, 1), Argb(255, 6, 5, 4)}}},
      {"32 bits top-down with alpha",
       {40, 1, -2, 32, 0, {}, {}, 0, {"\x01\x02\x03\x80", {"\x04\x05\x06\x00", 4}}},
       {1, 2, {Argb(0x80, 3, 2, 1), Argb(0, 6, 5, 4)}}},
      {"8-bit palette top-down",
       {40, 3, -1, 8, 0, {}, {0x112233, 0x445566, 0x778899}, 3, {{"\x02\x00\x01", 3}}},
       {3,
        1,
        {Argb(255, 0x77, 0x88, 0x99), Argb(255, 0x11, 0x22, 0x33), Argb(255, 0x44, 0x55, 0x66)}}},
      {"4-bit palette",
       {40, 3, 1, 4, 0, {}, {0x000000, 0xFF0000, 0x00FF00}, 3, {{"\x10\x20", 2}}},
       {3, 1, {Argb(255, 255, 0, 0), Argb(255, 0, 0, 0), Argb(255, 0, 255, 0)}}},
      {"1-bit palette across bytes",
       {40, 9, 1, 1, 0, {}, {0x000000, 0xFFFFFF}, 2, {"\x81\x80"}},
       {9,
        1,
        {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
         0xFFFFFFFF, 0xFFFFFFFF}}},
      {"16 bits 5-5-5",
       {40, 3, 1, 16, 0, {}, {}, 0, {{"\x00\x7C\xE0\x03\x10\x00", 6}}},
       {3, 1, {Argb(255, 255, 0, 0), Argb(255, 0, 255, 0), Argb(255, 0, 0, 132)}}},
      {"16 bits 5-6-5 bit fields",
       {40, 3, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, 0, {{"\xE0\x07\x00\xF8\x10\x00", 6}}},
       {3, 1, {Argb(255, 0, 255, 0), Argb(255, 255, 0, 0), Argb(255, 0, 0, 132)}}},
      {"32-bit bit fields with alpha in a version 5 header",
       {124,
        1,
        1,
        32,
        3,
        {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF},
        {},
        0,
        {"\x80\x11\x22\x33"}},
       {1, 1, {Argb(0x80, 0x11, 0x22, 0x33)}}},
      {"core header with 3-byte palette",
       {12, 2, 1, 8, 0, {}, {0x102030, 0x405060}, 0, {{"\x01\x00", 2}}},
       {2, 1, {Argb(255, 0x40, 0x50, 0x60), Argb(255, 0x10, 0x20, 0x30)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPicture(MakeBmp(c.spec), c.want);
  }
}

// The checksum PNG chunks carry, worked out bit by bit without a table. The subtraction yields all
// ones when the lowest bit is set and zero otherwise, so the constant is mixed in only when a 1 is
// shifted out. Empty input gives 0.
std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  // The loop variable must be unsigned: a signed char of 0x80 or more would be sign-extended and
  // disturb the upper 24 bits of the checksum.
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// Overwrites `size` bytes, at most 4, highest byte first, as PNG and JPEG store numbers: 8000 is
// 0x1F40 and becomes 00 00 1F 40 in four bytes. The range must lie inside the string, since
// indexing does not check it, and bits that don't fit are dropped.
void PutBe(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = char(value >> (8 * (size - 1 - i)) & 255);
}

// The same with the lowest byte first, as GIF and BMP store numbers: 20000 is 0x4E20 and becomes
// 20 4E 00 00.
void PutLeAt(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = char(value >> (8 * i) & 255);
}

// The PNG with its header's size changed and its checksum made right again.
std::string PngWithSize(std::string png, std::uint32_t width, std::uint32_t height) {
  // The signature takes 8 bytes and the chunk's length and type 4 each, so the width starts at 16
  // and the height at 20.
  PutBe(png, 16, width, 4);
  PutBe(png, 20, height, 4);
  // The checksum covers the 4 type bytes and 13 data bytes from offset 12 and is stored right
  // after them, at 29. It must be computed after both sizes are in place, or a refusal could come
  // from the checksum instead of the size.
  PutBe(png, 29, Crc32(png.substr(12, 17)), 4);
  return png;
}

// The frame header starts with FF C0 in a baseline file and FF C2 in a progressive one; the input
// must contain one of them. After the marker come 2 length bytes and 1 precision byte, then the
// height at +5 and the width at +7. JPEG headers have no checksum to renew.
std::string JpegWithSize(std::string jpeg, std::uint32_t width, std::uint32_t height) {
  std::size_t sof = jpeg.find("\xFF\xC0");
  if (sof == std::string::npos) sof = jpeg.find("\xFF\xC2");
  PutBe(jpeg, sof + 5, height, 2);
  PutBe(jpeg, sof + 7, width, 2);
  return jpeg;
}

// Overwrites as many bytes as `with` holds, so the file keeps its length if they fit before its
// end. A start beyond the end throws.
std::string Replaced(std::string bytes, std::size_t at, std::string_view with) {
  return bytes.replace(at, with.size(), with);
}

// Works on its own copy, so the fixture's file stays intact and calls can be nested to change two
// fields of one file.
std::string Patched(std::string bytes, std::size_t at, std::uint32_t value, int size) {
  PutLeAt(bytes, at, value, size);
  return bytes;
}

// The files are tiny so that each cut length can be tried, and valid so that a refusal comes from
// the damage done to them.
class PicturesHostileTest : public ::testing::Test {
 protected:
  const std::string png_ = MakePng({.width = 4,
                                    .height = 4,
                                    .colorType = PNG_COLOR_TYPE_GRAY,
                                    .rows = {"abcd", "efgh", "ijkl", "mnop"}});
  const std::string jpeg_ = MakeJpeg(8, 8, 1, false, std::string(64, '\x40'));
  const std::string progressiveJpeg_ = MakeJpeg(8, 8, 3, true, std::string(192, '\x40'));
  const std::string gif_ =
      MakeGif(2, 2, {{0, 0, 0}, {1, 1, 1}}, {{0, 0, 2, 2, false, -1, {}, {0, 1, 1, 0}}});
  const std::string bmp_ = MakeBmp({40, 2, 2, 24, 0, {}, {}, 0, {"abcdef", "ghijkl"}});
};

TEST_F(PicturesHostileTest, TruncatedFilesGiveNoPicture) {
  struct {
    const char* name;
    const std::string& file;
    // A PNG ends in a 12-byte IEND chunk (length, type and checksum, no data), a JPEG in a 2-byte
    // end marker and a GIF in a 1-byte trailer. In the BMP the last byte already belongs to a row.
    std::size_t tail;  // bytes after the pixel data that a picture can do without
  } cases[] = {{"png", png_, 12},
               {"jpeg", jpeg_, 2},
               {"progressive jpeg", progressiveJpeg_, 2},
               {"gif", gif_, 1},
               {"bmp", bmp_, 0}};
  // Image libraries such as libpng print to stderr by default. Capturing it shows that damaged
  // files are turned down through the result alone.
  testing::internal::CaptureStderr();
  for (const auto& c : cases) {
    ASSERT_TRUE(DecodePicture(c.file).ok()) << c.name;
    // The tail is added on the left rather than subtracted on the right, which avoids unsigned
    // wrapping. The longest cut tried lacks just the last byte before the tail.
    for (std::size_t length = 0; length + c.tail < c.file.size(); ++length) {
      EXPECT_FALSE(DecodePicture(c.file.substr(0, length)).ok()) << c.name << " cut at " << length;
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(PicturesHostileTest, LyingHeadersAndWrongMagicGiveNoPicture) {
  // The search starts after 13 bytes of signature and screen header and 6 bytes of map (two
  // colours of 3 bytes), so a map byte equal to a comma can't be taken for the separator. From it,
  // the frame's left is at +1, its width at +5 and its height at +7.
  const std::size_t gifFrame = gif_.find(',', 13 + 6);  // the image separator after the map
  struct {
    const char* name;
    // 8000 x 8000 pixels take 256,000,000 bytes, just under 256 MiB (268,435,456), so those cases
    // pass the side and memory limits and must fail because the file is so small. The smallest
    // integer is tried as a BMP height because a negative height has to be negated, and this one
    // has no positive 32-bit counterpart.
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"png signature alone", "\x89PNG\r\n\x1A\n"},
      {"jpeg start alone", "\xFF\xD8\xFF"},
      {"gif signature alone", "GIF89a"},
      {"bmp signature alone", "BM"},
      {"png with a wrong first byte", Replaced(png_, 0, "\x88")},
      {"gif signature on a png", Replaced(png_, 0, "GIF89a")},
      {"png bytes behind a bmp signature", Replaced(png_, 0, "BM")},
      {"png zero width", PngWithSize(png_, 0, 4)},
      {"png side over the limit", PngWithSize(png_, 16385, 1)},
      {"png 8000 x 8000 in a few bytes", PngWithSize(png_, 8000, 8000)},
      {"png largest sizes", PngWithSize(png_, 0x7FFFFFFF, 0x7FFFFFFF)},
      {"png header checksum wrong", Patched(png_, 29, 0, 1)},
      {"jpeg 60000 x 60000", JpegWithSize(jpeg_, 60000, 60000)},
      {"jpeg 8000 x 8000 in a few bytes", JpegWithSize(jpeg_, 8000, 8000)},
      {"progressive jpeg 8000 x 8000", JpegWithSize(progressiveJpeg_, 8000, 8000)},
      {"jpeg zero height", JpegWithSize(jpeg_, 8, 0)},
      {"gif screen 65535 x 65535", Patched(Patched(gif_, 6, 0xFFFF, 2), 8, 0xFFFF, 2)},
      {"gif frame 65535 x 65535",
       Patched(Patched(gif_, gifFrame + 5, 0xFFFF, 2), gifFrame + 7, 0xFFFF, 2)},
      {"gif frame far off the screen", Patched(gif_, gifFrame + 1, 0xFFF0, 2)},
      {"bmp 20000 x 20000", Patched(Patched(bmp_, 18, 20000, 4), 22, 20000, 4)},
      {"bmp 8000 x 8000", Patched(Patched(bmp_, 18, 8000, 4), 22, 8000, 4)},
      {"bmp height of the smallest integer", Patched(bmp_, 22, 0x80000000u, 4)},
      {"bmp negative width", Patched(bmp_, 18, 0xFFFFFFFFu, 4)},
      {"bmp zero height", Patched(bmp_, 22, 0, 4)},
      {"bmp pixels beyond the end", Patched(bmp_, 10, 0xFFFFFFF0u, 4)},
      {"bmp header size of 4 GiB", Patched(bmp_, 14, 0xFFFFFFFFu, 4)},
      {"bmp header size 39", Patched(bmp_, 14, 39, 4)},
      {"bmp 7 bits a pixel", Patched(bmp_, 28, 7, 2)},
      {"bmp run-length compressed", Patched(bmp_, 30, 1, 4)},
      {"bmp bit fields on 24 bits", Patched(bmp_, 30, 3, 4)},
  };
  testing::internal::CaptureStderr();
  for (const auto& c : cases) {
    EXPECT_FALSE(DecodePicture(c.file).ok()) << c.name;
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A progressive JPEG with its last scan repeated `copies` more times before the end marker.
std::string JpegWithRepeatedScan(const std::string& jpeg, int copies) {
  // Scan data never contains a bare FF DA, because an FF data byte is followed by a stuffed 00.
  // The last match is therefore the header of the last scan, and that scan runs up to the 2-byte
  // end marker.
  const std::size_t lastScan = jpeg.rfind("\xFF\xDA");
  const std::size_t end = jpeg.size() - 2;
  std::string out = jpeg.substr(0, end);
  // With zero copies the loop adds nothing and the result equals the input, which the scan test
  // uses to check this helper.
  for (int i = 0; i < copies; ++i) out += jpeg.substr(lastScan, end - lastScan);
  return out + "\xFF\xD9";
}

TEST_F(PicturesHostileTest, AChunkLengthBeyondTheFileAllocatesNothingOfThatSize) {
  // A tEXt chunk after the header declares 2 GiB; the file holds a few bytes of it.
  const std::size_t afterHeader = 8 + 8 + 13 + 4;
  const std::string file = png_.substr(0, afterHeader) + std::string("\x7F\xFF\xFF\xFF", 4) +
                           "tEXtComment" + std::string(1, '\0') + "text" + png_.substr(afterHeader);
  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  // The outcome does not matter here, only what the attempt costs in memory.
  static_cast<void>(DecodePicture(file));
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  // On Linux ru_maxrss counts kilobytes, so the bound is 64 MiB. It is the highest use of the
  // whole process so far and never falls, so the difference shows only growth past the earlier
  // peak.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "peak grew by kilobytes";
}

TEST_F(PicturesHostileTest, JpegWithAnExcessOfScansGivesNoPicture) {
  // Scans are counted from the start: the file holds `scans` + `copies` in all.
  const std::string single = JpegWithRepeatedScan(progressiveJpeg_, 0);
  ASSERT_EQ(single, progressiveJpeg_);
  int scans = 0;
  // The step past each match keeps the next search from finding the same marker again.
  for (std::size_t at = 0; (at = single.find("\xFF\xDA", at)) != std::string::npos; ++at) ++scans;
  // Makes the count of extra scans below positive. If the limit were 100 and the file held 10
  // scans, 90 more would decode and 91 would not.
  ASSERT_LT(scans, kMaxJpegScans);
  struct {
    int copies;
    bool decoded;
  } cases[] = {
      {1, true}, {kMaxJpegScans - scans, true}, {kMaxJpegScans - scans + 1, false}, {5000, false}};
  testing::internal::CaptureStderr();
  for (const auto& c : cases) {
    EXPECT_EQ(DecodePicture(JpegWithRepeatedScan(progressiveJpeg_, c.copies)).ok(), c.decoded)
        << c.copies << " more scans";
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(PicturesSizeBoundTest, LimitsSidesDecodedBytesAndExpansion) {
  struct {
    // Signed 64-bit sides let the table pass zero and negative values just as a header might give
    // them.
    std::int64_t width, height;
    std::size_t fileBytes;
    // The file's size times this factor bounds the pixel count. 4096 x 4096 is 16,777,216 pixels,
    // exactly 2048 * 8192, so one byte less is refused. The 1 x 1 case passes with no bytes at
    // all, so tiny pictures are not held to the bare product.
    std::uint64_t pixelsPerByte;
    bool allowed;
  } cases[] = {
      {1, 1, 0, 8, true},
      {0, 1, 1000, 8, false},
      {1, -1, 1000, 8, false},
      {16384, 1, 1 << 20, 8, true},
      {16385, 1, 1 << 20, 8, false},
      {1, 16385, 1 << 20, 8, false},
      {8192, 8192, 1 << 30, 8, true},  // exactly 256 MiB decoded
      {8192, 8193, 1 << 30, 8, false},
      {4096, 4096, 2048, 8192, true},
      {4096, 4096, 2047, 8192, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PictureSizeAllowed(c.width, c.height, c.fileBytes, c.pixelsPerByte), c.allowed)
        << c.width << " x " << c.height << " in " << c.fileBytes << " bytes";
  }
}

}  // namespace
}  // namespace wendalore
