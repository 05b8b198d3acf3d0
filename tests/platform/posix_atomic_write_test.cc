/*
 * Exercises WriteFileAtomically and its companions on a real scratch folder. The tests set up
 * files, links, modes and owners, write through a path, then look at the content, the permissions
 * and the folder listing to see that nothing else changed. For links, the check, the open and the
 * write must agree on whether to follow and on the reason when they refuse. The last tests cover
 * temporary files left by killed runs: how they are named, which of them a write removes, and how
 * one StaleTemporaries object shares a folder's listing between writes. Cases with files of
 * another user run only as root.
 */
#include "platform/posix_atomic_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "support/scratch_folder.h"

namespace wendalore {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

// Uses lstat, so a link reports itself and not what it points to. The value includes the file type
// bits, which callers mask off with 07777 or test with S_ISFIFO. A failed call gives 0, which
// matches neither a FIFO nor the modes expected here.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(AtomicWrite, ReplacesARegularFileKeepingItsPermissions) {
  ScratchFolder folder;
  const std::string target = folder.Write("out.png", "old");
  // 0640 differs from the usual 0644 and from the 0600 that mkstemp gives, so finding it
  // afterwards shows that the mode was carried over to the new content.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  EXPECT_TRUE(WriteFileAtomically(target, "new").ok());
  EXPECT_EQ(ScratchFolder::Read(target), "new");
  EXPECT_EQ(ModeOf(target) & 07777, 0640u);
  EXPECT_TRUE(WriteFileAtomically(folder / "fresh.png", "made").ok());
  // The listing must hold the two outputs and nothing more, so a temporary file left behind would
  // fail here.
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"fresh.png", "out.png"}));
}

TEST(AtomicWrite, WritesThroughSafeLinksToTheirFinalTarget) {
  ScratchFolder folder;
  const std::string wallpaper = folder.Write("pictures/wallpaper.png", "old");
  ASSERT_EQ(::chmod(wallpaper.c_str(), 0604), 0);
  // One link is relative and the next absolute, so both ways of resolving a target are used on the
  // way to the wallpaper. A relative target counts from the folder the link lies in.
  fs::create_symlink("pictures/wallpaper.png", folder / "middle.png");
  fs::create_symlink(folder / "middle.png", folder / "month.png");
  EXPECT_TRUE(WriteFileAtomically(folder / "month.png", "new").ok());
  // Renaming a new file over the path itself would replace the link with a regular file. Both
  // links must survive, with the content and the kept mode found at the end of the chain.
  EXPECT_TRUE(fs::is_symlink(folder / "month.png"));
  EXPECT_TRUE(fs::is_symlink(folder / "middle.png"));
  EXPECT_EQ(ScratchFolder::Read(wallpaper), "new");
  EXPECT_EQ(ModeOf(wallpaper) & 07777, 0604u);
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"middle.png", "month.png", "pictures"}));
}

TEST(AtomicWrite, LeavesAloneWhatIsNotARegularFileOrALinkToOne) {
  ScratchFolder folder;
  // Opening a FIFO for writing normally waits until somebody reads it, so it has to be refused by
  // its type, both directly and through a link.
  ASSERT_EQ(::mkfifo((folder / "fifo.png").c_str(), 0600), 0);
  fs::create_directory(folder / "dir.png");
  fs::create_symlink(folder / "missing.png", folder / "dangling.png");
  fs::create_symlink(folder / "fifo.png", folder / "to-fifo.png");
  // The two links point at each other, so resolving them never reaches a file and must end in an
  // error.
  fs::create_symlink(folder / "loop-b.png", folder / "loop-a.png");
  fs::create_symlink(folder / "loop-a.png", folder / "loop-b.png");
  const auto before = folder.Entries();
  for (const char* name :
       {"fifo.png", "dir.png", "dangling.png", "to-fifo.png", "loop-a.png", "missing/x.png"}) {
    EXPECT_FALSE(WriteFileAtomically(folder / name, "png").ok()) << name;
  }
  EXPECT_EQ(folder.Entries(), before);
  EXPECT_TRUE(S_ISFIFO(ModeOf(folder / "fifo.png")));
  // A dangling link must not cause its missing target to be created.
  EXPECT_FALSE(fs::exists(folder / "missing.png"));
}

// A user other than the running one, whom root can give scratch files and folders to.
constexpr uid_t kOtherUser = 65534;

// Lists the whole tree. The iterator names links to folders without entering them, and its order
// is unspecified, so the sort is what makes two listings comparable.
std::vector<std::string> AllEntries(const std::string& root) {
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    entries.push_back(entry.path().string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Links and the folders they lie in, each case in a folder of its own beside a victim's file
// that only a followed link reaches: "out/month.png" is written.
TEST(AtomicWrite, FollowsOnlyLinksNobodyElseCanPlace) {
  // Only root can give files to another user. Without it the cases marked needsRoot are passed
  // over, and the others use files the running user already owns.
  const bool root = ::geteuid() == 0;
  const uid_t me = ::geteuid();
  // How a case's folder "out" and the links in it are made.
  struct Setup {
    mode_t outMode = 0755;
    uid_t outOwner = 0;       // of out, given only by root
    uid_t linkOwner = 0;      // of out/month.png
    bool chain = false;       // out/month.png -> hop/month.png -> victim, hop's link kOtherUser's
    bool folderLink = false;  // out is a link to the victim's folder, owned by linkOwner
  };
  const struct {
    const char* name;
    Setup setup;
    bool needsRoot;
    bool followed;
    // Looked for as a substring. The uid written in these texts is the value of kOtherUser, so the
    // two must change together.
    std::string why;  // part of the reason a refused write gives
  } cases[] = {
      // clang-format off
      {"the running user's link in their own folder", {0755, me, me}, false, true, ""},
      {"another user's folder (0755) holding their link", {0755, kOtherUser, kOtherUser}, true,
       false, "belongs to another user (uid 65534)"},
      {"the running user's link in another user's folder", {0755, kOtherUser, me}, true, false,
       "lies in a folder of another user (uid 65534)"},
      {"another user's link in the running user's folder", {0755, me, kOtherUser}, true, false,
       "belongs to another user (uid 65534)"},
      {"a chain whose middle link is another user's", {0755, me, me, true}, true, false,
       "hop/month.png belongs to another user (uid 65534)"},
      {"a group-writable team folder (2775)", {02775, me, me}, false, false,
       "lies in a folder others may write to"},
      {"a folder everybody may write to (0777)", {0777, me, me}, false, false,
       "lies in a folder others may write to"},
      {"a sticky folder holding the running user's link", {01777, me, me}, false, true, ""},
      {"a sticky folder holding another user's link", {01777, me, kOtherUser}, true, false,
       "belongs to another user (uid 65534)"},
      {"another user's link to a folder", {0755, me, kOtherUser, false, true}, true, false,
       "belongs to another user (uid 65534)"},
      // clang-format on
  };
  for (const auto& c : cases) {
    if (c.needsRoot && !root) continue;
    ScratchFolder folder;
    const std::string victim = folder.Write("victim/month.png", "keep");
    const std::string out = folder / "out";
    // Here the link is the folder itself and month.png inside it is a regular file. The mode is
    // not set in this branch, since chmod follows links and would change the victim's folder.
    if (c.setup.folderLink) {
      fs::create_symlink(folder / "victim", out);
      // lchown changes the owner of the link, where chown would follow it to the folder behind.
      ASSERT_EQ(::lchown(out.c_str(), c.setup.linkOwner, c.setup.linkOwner), 0) << c.name;
    } else {
      fs::create_directory(out);
      if (c.setup.chain) {
        fs::create_directory(folder / "hop");
        fs::create_symlink(victim, folder / "hop/month.png");
        // Only the middle link belongs to somebody else. The first link and its folder are the
        // running user's, so a check of the first step alone would let this chain through.
        ASSERT_EQ(::lchown((folder / "hop/month.png").c_str(), kOtherUser, kOtherUser), 0);
        fs::create_symlink(folder / "hop/month.png", out + "/month.png");
      } else {
        fs::create_symlink("../victim/month.png", out + "/month.png");
      }
      // Other users can skip this: what they have just created is already theirs, and the cases
      // they reach expect just that.
      if (root) {
        ASSERT_EQ(::lchown((out + "/month.png").c_str(), c.setup.linkOwner, c.setup.linkOwner), 0);
        ASSERT_EQ(::chown(out.c_str(), c.setup.outOwner, c.setup.outOwner), 0) << c.name;
      }
      // The mode is set separately because the one given at creation is narrowed by the umask, and
      // because the cases need the sticky and set-group-ID bits too.
      ASSERT_EQ(::chmod(out.c_str(), c.setup.outMode), 0) << c.name;
    }
    const std::string path = out + "/month.png";
    // Taken once the whole setup stands, so that any difference later comes from the check, the
    // open or the write.
    const std::vector<std::string> before = AllEntries(folder.str());
    // Empty when the path may be written. The open and the write below must give the very same
    // text, so the three can't drift apart.
    const std::string why = CheckFileWritable(path).reason();
    const ErrorOr<int> opened = OpenFileForWriting(path, false);
    EXPECT_EQ(opened.ok(), c.followed) << c.name << ": opened in place";
    // The descriptor belongs to the caller and would otherwise leak once for each case that is
    // followed.
    if (opened.ok()) ::close(opened.value());
    EXPECT_EQ(opened.reason(), why) << c.name << ": the open says why, as the check does";
    const ErrorOr<WrittenFile> written = WriteFileAtomically(path, "new");
    EXPECT_EQ(written.ok(), c.followed) << c.name;
    EXPECT_EQ(written.reason(), why) << c.name << ": the write says why, as the check does";
    EXPECT_EQ(ScratchFolder::Read(victim), c.followed ? "new" : "keep") << c.name;
    EXPECT_EQ(AllEntries(folder.str()), before) << c.name << ": no file made or removed";
    if (c.followed) {
      EXPECT_EQ(why, "") << c.name;
      // The victim's full path is wanted even though the link holds a relative target, so the
      // reported name is the resolved one.
      EXPECT_EQ(written.value().throughLink, folder / "victim/month.png") << c.name;
    } else {
      EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
      EXPECT_NE(why.find("is not followed"), std::string::npos) << c.name << ": " << why;
    }
  }
  // Placed after the loop, so the cases that don't need root have run before the test is marked as
  // skipped.
  if (!root) GTEST_SKIP() << "the cases with another user's files and links need root";
}

TEST(AtomicWrite, NamesTheFileALinkLeadsTo) {
  ScratchFolder folder;
  folder.Write("pictures/wallpaper.png", "old");
  fs::create_symlink("pictures", folder / "shown");
  fs::create_symlink("../pictures/wallpaper.png", folder / "pictures/month.png");
  // Writing month.png passes through three links: to shown/month.png, where `shown` leads to
  // `pictures`, and from pictures/month.png on to wallpaper.png.
  fs::create_symlink(folder / "shown/month.png", folder / "month.png");
  const struct {
    std::string path;
    // Empty when no link was met on the way. A path with `..` in it but no link also gives an
    // empty name, so a different spelling alone does not count. A link to a folder does, even when
    // the file is new.
    std::string target;
  } cases[] = {
      {folder / "month.png", folder / "pictures/wallpaper.png"},
      {folder / "shown/month.png", folder / "pictures/wallpaper.png"},
      {folder / "shown/new.png", folder / "pictures/new.png"},
      {folder / "pictures/wallpaper.png", ""},
      {folder / "pictures/../pictures/new.png", ""},
  };
  // The write itself says where it went.
  for (const auto& c : cases) {
    const ErrorOr<WrittenFile> written = WriteFileAtomically(c.path, "new");
    ASSERT_TRUE(written.ok()) << c.path << ": " << written.reason();
    EXPECT_EQ(written.value().throughLink, c.target) << c.path;
  }
}

TEST(AtomicWrite, RemovesTemporaryFilesThatKilledRunsLeft) {
  ScratchFolder folder;
  const std::string stale = folder.Write(TemporaryName("out.png", "AbC123"), "partial");
  const std::string fresh = folder.Write(TemporaryName("out.png", "xYz789"), "in flight");
  const std::string other = folder.Write(TemporaryName("other.png", "AbC123"), "not ours");
  // The ending has five letters where the pattern wants six, so this old file must stay.
  const std::string mine = folder.Write(".out.png.wendalore-notes", "the user's");
  // Two minutes in the past. `fresh` keeps the time of its writing, so age is what sets it apart
  // from `stale`; the other two are aged as well, so only their names can spare them.
  const std::time_t old = std::time(nullptr) - 120;
  for (const std::string& file : {stale, other, mine}) {
    // The first entry is the access time and the second the modification time.
    const timespec times[2] = {{old, 0}, {old, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  }
  EXPECT_TRUE(WriteFileAtomically(folder / "out.png", "new").ok());
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh)) << "a run still writing";
  EXPECT_TRUE(fs::exists(other)) << "another output's, removed when that one is written";
  EXPECT_TRUE(fs::exists(mine)) << "not of the pattern";
}

TEST(AtomicWrite, ReadsEachFolderForStaleTemporariesOncePerRun) {
  ScratchFolder folder;
  const std::time_t old = std::time(nullptr) - 120;
  const auto leave = [&](const std::string& name) {
    const std::string file = folder.Write(name, "partial");
    const timespec times[2] = {{old, 0}, {old, 0}};
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void and
    // this lambda returns the path.
    EXPECT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    return file;
  };
  const std::string staleA = leave(TemporaryName("a.png", "AAAAAA"));
  const std::string staleB = leave(TemporaryName("b.png", "BBBBBB"));
  // Passed to both writes below. The first one reads the folder and removes only what belongs to
  // a.png; what it found for b.png has to be remembered until that file is written.
  StaleTemporaries run;
  EXPECT_TRUE(WriteFileAtomically(folder / "a.png", "a", false, run).ok());
  EXPECT_FALSE(fs::exists(staleA));
  EXPECT_TRUE(fs::exists(staleB)) << "removed when b.png is written";
  // Left after the folder was read: this run does not read it again, the next one does.
  const std::string late = leave(TemporaryName("b.png", "LATE00"));
  // staleB goes because it was in the folder when it was read. The late file matches b.png just as
  // well and is old enough, but came after that reading, so it stays until a run with a new
  // object.
  EXPECT_TRUE(WriteFileAtomically(folder / "b.png", "b", false, run).ok());
  EXPECT_FALSE(fs::exists(staleB));
  EXPECT_TRUE(fs::exists(late));
  StaleTemporaries next;
  EXPECT_TRUE(WriteFileAtomically(folder / "b.png", "b", false, next).ok());
  EXPECT_FALSE(fs::exists(late));
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"a.png", "b.png"}));
}

TEST(AtomicWrite, TemporaryNamesOfOneFixedPattern) {
  EXPECT_EQ(TemporaryName("month.png", "a1B2c3"), ".month.png.wendalore-a1B2c3");
  // The pattern is a dot, the output's name, ".wendalore-" and exactly six letters or digits. The
  // failing names each break it: five or seven characters, a hyphen among the six, no leading dot,
  // another output's name, or no program name.
  const struct {
    const char* name;
    bool matches;
  } cases[] = {
      {".month.png.wendalore-a1B2c3", true},
      {".month.png.wendalore-a1B2c", false},
      {".month.png.wendalore-a1B2c34", false},
      {".month.png.wendalore-a1B-c3", false},
      {"month.png.wendalore-a1B2c3", false},
      {".day.png.wendalore-a1B2c3", false},
      {"month.png.a1B2c3", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsTemporaryName(c.name, "month.png"), c.matches) << c.name;
  }
}

}  // namespace
}  // namespace wendalore
