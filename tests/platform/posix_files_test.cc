/*
 * Runs the POSIX FileSystem against real files, FIFOs, links and folders, and holds it to both its
 * results and the exact wording of its reasons. Each test makes its own ScratchFolder and its own
 * FileSystem, so no test depends on what another left on the disk. The expectations go from
 * opening and whole reads through status and listing to atomic writes, where CheckWritable and
 * WriteAtomically must refuse the same paths for the same reasons.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/scratch_folder.h"

namespace wendalore {
namespace {

using testing::ScratchFolder;

TEST(PosixFilesTest, ReadsOnlyRegularFiles) {
  ScratchFolder folder;
  const std::string file = folder.Write("a.txt", "abc");
  const std::string fifo = folder / "fifo";
  // Nothing opens this FIFO for writing. A plain blocking open for reading would wait for a writer
  // that never comes, so a mistake here shows as a hang, not as a failed check.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();

  auto opened = files->Open(file, FileOpenMode::kReadExisting);
  ASSERT_TRUE(opened.ok());
  char buffer[8];
  // The buffer is larger than the file: the first Read gives the 3 bytes there are, the second
  // gives 0 for the end of the file, which is no error.
  EXPECT_EQ(opened.value()->Read(buffer, sizeof buffer), 3);
  EXPECT_EQ(opened.value()->Read(buffer, sizeof buffer), 0);

  EXPECT_EQ(files->Open(fifo, FileOpenMode::kReadExisting).reason(), "it is not a regular file")
      << "a FIFO would block the run";
  EXPECT_EQ(files->Open(folder.path().string(), FileOpenMode::kReadExisting).reason(),
            "it is a folder");
  EXPECT_EQ(files->Open(folder / "missing", FileOpenMode::kReadExisting).reason(),
            "No such file or directory");
  // POSIX reports an empty path as ENOENT too, so this reason shows that an empty name is told
  // apart from a missing file.
  EXPECT_EQ(files->Open("", FileOpenMode::kReadExisting).reason(), "no file name");
}

TEST(PosixFilesTest, WriteAtomicallyReplacesWholeOrNotAtAll) {
  // Pictures are written without waiting for the disk, the settings file with it; both replace
  // the earlier file whole or not at all.
  using Write = ErrorOr<WrittenFile> (FileSystem::*)(const std::string&, std::string_view);
  // Both writers have the same signature, so one loop can hold them to the same expectations
  // through a pointer to member.
  const struct {
    const char* name;
    Write write;
  } cases[] = {{"synced", &FileSystem::WriteAtomically},
               {"unsynced", &FileSystem::WriteAtomicallyUnsynced}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each writer keeps the count of entries below free of the round before.
    ScratchFolder folder;
    const std::string target = folder.Write("out.png", "old");
    const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
    EXPECT_TRUE(((*files).*c.write)(target, "new contents").ok());
    EXPECT_EQ(ScratchFolder::Read(target), "new contents");

    EXPECT_FALSE(((*files).*c.write)(folder / "missing/out.png", "x").ok());
    // A folder in the way cannot be replaced; nothing is left behind beside it.
    std::filesystem::create_directory(folder / "dir");
    EXPECT_FALSE(((*files).*c.write)(folder / "dir", "x").ok());
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path()))
      ++entries;
    // The two are out.png and dir. A temporary file left by any of the three writes, or a folder
    // "missing" made for the second, would raise the count.
    EXPECT_EQ(entries, 2);
  }
}

TEST(PosixFilesTest, ReadsWholeRegularFilesWithinTheLimit) {
  ScratchFolder folder;
  const std::string small = folder.Write("small.txt", "abc");
  const std::string empty = folder.Write("empty.txt", "");
  // Large enough for mapped memory.
  std::string bigBytes(std::size_t{5} << 20, 'x');
  // A run of one letter looks the same at every offset; the different last byte shows that the
  // tail of the file really arrived.
  bigBytes.back() = 'y';
  const std::string big = folder.Write("big.ics", bigBytes);
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();

  // The limit is inclusive: 3 bytes pass with maxBytes 3 and fail with 2, and an empty file passes
  // with 0. The view in the big row points into bigBytes, which must outlive the loop.
  const struct {
    std::string path;
    std::size_t maxBytes;
    bool read;
    std::string_view expected;
  } cases[] = {
      {small, 3, true, "abc"},
      {small, 2, false, ""},
      {empty, 0, true, ""},
      {big, bigBytes.size(), true, bigBytes},
      {big, bigBytes.size() - 1, false, ""},
      {fifo, 100, false, ""},
      {folder.path().string(), 1 << 20, false, ""},
      {folder / "missing", 100, false, ""},
      {"", 100, false, ""},
  };
  for (const auto& c : cases) {
    // Made anew for each row, so bytes left by an earlier row cannot hide what a refused read puts
    // here; after a refusal the view must be empty, not part of the file.
    FileBytes bytes;
    EXPECT_EQ(files->ReadWhole(c.path, c.maxBytes, &bytes).ok(), c.read) << c.path;
    // EXPECT_EQ would print both values when it fails, 5 MiB each for the big file.
    EXPECT_TRUE(bytes.view() == c.expected) << c.path;
  }
}

// Both files hold the same five bytes, so size and contents cannot tell them apart and identity
// has to. A path through a link must give the identity of what the link leads to.
TEST(PosixFilesTest, StatusFollowsLinksAndTellsFilesApart) {
  ScratchFolder folder;
  const std::string a = folder.Write("a.txt", "12345");
  const std::string b = folder.Write("b.txt", "12345");
  std::filesystem::create_symlink(a, folder / "link.txt");
  std::filesystem::create_directory_symlink(folder.path(), folder / "self");
  std::filesystem::create_symlink(folder / "gone", folder / "dangling");
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();

  const FileStatus file = files->StatusOf(a);
  EXPECT_EQ(file.kind, FileKind::kRegular);
  EXPECT_EQ(file.size, 5u);
  EXPECT_EQ(files->StatusOf(folder / "link.txt").identity, file.identity);
  EXPECT_EQ(files->StatusOf(b).kind, FileKind::kRegular);
  EXPECT_NE(files->StatusOf(b).identity, file.identity);

  const FileStatus self = files->StatusOf(folder / "self");
  EXPECT_EQ(self.kind, FileKind::kFolder);
  EXPECT_EQ(self.identity, files->StatusOf(folder.path().string()).identity);
  EXPECT_EQ(files->StatusOf("/dev/null").kind, FileKind::kOther);
  // The link itself exists, but its target was never created; since the status follows links, the
  // answer is missing.
  EXPECT_EQ(files->StatusOf(folder / "dangling").kind, FileKind::kMissing);
  EXPECT_EQ(files->StatusOf("").kind, FileKind::kMissing);
}

TEST(PosixFilesTest, ListsTheNamesOfAFolder) {
  ScratchFolder folder;
  for (const char* name : {"a", "b", "c", "d"}) folder.Write(std::string("in/") + name, "");
  std::filesystem::create_directory(folder / "in/sub");
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();

  // The old entry shows that ListFolder replaces what the vector held and does not add to it.
  std::vector<std::string> names{"stale"};
  ASSERT_TRUE(files->ListFolder(folder / "in", 100, &names));
  // A folder gives its names in no fixed order, so they are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d", "sub"}));
  // Reaching the limit is a success with a shorter list; which two names come back is left open.
  ASSERT_TRUE(files->ListFolder(folder / "in", 2, &names));
  EXPECT_EQ(names.size(), 2u);
  EXPECT_FALSE(files->ListFolder(folder / "in/a", 100, &names)) << "a file is no folder";
  EXPECT_FALSE(files->ListFolder(folder / "missing", 100, &names));
  EXPECT_FALSE(files->ListFolder("", 100, &names));
}

}  // namespace
}  // namespace wendalore

namespace wendalore {
namespace {

TEST(PosixFilesTest, SaysWhyAFileCannotBeRead) {
  ScratchFolder folder;
  const std::string small = folder.Write("small.txt", "abc");
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
  // An empty reason means success. The third row shows that maxBytes is a limit and not the size
  // expected. In the last row a regular file stands where the path needs a folder, which the
  // system reports as ENOTDIR, not ENOENT.
  struct {
    std::string path;
    std::size_t maxBytes;
    std::string why;
  } cases[] = {
      {small, 3, ""},
      {small, 2, "larger than 2 bytes"},
      {small, 4u << 20, ""},
      {folder / "missing.txt", 100, "No such file or directory"},
      {folder.path().string(), 100, "it is a folder"},
      {fifo, 100, "it is not a regular file"},
      {small + "/below", 100, "Not a directory"},
  };
  for (const auto& c : cases) {
    FileBytes bytes;
    const Status read = files->ReadWhole(c.path, c.maxBytes, &bytes);
    EXPECT_EQ(read.reason(), c.why) << c.path;
    // The flag must be set for the size limit alone, so that it can be told from the other
    // failures without reading the text.
    EXPECT_EQ(read.tooLarge(), c.why.starts_with("larger")) << c.path;
  }
}

TEST(PosixFilesTest, SaysWhyAFileCannotBeWritten) {
  ScratchFolder folder;
  const std::string existing = folder.Write("old.png", "old");
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string dangling = folder / "dangling.png";
  std::filesystem::create_symlink(folder / "nowhere.png", dangling);
  std::filesystem::create_directories(folder / "sub");
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
  // The long name has 300 + 4 = 304 bytes, more than the 255 that common file systems allow for
  // one name, so the system itself refuses it.
  struct {
    std::string path;
    std::string why;
  } cases[] = {
      {existing, ""},
      {folder / "new.png", ""},
      {folder / "out/new.png", "the folder " + (folder / "out") + " does not exist"},
      {folder / "sub", "it is a folder"},
      {fifo, "it is not a regular file"},
      {dangling, "it is a link to " + (folder / "nowhere.png") + ", which does not exist"},
      {folder / (std::string(300, 'n') + ".png"), "File name too long"},
      {folder / "", "no file name"},
  };
  // The checking run's look and the write itself give the same reason; the write's comes from
  // the step that failed.
  for (const auto& c : cases) {
    // The check comes first, while the path is still as prepared: the write after it creates
    // new.png and replaces old.png.
    EXPECT_EQ(files->CheckWritable(c.path).reason(), c.why) << c.path;
    EXPECT_EQ(files->WriteAtomically(c.path, "new").reason(), c.why) << c.path;
  }
  // Root passes the permission checks, so mode 0500 would not keep it from writing and the
  // expected reason would not come.
  if (::geteuid() != 0) {
    std::filesystem::create_directories(folder / "locked");
    ::chmod((folder / "locked").c_str(), 0500);
    const std::string locked = "no permission to write in the folder " + (folder / "locked");
    EXPECT_EQ(files->CheckWritable(folder / "locked/a.png").reason(), locked);
    EXPECT_EQ(files->WriteAtomically(folder / "locked/a.png", "x").reason(), locked);
    ::chmod((folder / "locked").c_str(), 0700);
  }
}

}  // namespace
}  // namespace wendalore
