/*
 * Puts small hand-made surfaces through WritePng into a scratch folder and decodes the files with
 * libpng, so that pixels, alpha and what is left on disk are judged from outside. MakeSurface
 * builds the input and ReadPng the decoded result, both top row first, so the same x and y name
 * the same pixel on either side. Other encoder registries are passed in to steer the choice of
 * encoder or to make the file write fail. WritePng changes the surface it is given, so each
 * surface here serves one write. The last test drives an encoder by hand instead.
 */
#include "image/png_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/text.h"
#include "support/encoder_registry_fakes.h"
#include "support/fake_files.h"
#include "support/scratch_folder.h"

namespace wendalore {
namespace {

using testing::FakeFileSystem;
using testing::ScratchFolder;

struct RgbaImage {
  bool ok = false;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  // The format as stored in the file, before libpng converts the pixels to RGBA.
  png_uint_32 fileFormat = 0;
  std::vector<std::uint8_t> rgba;  // top row first
};

// Decodes with libpng's simplified API in two steps: the header first, then the pixels. Bytes that
// are no PNG, such as "earlier picture", come back with ok still false.
RgbaImage ReadPng(const std::string& bytes) {
  RgbaImage result;
  png_image image{};
  // libpng refuses the image struct unless the version is set before the first call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return result;
  // Must be saved before the next line overwrites it with the format asked for.
  result.fileFormat = image.format;
  image.format = PNG_FORMAT_RGBA;
  result.width = image.width;
  result.height = image.height;
  // The size follows from the format set above: a 2 by 2 picture needs 2 * 2 * 4 = 16 bytes.
  result.rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, top row first. No background is passed because
  // the alpha channel is kept.
  result.ok = png_image_finish_read(&image, nullptr, result.rgba.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return result;
}

// A surface whose rows are given top row first.
std::unique_ptr<Surface> MakeSurface(const std::vector<std::vector<std::uint32_t>>& rows) {
  // The first row sets the width, so there must be at least one row and no later row may be
  // longer.
  auto surface = Surface::Create(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      surface->At(static_cast<int>(x), static_cast<int>(y)) = rows[y][x];
    }
  }
  return surface;
}

class ImagePngWriterTest : public ::testing::Test {
 protected:
  ScratchFolder folder_;
  // Declared before registry_, which is built from it and must be destroyed first.
  const std::unique_ptr<FileSystem> files_ = CreatePosixFileSystem();
  std::unique_ptr<ImageEncoderRegistry> registry_ = CreateEncoderRegistry(*files_);
};

// The key is compared over all 32 bits: 0x01FF00FF differs from 0x00FF00FF only in its top byte
// and so comes out as opaque magenta, as a drawn pixel would.
TEST_F(ImagePngWriterTest, KeyPixelsBecomeTransparentWhiteAndOthersOpaqueTopRowFirst) {
  struct {
    const char* name;
    std::vector<std::vector<std::uint32_t>> rows;
  } cases[] = {
      {"one key pixel", {{0x00FF00FF}}},
      {"one drawn pixel", {{0x00123456}}},
      {"only key", {{0x00FF00FF, 0x00FF00FF}, {0x00FF00FF, 0x00FF00FF}}},
      {"mixed, rows differ",
       {{0x00FF00FF, 0x00FF00FE, 0x00000000},
        {0x00FFFFFF, 0x00FF00FF, 0x000000FF},
        {0x00FE00FF, 0x01FF00FF, 0x00808080}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto surface = MakeSurface(c.rows);
    const std::string path = folder_ / "out.png";
    WritePng(*surface, Utf8ToUtf16(path), *registry_);

    const RgbaImage image = ReadPng(ScratchFolder::Read(path));
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.fileFormat, png_uint_32{PNG_FORMAT_RGBA});  // 8-bit RGBA in the file
    // The sizes are asserted, not just expected, because the loops below index the decoded pixels
    // by them.
    ASSERT_EQ(image.width, c.rows[0].size());
    ASSERT_EQ(image.height, c.rows.size());
    for (std::size_t y = 0; y < c.rows.size(); ++y) {
      for (std::size_t x = 0; x < c.rows[y].size(); ++x) {
        const std::uint32_t drawn = c.rows[y][x];
        const bool key = drawn == 0x00FF00FF;
        // Four bytes a pixel: x 1, y 1 in a picture 3 wide starts at (1 * 3 + 1) * 4 = 16.
        const std::uint8_t* px = &image.rgba[(y * image.width + x) * 4];
        const std::vector<int> got = {px[0], px[1], px[2], px[3]};
        // For example 0x00123456 must decode to 18, 52, 86, 255, while the key must decode to 255,
        // 255, 255, 0.
        const std::vector<int> want =
            key ? std::vector<int>{255, 255, 255, 0}
                : std::vector<int>{int(drawn >> 16 & 255), int(drawn >> 8 & 255), int(drawn & 255),
                                   255};
        EXPECT_EQ(got, want) << "x " << x << " y " << y;
        // The conversion was made in the surface itself.
        EXPECT_EQ(surface->At(int(x), int(y)), key ? 0x00FFFFFFu : drawn | 0xFF000000u);
      }
    }
  }
}

// With real alpha only a zero top byte makes a pixel blank. 0xFFFF00FF stays opaque magenta, and
// 0x01FEDCBA keeps its full colour at alpha 1, so colours are not scaled by alpha.
TEST_F(ImagePngWriterTest, ASurfaceOfRealAlphaKeepsItsAlphaAndTheKeyPlaysNoPart) {
  const std::vector<std::vector<std::uint32_t>> rows = {
      {0x00000000, 0xFF123456, 0x80123456, 0x01FEDCBA},
      {0xFFFF00FF, 0x00FF00FF, 0x40FF00FF, 0x00123456},
  };
  // Pixels nobody covered are transparent white, whatever colour they held.
  const std::vector<std::vector<int>> expected = {
      {255, 255, 255, 0}, {0x12, 0x34, 0x56, 255}, {0x12, 0x34, 0x56, 128}, {0xFE, 0xDC, 0xBA, 1},
      {255, 0, 255, 255}, {255, 255, 255, 0},      {255, 0, 255, 64},       {255, 255, 255, 0},
  };
  auto surface = MakeSurface(rows);
  // Has to come before the write: without it the surface is converted by the key colour, as in the
  // test above.
  surface->UseRealAlpha();
  const std::string path = folder_ / "alpha.png";
  ASSERT_TRUE(WritePng(*surface, Utf8ToUtf16(path), *registry_).ok());
  const RgbaImage image = ReadPng(ScratchFolder::Read(path));
  ASSERT_TRUE(image.ok);
  ASSERT_EQ(image.width, 4u);
  ASSERT_EQ(image.height, 2u);
  // The expected pixels lie in one run, four to a row, so index 4 is the first pixel of the second
  // row.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::uint8_t* px = &image.rgba[i * 4];
    EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}), expected[i]) << "pixel " << i;
  }
}

// The list holds a JPEG entry, the real PNG id and a second PNG entry. That only the real id is
// requested shows that the first is passed over and the last not tried.
TEST_F(ImagePngWriterTest, TakesTheFirstEncoderWhoseMimeTypeIsExactlyPng) {
  const std::uint32_t png = registry_->GetInstalledEncoders().at(0).codecId;
  ListedEncoderRegistry listed(
      {{u"image/jpeg", png + 100}, {u"image/png", png}, {u"image/png", png + 7}}, *registry_);
  auto surface = MakeSurface({{0x00FF00FF}});
  WritePng(*surface, folder_.WidePath("out.png"), listed);
  EXPECT_EQ(listed.RequestedIds(), std::vector<std::uint32_t>{png});
  EXPECT_TRUE(ReadPng(ScratchFolder::Read(folder_ / "out.png")).ok);
}

// The registry is never asked for an encoder, so nothing is created that would need cleaning up.
TEST_F(ImagePngWriterTest, RegistryWithoutPngEncoderWritesNoFile) {
  auto withoutPng = CreateRegistryWithoutPng(*registry_);
  auto surface = MakeSurface({{0x00FF00FF, 0x00000000}});
  WritePng(*surface, folder_.WidePath("out.png"), *withoutPng);
  EXPECT_TRUE(withoutPng->RequestedIds().empty());
  EXPECT_TRUE(folder_.Entries().empty());
}

TEST_F(ImagePngWriterTest, ReplacesAnEarlierFileAndLeavesItWholeWhenTheWriteFails) {
  FakeFileSystem failingFiles;
  failingFiles.failAtomicWrites = true;
  auto failing = CreateEncoderRegistry(failingFiles);
  struct {
    const char* name;
    ImageEncoderRegistry* registry;
    bool replaced;
  } cases[] = {{"write succeeds", registry_.get(), true}, {"write fails", failing.get(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the earlier file back for each case, so the failing write does not meet the picture of
    // the one before it.
    const std::string path = folder_.Write("out.png", "earlier picture");
    auto surface = MakeSurface({{0x00112233, 0x00FF00FF}});
    WritePng(*surface, Utf8ToUtf16(path), *c.registry);
    // The exact list also shows that no temporary file stays beside the picture, whether the write
    // succeeded or failed.
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"out.png"});
    EXPECT_EQ(ReadPng(ScratchFolder::Read(path)).ok, c.replaced);
    if (!c.replaced) {
      EXPECT_EQ(ScratchFolder::Read(path), "earlier picture");
    }
  }
  // Only the second case uses these files. One attempt is counted although it failed, so the write
  // is not tried again.
  EXPECT_EQ(failingFiles.atomicWrites, 1);
  EXPECT_EQ(failingFiles.unsyncedWrites, 1) << "pictures are drawn anew on every run";
}

TEST_F(ImagePngWriterTest, ReplacesTheEarlierFileEvenWhenItHoldsThePicture) {
  // A fresh surface for each write, since WritePng converts in place: the key becomes 0x00FFFFFF,
  // which a second write would turn into opaque white.
  const auto picture = [] { return MakeSurface({{0x00112233, 0x00FF00FF}}); };
  WritePng(*picture(), folder_.WidePath("first.png"), *registry_);
  const std::string bytes = ScratchFolder::Read(folder_ / "first.png");
  ASSERT_TRUE(ReadPng(bytes).ok);
  const struct {
    const char* name;
    std::string earlier;
  } cases[] = {{"the same picture", bytes},
               {"the picture and a byte more", bytes + "x"},
               {"the first half of the picture", bytes.substr(0, bytes.size() / 2)},
               {"another file", "earlier picture"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder_.Write("out.png", c.earlier);
    // An earlier run's file, from 2001.
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    // The second entry of the array is the modification time, which is compared below.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    FakeFileSystem files;
    auto registry = CreateEncoderRegistry(files);
    WritePng(*picture(), Utf8ToUtf16(path), *registry);
    EXPECT_EQ(files.atomicWrites, 1);
    EXPECT_EQ(ScratchFolder::Read(path), bytes);
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // Whole seconds are enough here, as the earlier time was set years back.
    EXPECT_GT(after.st_mtime, before.st_mtime) << "the file tells when the run wrote it";
    // Rewriting the old file in place would keep its inode number.
    EXPECT_NE(after.st_ino, before.st_ino) << "a whole new file, renamed over the old one";
  }
}

// Three ways to fail: the target is a directory, its folder does not exist, or a plain file stands
// where a folder is needed.
TEST_F(ImagePngWriterTest, UnwritablePathsLeaveNothingBehind) {
  std::filesystem::create_directory(folder_ / "taken");
  // With a file inside, the directory cannot be replaced by a rename, and its content can be
  // checked afterwards.
  folder_.Write("taken/inside", "x");
  const std::vector<std::string> before = folder_.Entries();
  for (const char* name : {"taken", "missing/out.png", "taken/inside/out.png"}) {
    SCOPED_TRACE(name);
    auto surface = MakeSurface({{0x00FF00FF}});
    WritePng(*surface, folder_.WidePath(name), *registry_);
    EXPECT_EQ(folder_.Entries(), before);
    EXPECT_EQ(ScratchFolder::Read(folder_ / "taken/inside"), "x");
  }
}

TEST_F(ImagePngWriterTest, PathsOfMoreThan259UnitsWriteNothing) {
  const std::string stem = folder_ / "";
  for (std::size_t length : {259u, 260u}) {
    SCOPED_TRACE(length);
    // Pads the path to exactly the wanted length. The scratch folder's own path must be shorter
    // than that, or the unsigned subtraction wraps, and must be ASCII for bytes to equal UTF-16
    // units.
    const std::string path = stem + std::string(length - stem.size(), 'a');
    auto surface = MakeSurface({{0x00FF00FF}});
    WritePng(*surface, Utf8ToUtf16(path), *registry_);
    EXPECT_EQ(std::filesystem::exists(path), length <= 259);
  }
}

TEST_F(ImagePngWriterTest, EncoderWritesNothingUntilTheImageIsComplete) {
  const std::uint32_t png = registry_->GetInstalledEncoders().at(0).codecId;
  auto surface = MakeSurface({{0xFF000000}});
  BitmapData data{1, 1, -4, PixelFormat32bppARGB, surface->Bits()};
  {
    // The encoder is destroyed at the end of this block without being told that the image is
    // complete, which must leave no file.
    auto encoder = registry_->CreateImageEncoderToFile(png, folder_.WidePath("out.png"));
    ASSERT_TRUE(encoder);
    // The refusal does not spoil the encoder: the same object then accepts the description and the
    // same pixels.
    EXPECT_EQ(encoder->PushPixelData(data).reason(), "the pixels do not match the picture")
        << "before the description";
    ASSERT_TRUE(encoder->BeginImage({PixelFormat32bppARGB, 1, 1, SinkFlagsHasAlpha}).ok());
    ASSERT_TRUE(encoder->PushPixelData(data).ok());
  }
  EXPECT_TRUE(folder_.Entries().empty());
  // An id that is not installed gives a null encoder rather than a failure at a later call.
  EXPECT_FALSE(registry_->CreateImageEncoderToFile(png + 1, folder_.WidePath("out.png")));
}

}  // namespace
}  // namespace wendalore
