#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "support/temp_folder.h"

namespace wendalore {
namespace {

using testing::TempFolder;

TEST(PosixFilesTest, ReadsOnlyRegularFiles) {
  TempFolder folder;
  const std::string file = folder.Write("a.txt", "abc");
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  FileSystem& files = RealFileSystem();

  auto opened = files.Open(file, FileOpenMode::kReadExisting);
  ASSERT_TRUE(opened);
  char buffer[8];
  EXPECT_EQ(opened->Read(buffer, sizeof buffer), 3);
  EXPECT_EQ(opened->Read(buffer, sizeof buffer), 0);

  EXPECT_FALSE(files.Open(fifo, FileOpenMode::kReadExisting)) << "a FIFO would block the run";
  EXPECT_FALSE(files.Open(folder.path().string(), FileOpenMode::kReadExisting));
  EXPECT_FALSE(files.Open(folder / "missing", FileOpenMode::kReadExisting));
  EXPECT_FALSE(files.Open("", FileOpenMode::kReadExisting));
}

TEST(PosixFilesTest, WriteAtomicallyReplacesWholeOrNotAtAll) {
  TempFolder folder;
  const std::string target = folder.Write("out.png", "old");
  FileSystem& files = RealFileSystem();
  EXPECT_TRUE(files.WriteAtomically(target, "new contents"));
  EXPECT_EQ(TempFolder::Read(target), "new contents");

  EXPECT_FALSE(files.WriteAtomically(folder / "missing/out.png", "x"));
  // A folder in the way cannot be replaced; nothing is left behind beside it.
  std::filesystem::create_directory(folder / "dir");
  EXPECT_FALSE(files.WriteAtomically(folder / "dir", "x"));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path()))
    ++entries;
  EXPECT_EQ(entries, 2);
}

}  // namespace
}  // namespace wendalore
