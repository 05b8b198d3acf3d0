/*
 * Checks how PictureLoader turns a path into a picture: it reads the file through a FileSystem,
 * recognises the format from the bytes and remembers the outcome. The tests write small files to a
 * scratch folder, load them and compare sizes, reasons or the shared pointers themselves, where an
 * equal pointer means the kept picture was handed out again. A loader of its own with a small cap
 * shows what happens when a picture can't be kept, and a file system in memory shows that reading
 * goes through the one supplied.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/pictures/pictures.h"
#include "platform/text.h"
#include "support/imaging_pictures.h"
#include "support/memory_files.h"
#include "support/scratch_folder.h"

namespace wendalore {
namespace {

// The picture a load gives; null when it gives none.
std::shared_ptr<const Picture> Got(PictureLoader& loader, const std::u16string& path) {
  // Drops the reason and the note about keeping; tests that need those call Load themselves. The
  // returned pointer shares ownership, so a picture stays valid after the loader that made it is
  // gone.
  auto loaded = loader.Load(path);
  return loaded.ok() ? loaded.value().picture : nullptr;
}

using testing::ScratchFolder;

// Each sample has a size of its own (3 x 1, 2 x 1, 5 x 4 and 1 x 2), so the size of a loaded
// picture tells which file it came from.
class PicturesLoaderTest : public ::testing::Test {
 protected:
  ScratchFolder folder_;
  const std::unique_ptr<FileSystem> files_ = CreatePosixFileSystem();
  // Built from *files_, so it must be declared after it: members are initialised in order of
  // declaration and destroyed in reverse, which keeps the file system alive as long as the loader.
  std::unique_ptr<PictureLoader> loader_ = CreatePictureLoader(*files_);
  const std::string png_ = MakePng({.width = 3, .height = 1, .rows = {"abcdefghi"}});
  const std::string gif_ =
      MakeGif(2, 1, {{1, 2, 3}, {4, 5, 6}}, {{0, 0, 2, 1, false, -1, {}, {1, 0}}});
  const std::string jpeg_ = MakeJpeg(5, 4, 1, false, std::string(20, '\x80'));
  const std::string bmp_ = MakeBmp({40, 1, 2, 24, 0, {}, {}, 0, {"abc", "def"}});
};

TEST_F(PicturesLoaderTest, TellsFormatsApartByContentNotName) {
  struct {
    // Three of the names carry the extension of another format, one has none, and one is outside
    // ASCII, which also exercises the conversion to a UTF-16 path.
    const char* name;
    const std::string& bytes;
    int width;
    int height;
  } cases[] = {{"png.bmp", png_, 3, 1},
               {"gif.jpg", gif_, 2, 1},
               {"jpeg.png", jpeg_, 5, 4},
               {"bmp", bmp_, 1, 2},
               {"\u30D4\u30AF\u30C1\u30E3.gif", gif_, 2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.Write(c.name, c.bytes);
    const auto picture = Got(*loader_, folder_.WidePath(c.name));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), c.width);
    EXPECT_EQ(picture->Height(), c.height);
  }
}

TEST_F(PicturesLoaderTest, KeepsPicturesAndFailuresForItsLifetime) {
  const std::string path = folder_.Write("icon.png", png_);
  const auto first = Got(*loader_, Utf8ToUtf16(path));
  ASSERT_TRUE(first);
  // The same path now holds a GIF 2 pixels wide. Getting the first pointer back, still 3 wide,
  // shows that changed content is not picked up.
  folder_.Write("icon.png", gif_);
  EXPECT_EQ(Got(*loader_, Utf8ToUtf16(path)), first);
  EXPECT_EQ(first->Width(), 3);

  const std::string broken = folder_.Write("broken.png", "not a picture");
  EXPECT_FALSE(Got(*loader_, Utf8ToUtf16(broken)));
  // The file is valid from here on, so the reason checked next can only be the remembered one. The
  // fresh loader after it succeeds on the same path, which shows that the failure is kept per
  // loader and not elsewhere.
  folder_.Write("broken.png", png_);
  EXPECT_EQ(loader_->Load(Utf8ToUtf16(broken)).reason(), "it is not a PNG, JPEG, GIF or BMP file")
      << "the failure is kept, with its reason";
  EXPECT_TRUE(Got(*CreatePictureLoader(*files_), Utf8ToUtf16(broken)));

  // A file missing at first has no identity to keep; once there, it loads.
  const std::string later = folder_ / "later.png";
  EXPECT_FALSE(Got(*loader_, Utf8ToUtf16(later)));
  folder_.Write("later.png", png_);
  EXPECT_TRUE(Got(*loader_, Utf8ToUtf16(later)));
}

TEST_F(PicturesLoaderTest, DecodesAFileOnceWhateverItsSpelling) {
  const std::string path = folder_.Write("images/b.png", png_);
  // The link covers a name that no tidying of the path text could match to the first one; the
  // loader has to recognise the file itself.
  std::filesystem::create_symlink(path, folder_ / "link.png");
  const auto first = Got(*loader_, Utf8ToUtf16(path));
  ASSERT_TRUE(first);
  for (const std::string& spelling : {folder_ / "images/./b.png", folder_ / "images//b.png",
                                      folder_ / "images/../images/b.png", folder_ / "link.png"}) {
    EXPECT_EQ(Got(*loader_, Utf8ToUtf16(spelling)), first) << spelling;
  }
}

TEST_F(PicturesLoaderTest, KeepsNoMoreThanItsCapAndStillHandsPicturesOut) {
  // The 3x1 PNG takes 12 bytes decoded, the 2x1 GIF 8: the cap keeps the first alone.
  const std::unique_ptr<PictureLoader> loader = CreatePictureLoader(*files_, 16);
  const std::u16string png = Utf8ToUtf16(folder_.Write("kept.png", png_));
  const std::u16string gif = Utf8ToUtf16(folder_.Write("passing.gif", gif_));
  // The PNG has to be loaded first: it takes 3 * 1 * 4 = 12 of the 16 bytes, and the GIF's 8 would
  // make 20. In the other order the GIF would take the room.
  const auto kept = Got(*loader, png);
  const auto passing = Got(*loader, gif);
  ASSERT_TRUE(kept);
  ASSERT_TRUE(passing);
  EXPECT_EQ(passing->Width(), 2);
  EXPECT_EQ(Got(*loader, png), kept);
  const auto again = Got(*loader, gif);
  ASSERT_TRUE(again);
  // `passing` still holds the earlier picture, so its address can't be reused and different
  // pointers do mean two decodes.
  EXPECT_NE(again, passing) << "decoded again, not kept";
  EXPECT_EQ(loader->Load(png).value().notKept, "");
  EXPECT_EQ(loader->Load(gif).value().notKept,
            "not kept: the pictures kept would pass 16 bytes, so it is decoded again at each use");
}

TEST_F(PicturesLoaderTest, UnreadablePathsGiveNoPicture) {
  std::filesystem::create_directory(folder_ / "folder.png");
  folder_.Write("empty.png", "");
  folder_.Write("text.png", "not a picture");
  // An empty path, a missing file, a folder, an empty file and plain text: each must end as a null
  // picture rather than an exception or a crash.
  for (const std::u16string& path :
       {std::u16string(), folder_.WidePath("missing.png"), folder_.WidePath("folder.png"),
        folder_.WidePath("empty.png"), folder_.WidePath("text.png")}) {
    EXPECT_FALSE(Got(*loader_, path)) << Utf16ToUtf8(path);
  }
}

// `bytes` with the `size` bytes at `at` replaced by `value`, lowest byte first or last.
std::string Patched(std::string bytes, std::size_t at, std::uint32_t value, int size,
                    bool bigEndian) {
  for (int i = 0; i < size; ++i) {
    // For four bytes the shift runs 24, 16, 8, 0 with the highest byte first and 0, 8, 16, 24
    // otherwise. 20000 (0x4E20) is stored as 00 00 4E 20 or 20 4E 00 00. A position outside the
    // file throws, because at() checks it.
    const int shift = 8 * (bigEndian ? size - 1 - i : i);
    bytes.at(at + i) = static_cast<char>((value >> shift) & 0xFF);
  }
  return bytes;
}

TEST_F(PicturesLoaderTest, SaysWhyAPictureIsNotDrawn) {
  std::filesystem::create_directory(folder_ / "folder.png");
  // Start of the JPEG's frame header; the width lies 7 bytes further on. The assertion after it
  // keeps a failed search from being used as an offset.
  const std::size_t frame = jpeg_.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  const std::string tooLarge =
      "larger than a picture may be (16384 pixels on a side, 256 MiB decoded)";
  struct {
    const char* name;
    std::string bytes;  // none: no file is written
    // The patched PNGs keep their old header checksum, yet the size is the reason wanted, so the
    // size has to be judged first. 16000 x 16000 is within 16384 on both sides but needs
    // 1,024,000,000 bytes decoded, far over 256 MiB. The cut at 30 bytes falls inside the header
    // chunk, which ends at 33.
    std::string why;
  } cases[] = {
      {"missing.png", {}, "No such file or directory"},
      {"folder.png", {}, "it is a folder"},
      {"text.png", "not a picture", "it is not a PNG, JPEG, GIF or BMP file"},
      {"cut.png", png_.substr(0, 30), "it is damaged or cut short"},
      {"wide.png", Patched(png_, 16, 20000, 4, true), "it is 20000x1 pixels, " + tooLarge},
      {"tall.gif", Patched(gif_, 8, 40000, 2, false), "it is 2x40000 pixels, " + tooLarge},
      {"wide.bmp", Patched(bmp_, 18, 17000, 4, false), "it is 17000x2 pixels, " + tooLarge},
      {"wide.jpg", Patched(jpeg_, frame + 7, 30000, 2, true), "it is 30000x4 pixels, " + tooLarge},
      {"huge.png", Patched(Patched(png_, 16, 16000, 4, true), 20, 16000, 4, true),
       "it is 16000x16000 pixels, " + tooLarge},
  };
  for (const auto& c : cases) {
    if (!c.bytes.empty()) folder_.Write(c.name, c.bytes);
    const std::u16string path = folder_.WidePath(c.name);
    EXPECT_EQ(loader_->Load(path).reason(), c.why) << c.name;
    // The second answer may come from what the loader kept, and must read the same as the first.
    EXPECT_EQ(loader_->Load(path).reason(), c.why) << c.name << ", asked again";
  }
}

TEST_F(PicturesLoaderTest, ReadsThroughItsFileSystem) {
  testing::MemoryFileSystem files;
  // The path exists only in this map, so a loader that went to the disk would find nothing there.
  files.files["/pictures/icon.gif"] = gif_;
  const std::unique_ptr<PictureLoader> loader = CreatePictureLoader(files);
  const auto picture = Got(*loader, u"/pictures/icon.gif");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 2);
  EXPECT_FALSE(Got(*loader, u"/pictures/missing.gif"));
}

}  // namespace
}  // namespace wendalore
