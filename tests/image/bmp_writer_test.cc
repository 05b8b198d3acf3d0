/*
 * Checks WriteBmp by its exact bytes, by a round trip through DecodePicture, by what stays on disk
 * when a write fails, and by the longest path it accepts. The tests share one small surface with
 * two marked corners. WriteBmp is handed the file system it writes through, so a failing fake can
 * take the place of the real one.
 */
#include "image/bmp_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/pictures/pictures.h"
#include "platform/text.h"
#include "support/fake_files.h"
#include "support/scratch_folder.h"

namespace wendalore {
namespace {

using testing::FakeFileSystem;
using testing::ScratchFolder;

// A 2 x 3 surface: key background, drawn pixels on the top and bottom rows.
std::unique_ptr<Surface> MakeTwoByThree() {
  auto surface = Surface::Create(2, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 2; ++x) surface->At(x, y) = 0x00FF00FF;
  }
  // The colour bytes all differ, so a swapped channel shows: 0x00112233 must be stored as 33 22 11
  // 00. The background reads the same with red and blue exchanged.
  surface->At(0, 0) = 0x00112233;  // top left
  surface->At(1, 2) = 0x00A0B0C0;  // bottom right
  return surface;
}

class ImageBmpWriterTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so an out.bmp from one is not seen by another.
  ScratchFolder folder_;
  const std::unique_ptr<FileSystem> files_ = CreatePosixFileSystem();
};

TEST_F(ImageBmpWriterTest, LaysTheFileOutByteForByte) {
  auto surface = MakeTwoByThree();
  WriteBmp(*surface, folder_.WidePath("out.bmp"), *files_);
  const std::string file = ScratchFolder::Read(folder_ / "out.bmp");
  // The size is 14 + 40 bytes of headers and 2 * 3 * 4 = 24 of pixels, 78 or 0x4E in all. Rows of
  // 32-bit pixels need no padding.
  const unsigned char expected[78] = {
      'B',  'M',  0x4E, 0,    0,    0,    0,    0,    0,    0,  // "BM", 78 bytes, reserved
      0x36, 0,    0,    0,                                      // pixels at 54
      0x28, 0,    0,    0,    0x02, 0,    0,    0,    0x03, 0,  // 40, width 2,
      0,    0,    0x01, 0,    0x20, 0,                          // height 3, 1 plane, 32 bits
      0,    0,    0,    0,    0x18, 0,    0,    0,              // no compression, 24 bytes
      0xC4, 0x0E, 0,    0,    0xC4, 0x0E, 0,    0,              // 3780 pixels a metre
      0,    0,    0,    0,    0,    0,    0,    0,              // no colour counts
      0xFF, 0x00, 0xFF, 0x00, 0xC0, 0xB0, 0xA0, 0x00,           // bottom row first
      0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00,           //
      0x33, 0x22, 0x11, 0x00, 0xFF, 0x00, 0xFF, 0x00,           // top row last
  };
  // A wrong size must end the test here, or the loop could index past the end of the string.
  ASSERT_EQ(file.size(), 78u);
  for (std::size_t i = 0; i < sizeof expected; ++i) {
    EXPECT_EQ(static_cast<unsigned char>(file[i]), expected[i]) << "byte " << i;
  }
}

TEST_F(ImageBmpWriterTest, WrittenFileReadsBackAsTheSurface) {
  auto surface = MakeTwoByThree();
  WriteBmp(*surface, folder_.WidePath("out.bmp"), *files_);
  const auto decoded = DecodePicture(ScratchFolder::Read(folder_ / "out.bmp"));
  ASSERT_TRUE(decoded.ok()) << decoded.reason();
  const auto& picture = decoded.value();
  ASSERT_EQ(picture->Width(), 2);
  ASSERT_EQ(picture->Height(), 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 2; ++x) {
      // The file holds 0 in each fourth byte, yet the decoded picture is opaque: 0x00112233 comes
      // back as 0xFF112233.
      EXPECT_EQ(picture->Pixels()[y * 2 + x], surface->At(x, y) | 0xFF000000u)
          << "x " << x << " y " << y;
    }
  }
}

TEST_F(ImageBmpWriterTest, ReplacesAnEarlierFileOrLeavesItWhole) {
  FakeFileSystem failing;
  failing.failAtomicWrites = true;
  struct {
    const char* name;
    FileSystem* files;
    bool replaced;
  } cases[] = {{"write succeeds", files_.get(), true}, {"write fails", &failing, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case; its 15 characters are the size expected after a failed write.
    folder_.Write("out.bmp", "earlier picture");
    WriteBmp(*MakeTwoByThree(), folder_.WidePath("out.bmp"), *c.files);
    // Only the target may remain, with no temporary file beside it.
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"out.bmp"});
    EXPECT_EQ(ScratchFolder::Read(folder_ / "out.bmp").size(), c.replaced ? 78u : 15u);
  }
}

TEST_F(ImageBmpWriterTest, PathsOfMoreThan259UnitsWriteNothing) {
  const std::string stem = folder_ / "";
  for (std::size_t length : {259u, 260u}) {
    SCOPED_TRACE(length);
    // Pads the file name to the exact total: a stem of 40 bytes gets 219 letters for 259. The stem
    // must be shorter than that, or the unsigned subtraction wraps.
    const std::string path = stem + std::string(length - stem.size(), 'b');
    WriteBmp(*MakeTwoByThree(), Utf8ToUtf16(path), *files_);
    EXPECT_EQ(std::filesystem::exists(path), length <= 259);
  }
}

}  // namespace
}  // namespace wendalore
