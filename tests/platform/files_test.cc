// The forwarding file system and the in-memory one that tests run on: both must behave as the
// interface says, or a test on them proves nothing of the real one.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_files.h"

namespace wendalore {
namespace {

using testing::MemoryFileSystem;

// Reads from the current position until Read returns 0 or less. A failure ends the loop just as
// the end of the file does, so the caller gets the text read so far and no sign of an error. A
// chunk smaller than the file takes several reads and so also checks that the position moves on.
std::string ReadAll(File& file, std::size_t chunk) {
  std::string text;
  std::string buffer(chunk, '\0');
  for (;;) {
    const std::int64_t n = file.Read(buffer.data(), buffer.size());
    if (n <= 0) return text;
    text.append(buffer.data(), static_cast<std::size_t>(n));
  }
}

TEST(MemoryFileSystemTest, ReadsBackWhatWasWritten) {
  MemoryFileSystem files;
  files.folders["/d"] = {};
  ASSERT_TRUE(files.WriteAtomically("/d/a.ini", "settings").ok());
  ASSERT_TRUE(files.WriteAtomicallyUnsynced("/d/b.png", "picture").ok());
  EXPECT_EQ(files.WriteAtomically("/d/", "x").reason(), "no file name");
  EXPECT_EQ(files.WriteAtomically("/d", "x").reason(), "it is a folder");
  // The unsynced map records which of the two write calls was used for each path.
  EXPECT_FALSE(files.unsynced["/d/a.ini"]);
  EXPECT_TRUE(files.unsynced["/d/b.png"]);

  FileBytes bytes;
  ASSERT_TRUE(files.ReadWhole("/d/a.ini", 100, &bytes).ok());
  EXPECT_EQ(bytes.view(), "settings");
  // The limit is in bytes: "settings" has 8, so a limit of 3 refuses it and 100 does not.
  EXPECT_TRUE(files.ReadWhole("/d/a.ini", 3, &bytes).tooLarge());
  EXPECT_EQ(files.ReadWhole("/d/none", 100, &bytes).reason(), "No such file or directory");
  EXPECT_EQ(files.StatusOf("/d/b.png").kind, FileKind::kRegular);
  EXPECT_EQ(files.StatusOf("/d/b.png").size, 7u);

  // Written through an open file: emptied first, or written over from the start.
  {
    // The block closes the file before its contents are checked. This mode keeps the old bytes, so
    // writing "PI" at the start of "picture" leaves "PIcture".
    const std::unique_ptr<File> out =
        files.Open("/d/b.png", FileOpenMode::kCreateOrOpen).release_value();
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->Write("PI", 2));
  }
  EXPECT_EQ(files.files["/d/b.png"], "PIcture");
  {
    const std::unique_ptr<File> out =
        files.Open("/d/c.txt", FileOpenMode::kCreateTruncate).release_value();
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->Write("one ", 4));
    // The second write goes on where the first one ended, giving "one two".
    EXPECT_TRUE(out->Write("two", 3));
  }
  char two[2];
  const std::unique_ptr<File> in =
      files.Open("/d/c.txt", FileOpenMode::kReadExisting).release_value();
  ASSERT_TRUE(in);
  EXPECT_EQ(ReadAll(*in, 3), "one two");
  const std::unique_ptr<File> again =
      files.Open("/d/c.txt", FileOpenMode::kCreateTruncate).release_value();
  ASSERT_TRUE(again);
  // A read on a file opened for writing gives -1, which sets it apart from the 0 at the end of a
  // file.
  EXPECT_EQ(again->Read(two, 2), -1) << "opened for writing only";
  EXPECT_EQ(files.files["/d/c.txt"], "") << "emptied by the open for writing";
}

TEST(MemoryFileSystemTest, ReadsAtAnOffsetWithoutMovingTheReadPosition) {
  MemoryFileSystem files;
  files.files["/f"] = "0123456789";
  const std::unique_ptr<File> file = files.Open("/f", FileOpenMode::kReadExisting).release_value();
  ASSERT_TRUE(file);
  char two[2];
  // Moves the read position to 2. The ReadAll after the loop must start from there, whatever
  // offsets ReadAt was given in between.
  ASSERT_EQ(file->Read(two, 2), 2);
  // A read across the end is cut short: 10 bytes at offset 7 of 10 give 3. At or past the end the
  // result is 0 bytes, not a failure.
  const struct {
    std::uint64_t offset;
    std::size_t size;
    std::string expected;
  } cases[] = {{0, 3, "012"}, {7, 10, "789"}, {10, 4, ""}, {99, 1, ""}, {4, 0, ""}};
  for (const auto& c : cases) {
    std::string buffer(c.size, '\0');
    const std::int64_t n = file->ReadAt(c.offset, buffer.data(), buffer.size());
    ASSERT_GE(n, 0) << c.offset;
    EXPECT_EQ(buffer.substr(0, static_cast<std::size_t>(n)), c.expected) << c.offset;
  }
  EXPECT_EQ(ReadAll(*file, 4), "23456789");
  // An open file keeps what it held when the path is written anew, as a renamed-over one does.
  const std::unique_ptr<File> before =
      files.Open("/f", FileOpenMode::kReadExisting).release_value();
  ASSERT_TRUE(before);
  ASSERT_TRUE(files.WriteAtomically("/f", "new").ok());
  EXPECT_EQ(ReadAll(*before, 100), "0123456789");
}

TEST(ForwardingFileSystemTest, ForwardsEveryCall) {
  MemoryFileSystem target;
  // Contents are put straight into the target and read through the wrapper, while writes go
  // through the wrapper and are looked up in the target, so both directions are covered.
  target.folders["/d"] = {"a"};
  target.files["/d/a"] = "text";
  ForwardingFileSystem files(target);
  EXPECT_TRUE(files.Open("/d/a", FileOpenMode::kReadExisting).ok());
  EXPECT_TRUE(files.WriteAtomically("/d/s", "synced").ok());
  EXPECT_TRUE(files.WriteAtomicallyUnsynced("/d/u", "unsynced").ok());
  EXPECT_FALSE(target.unsynced["/d/s"]);
  EXPECT_TRUE(target.unsynced["/d/u"]) << "the unsynced write stays unsynced";
  FileBytes bytes;
  EXPECT_TRUE(files.ReadWhole("/d/u", 100, &bytes).ok());
  EXPECT_EQ(bytes.view(), "unsynced");
  EXPECT_EQ(files.StatusOf("/d").kind, FileKind::kFolder);
  std::vector<std::string> names;
  EXPECT_TRUE(files.ListFolder("/d", 10, &names));
  EXPECT_EQ(names, std::vector<std::string>{"a"});
  // Failures must come through with the target's own reason text.
  EXPECT_EQ(files.ReadWhole("/d", 100, &bytes).reason(), "it is a folder");
  EXPECT_EQ(files.CheckWritable("/d/").reason(), "no file name");
}

}  // namespace
}  // namespace wendalore
