#include "image/bmp_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/pictures.h"
#include "support/imaging_scratch.h"

namespace wendalore {
namespace {

// A 2 x 3 surface: key background, drawn pixels on the top and bottom rows.
std::unique_ptr<Surface> MakeTwoByThree() {
  auto surface = Surface::Create(2, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 2; ++x) surface->At(x, y) = 0x00FF00FF;
  }
  surface->At(0, 0) = 0x00112233;  // top left
  surface->At(1, 2) = 0x00A0B0C0;  // bottom right
  return surface;
}

class ImageBmpWriterTest : public ::testing::Test {
 protected:
  ImagingScratchFolder folder_;
};

TEST_F(ImageBmpWriterTest, LaysTheFileOutByteForByte) {
  auto surface = MakeTwoByThree();
  WriteBmp(*surface, folder_.Path16("out.bmp"));
  const std::string file = ReadBytes(folder_.Path("out.bmp"));
  const std::string expected = std::string(
      "BM" "\x4E\0\0\0" "\0\0" "\0\0" "\x36\0\0\0"                  // file header, 78 bytes long
      "\x28\0\0\0" "\x02\0\0\0" "\x03\0\0\0" "\x01\0" "\x20\0"        // size, width, height, planes, bits
      "\0\0\0\0" "\x18\0\0\0" "\xC4\x0E\0\0" "\xC4\x0E\0\0"            // no compression, 24 bytes, 3780 ppm
      "\0\0\0\0" "\0\0\0\0"                                            // colours used, important
      "\xFF\x00\xFF\x00" "\xC0\xB0\xA0\x00"                            // bottom row first
      "\xFF\x00\xFF\x00" "\xFF\x00\xFF\x00"
      "\x33\x22\x11\x00" "\xFF\x00\xFF\x00",                           // top row last
      78);
  ASSERT_EQ(file.size(), 78u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(static_cast<unsigned char>(file[i]), static_cast<unsigned char>(expected[i]))
        << "byte " << i;
  }
}

TEST_F(ImageBmpWriterTest, WrittenFileReadsBackAsTheSurface) {
  auto surface = MakeTwoByThree();
  WriteBmp(*surface, folder_.Path16("out.bmp"));
  const auto picture = DecodePicture(ReadBytes(folder_.Path("out.bmp")));
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->Width(), 2);
  ASSERT_EQ(picture->Height(), 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 2; ++x) {
      EXPECT_EQ(picture->Pixels()[y * 2 + x], surface->At(x, y) | 0xFF000000u)
          << "x " << x << " y " << y;
    }
  }
}

TEST_F(ImageBmpWriterTest, ReplacesAnEarlierFileOrLeavesItWhole) {
  FailingWriteFileSystem failing;
  struct {
    const char* name;
    FileSystem* files;
    bool replaced;
  } cases[] = {{"write succeeds", &RealFileSystem(), true},
               {"write fails", &failing, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(folder_.Path("out.bmp"), "earlier picture");
    WriteBmp(*MakeTwoByThree(), folder_.Path16("out.bmp"), *c.files);
    EXPECT_EQ(folder_.Entries(), std::set<std::string>{"out.bmp"});
    EXPECT_EQ(ReadBytes(folder_.Path("out.bmp")).size(), c.replaced ? 78u : 15u);
  }
}

TEST_F(ImageBmpWriterTest, PathsOfMoreThan259UnitsWriteNothing) {
  const std::string stem = folder_.Path("");
  for (std::size_t length : {259u, 260u}) {
    SCOPED_TRACE(length);
    const std::string path = stem + std::string(length - stem.size(), 'b');
    WriteBmp(*MakeTwoByThree(), Utf8ToUtf16(path));
    EXPECT_EQ(std::filesystem::exists(path), length <= 259);
  }
}

}  // namespace
}  // namespace wendalore
