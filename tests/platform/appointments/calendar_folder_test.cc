#include "platform/appointments/calendar_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/memory_files.h"
#include "support/scratch_folder.h"

namespace wendalore {
namespace {

using testing::MemoryFileSystem;
using Paths = std::vector<std::string>;

TEST(CalendarFolderTest, ListsCalendarFilesOnceEachSortedByPath) {
  MemoryFileSystem files;
  files.folders["/cal"] = {"b.ics", "sub",     "a.ics", "notes.txt",
                           "x.ICS", "dir.ics", "loop",  "same"};
  files.folders["/cal/sub"] = {"c.ics", "twin.ics"};
  files.folders["/cal/dir.ics"] = {};
  // "loop" reaches /cal again and "same" reaches /cal/sub: neither is walked a second time.
  files.folders["/cal/loop"] = {"never.ics"};
  files.folders["/cal/same"] = {"never.ics"};
  files.identities["/cal"] = files.identities["/cal/loop"] = {7, 1};
  files.identities["/cal/sub"] = files.identities["/cal/same"] = {7, 2};
  for (const char* path :
       {"/cal/a.ics", "/cal/b.ics", "/cal/notes.txt", "/cal/x.ICS", "/cal/sub/c.ics",
        "/cal/sub/twin.ics", "/cal/loop/never.ics", "/cal/same/never.ics"}) {
    files.files[path] = "";
  }
  // A file reached through two names is listed under the first of them.
  files.identities["/cal/a.ics"] = files.identities["/cal/sub/twin.ics"] = {7, 3};

  EXPECT_EQ(CalendarFolder(files, "/cal").ListFiles(),
            (Paths{"/cal/a.ics", "/cal/b.ics", "/cal/sub/c.ics"}));
  // A folder named with final slashes is walked under its name without them.
  files.folders["/cal//"] = {"never.ics"};
  files.identities["/cal//"] = {7, 1};
  EXPECT_EQ(CalendarFolder(files, "/cal//").ListFiles(),
            (Paths{"/cal/a.ics", "/cal/b.ics", "/cal/sub/c.ics"}));
  for (const char* none : {"", "/missing", "/cal/a.ics"}) {
    EXPECT_TRUE(CalendarFolder(files, none).ListFiles().empty()) << none;
  }
}

// What looks meant as a calendar but is not read is named, for the explain mode.
TEST(CalendarFolderTest, NamesTheEntriesItPassesOver) {
  testing::ScratchFolder folder;
  for (const char* name : {"read.ics", "x.ICS", "sub/y.Ics", "notes.txt"}) {
    folder.Write(name, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
  }
  std::filesystem::create_symlink(folder / "gone.ics", folder / "dangling.ics");
  std::filesystem::create_symlink(folder / "gone", folder / "mine");
  ASSERT_EQ(::mkfifo((folder / "pipe.ics").c_str(), 0600), 0);
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
  std::vector<std::string> passedOver;
  EXPECT_EQ(CalendarFolder(*files, folder.str()).ListFiles(&passedOver),
            (Paths{folder / "read.ics"}));
  const std::string nothing =
      " passed over: it is a link to nothing (its target is missing); fix or remove the link";
  std::sort(passedOver.begin(), passedOver.end());
  EXPECT_EQ(passedOver,
            (Paths{"calendar " + (folder / "dangling.ics") + nothing,
                   "calendar " + (folder / "mine") + nothing,
                   "calendar " + (folder / "pipe.ics") + " passed over: it is not a regular file",
                   "calendar " + (folder / "sub/y.Ics") +
                       " passed over: the name ends in \".Ics\", and only names ending in "
                       "\".ics\" (lower case) are read; rename it",
                   "calendar " + (folder / "x.ICS") +
                       " passed over: the name ends in \".ICS\", and only names ending in "
                       "\".ics\" (lower case) are read; rename it"}));
}

TEST(CalendarFolderTest, WalksThirtyTwoFoldersBelowTheRoot) {
  MemoryFileSystem files;
  std::string folder = "/cal";
  Paths expected;
  for (int depth = 0; depth <= 40; ++depth) {
    files.folders[folder] = {"d.ics", "d"};
    files.files[folder + "/d.ics"] = "";
    if (depth <= 32) expected.push_back(folder + "/d.ics");
    folder += "/d";
  }
  EXPECT_EQ(CalendarFolder(files, "/cal").ListFiles(), expected);
}

TEST(CalendarFolderTest, StopsAfterAMillionNames) {
  MemoryFileSystem files;
  files.folders["/cal"] = {"a.ics", "huge", "z"};
  files.folders["/cal/z"] = {"late.ics"};
  std::vector<std::string>& huge = files.folders["/cal/huge"];
  for (int i = 0; i < 1'000'100; ++i) huge.push_back(std::string("n").append(std::to_string(i)));
  for (const char* path : {"/cal/a.ics", "/cal/z/late.ics"}) files.files[path] = "";
  // Calendar files among the names: the walk's millionth name is the huge folder's 999,997th.
  for (const int i : {0, 999'996, 999'997}) {
    huge[i] += ".ics";
    files.files["/cal/huge/" + huge[i]] = "";
  }
  EXPECT_EQ(CalendarFolder(files, "/cal").ListFiles(),
            (Paths{"/cal/a.ics", "/cal/huge/n0.ics", "/cal/huge/n999996.ics"}));
}

// Counts the looks at each path: a status, and the opening of a whole-file read.
class CountingFileSystem final : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  FileStatus StatusOf(const std::string& path) override {
    ++looks[path];
    return ForwardingFileSystem::StatusOf(path);
  }
  Status ReadWhole(const std::string& path, std::size_t maxBytes, FileBytes* bytes) override {
    ++looks[path];
    return ForwardingFileSystem::ReadWhole(path, maxBytes, bytes);
  }
  std::map<std::string, int> looks;
};

// On the machine's file system a regular file the folder lists is looked at once, when it is
// read; links are looked at where they are listed, and one file under two names is read once.
TEST(CalendarFolderTest, LooksAtEachListedFileOnce) {
  testing::ScratchFolder folder;
  folder.Write("a.ics", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
  folder.Write("sub/b.ics", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
  std::filesystem::create_hard_link(folder / "a.ics", folder / "twin.ics");
  std::filesystem::create_symlink(folder / "sub/b.ics", folder / "link.ics");
  const std::unique_ptr<FileSystem> posix = CreatePosixFileSystem();
  CountingFileSystem files(*posix);
  const CalendarFolder calendars(files, folder.str());
  const Paths listed = calendars.ListFiles();
  // Where the listing's inodes are not the files' own (overlayfs over two file systems), a link
  // and its target count as two files; their events, alike byte for byte, still count once.
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(posix->ListFolderEntries(folder.str(), 100, &entries));
  struct stat info {};
  ASSERT_EQ(::stat((folder / "a.ics").c_str(), &info), 0);
  const bool inodesAgree = std::any_of(entries.begin(), entries.end(), [&](const FolderEntry& e) {
    return e.name == "a.ics" && e.regular && e.inode == static_cast<std::uint64_t>(info.st_ino);
  });
  for (const std::string& path : listed) EXPECT_TRUE(calendars.Open(path).ok()) << path;
  EXPECT_EQ(files.looks[folder / "a.ics"], 1);
  EXPECT_EQ(files.looks[folder / "twin.ics"], 0);
  EXPECT_EQ(files.looks[folder / "link.ics"], 2) << "the link's target is looked at when listed";
  if (inodesAgree) {
    EXPECT_EQ(listed, (Paths{folder / "a.ics", folder / "link.ics"}));
    EXPECT_EQ(files.looks[folder / "sub/b.ics"], 0);
  }
}

TEST(CalendarFolderTest, ReadsWholeFilesThroughItsFileSystem) {
  MemoryFileSystem files;
  files.files["/cal/a.ics"] = "BEGIN:VCALENDAR";
  const CalendarFolder folder(files, "/cal");
  FileBytes bytes;
  ASSERT_TRUE(folder.Read("/cal/a.ics", &bytes).ok());
  EXPECT_EQ(bytes.view(), "BEGIN:VCALENDAR");
  EXPECT_EQ(folder.Read("/cal/missing.ics", &bytes).reason(), "No such file or directory");
  // A chunked source runs on the same file system.
  const ErrorOr<std::unique_ptr<CalendarSource>> opened = folder.Open("/cal/a.ics");
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(folder.Open("/cal/missing.ics").reason(), "No such file or directory");
}

}  // namespace
}  // namespace wendalore
