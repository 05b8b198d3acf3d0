// Runs killed at random moments, many runs at once on the same outputs, and a file-size limit:
// every output is a whole picture, the old one or a new one, and nothing else is left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <random>
#include <thread>

#include "support/run_program.h"

extern char** environ;

namespace wendalore {
namespace {

using testing::Installation;
using testing::ScratchFolder;

constexpr int kPictures = 12;

// A layout of many pictures, the grid among them, each written beside the layout.
std::string ManyPictures() {
  static const char* const kinds[] = {
      "<Calendar rasterx=\"20\" rastery=\"16\" file=\"p",
      "<CalendarHeader format=\"MMMM yyyy\" file=\"p",
      "<Date format=\"dddd d MMMM\" file=\"p",
  };
  std::string layout = "<wendalore>";
  for (int i = 0; i < kPictures; ++i) {
    layout.append(kinds[i % 3]).append(std::to_string(i)).append(".png\"/>");
  }
  return layout.append("</wendalore>");
}

class Spawned {
 public:
  Spawned(const std::string& program, const std::string& layout, const std::string& folder) {
    std::vector<std::string> argv = {program, layout};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Spawned() { Wait(); }
  Spawned(const Spawned&) = delete;
  Spawned& operator=(const Spawned&) = delete;
  void Kill() const {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
  }
  // The exit code, or -1 for a run that did not exit by itself.
  int Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
};

class HostileRuns : public ::testing::Test {
 protected:
  HostileRuns() {
    install_.folder.Write("layout.xml", ManyPictures());
    // Every run draws the same day, so a new picture has the bytes of the old one.
    referenceDay_ = LocalDay();
    Spawned first(install_.program(), "layout.xml", install_.folder.path().string());
    EXPECT_EQ(first.Wait(), 0);
    for (int i = 0; i < kPictures; ++i) reference_.push_back(Read(i));
  }
  // The runs read the real clock: a kill must reach the run itself, not a faketime wrapper that
  // would leave its shared memory behind.
  static int LocalDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return local.tm_year * 400 + local.tm_yday;
  }
  bool DayChanged() const { return LocalDay() != referenceDay_; }
  std::string Read(int i) const {
    std::string name = "p";
    name.append(std::to_string(i)).append(".png");
    return ScratchFolder::Read(install_.folder / name);
  }
  // Whole pictures at every output; temporary files of the fixed pattern are counted apart.
  void ExpectOnlyWholePictures(int* temporaries) const {
    for (int i = 0; i < kPictures; ++i) {
      ASSERT_FALSE(reference_[i].empty());
      const std::string picture = Read(i);
      // Past midnight the runs draw another day: their pictures cannot be held against these.
      if (picture != reference_[i] && DayChanged()) {
        GTEST_SKIP() << "the day changed during the runs";
      }
      ASSERT_EQ(picture, reference_[i]) << "p" << i << ".png is not a whole picture";
    }
    for (const std::string& name : install_.folder.Entries()) {
      if (name == "wendalore" || name == "Wendalore.ini" || name == "layout.xml") continue;
      if (name.size() > 4 && name[0] == 'p' && name.substr(name.size() - 4) == ".png") continue;
      ASSERT_TRUE(name[0] == '.' && name.find(".png.wendalore-") != std::string::npos)
          << "stray file " << name;
      ++*temporaries;
    }
  }
  void AgeTemporaries() const {
    const std::time_t old = std::time(nullptr) - 120;
    const timespec times[2] = {{old, 0}, {old, 0}};
    for (const std::string& name : install_.folder.Entries()) {
      if (name[0] == '.') ::utimensat(AT_FDCWD, (install_.folder / name).c_str(), times, 0);
    }
  }

  Installation install_;
  std::vector<std::string> reference_;
  int referenceDay_ = 0;
};

TEST_F(HostileRuns, KilledAtAnyMomentLeavesWholePictures) {
  // A whole run's duration sets the range of the moments tried.
  const auto start = std::chrono::steady_clock::now();
  {
    Spawned run(install_.program(), "layout.xml", install_.folder.path().string());
    ASSERT_EQ(run.Wait(), 0);
  }
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
  std::mt19937 random(12345);
  std::uniform_int_distribution<long> moment(0, span + span / 4);
  int temporaries = 0;
  for (int i = 0; i < 200; ++i) {
    Spawned run(install_.program(), "layout.xml", install_.folder.path().string());
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    run.Kill();
    run.Wait();
    ExpectOnlyWholePictures(&temporaries);
    if (HasFatalFailure() || IsSkipped()) return;
  }
  // What a kill left in the instant between naming and renaming goes once a minute old.
  AgeTemporaries();
  Spawned last(install_.program(), "layout.xml", install_.folder.path().string());
  ASSERT_EQ(last.Wait(), 0);
  int left = 0;
  ExpectOnlyWholePictures(&left);
  if (IsSkipped()) return;
  EXPECT_EQ(left, 0) << temporaries << " temporary files seen during the kills";
}

TEST_F(HostileRuns, TwentyRunsAtOnceOnTheSameOutputs) {
  for (int round = 0; round < 3; ++round) {
    std::vector<std::unique_ptr<Spawned>> runs;
    for (int i = 0; i < 20; ++i) {
      runs.push_back(std::make_unique<Spawned>(install_.program(), "layout.xml",
                                               install_.folder.path().string()));
    }
    for (auto& run : runs) EXPECT_EQ(run->Wait(), 0);
    int temporaries = 0;
    ExpectOnlyWholePictures(&temporaries);
    if (IsSkipped()) return;
    EXPECT_EQ(temporaries, 0);
  }
}

TEST(HostileLimits, AFileSizeLimitFailsThatWriteAndTheRunGoesOn) {
  Installation install;
  // The grid is several kilobytes, the date line a few hundred bytes.
  install.folder.Write("layout.xml",
                       "<wendalore><Calendar file=\"big.png\" rasterx=\"60\" rastery=\"50\">"
                       "<Font size=\"40\"/></Calendar>"
                       "<Date file=\"small.png\" format=\"d\"/></wendalore>");
  const auto result =
      testing::RunProgram("/bin/sh", {"-c", "ulimit -f 2 && exec ./wendalore layout.xml"},
                          "2008-02-24 12:00:00", "UTC", install.folder.path().string());
  EXPECT_EQ(result.exitCode, 0) << "not ended by SIGXFSZ";
  EXPECT_FALSE(std::filesystem::exists(install.folder / "big.png"));
  EXPECT_TRUE(std::filesystem::exists(install.folder / "small.png"));
  EXPECT_EQ(install.OtherFiles(), std::vector<std::string>{"small.png"});
}

// Output paths that are links: the run's own are written through, and the explaining run names
// the file written; one another user could have placed or replaced is never followed.
TEST(HostileLinks, WritesThroughNoLinkAnotherUserCouldPlace) {
  namespace fs = std::filesystem;
  Installation install;
  const ScratchFolder& folder = install.folder;
  const std::string victim = folder.Write("victim.png", "the victim's");
  folder.Write("pictures/wall.png", "old");
  fs::create_directory(folder / "mine");
  fs::create_symlink("../pictures/wall.png", folder / "mine/month.png");
  // A team folder (2775): others of the group could swap the link.
  fs::create_directory(folder / "team");
  fs::create_symlink(victim, folder / "team/month.png");
  ASSERT_EQ(::chmod((folder / "team").c_str(), 02775), 0);
  std::string layout =
      "<wendalore><Date file=\"mine/month.png\" format=\"d\"/>"
      "<Date file=\"team/month.png\" format=\"d\"/>";
  const bool root = ::geteuid() == 0;
  if (root) {
    // Another user's folder holding their link to the victim's file.
    fs::create_directory(folder / "others");
    fs::create_symlink(victim, folder / "others/month.png");
    ASSERT_EQ(::lchown((folder / "others/month.png").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown((folder / "others").c_str(), 65534, 65534), 0);
    layout += "<Date file=\"others/month.png\" format=\"d\"/>";
  }
  folder.Write("layout.xml", layout + "</wendalore>");
  const auto result =
      install.Run({"layout.xml"}, "2008-02-24 12:00:00", "UTC", {"WENDALORE_LOG=1"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ScratchFolder::Read(victim), "the victim's");
  EXPECT_EQ(ScratchFolder::Read(folder / "pictures/wall.png").substr(0, 4), "\x89PNG");
  const std::string lines[] = {
      "written to " + (folder / "pictures/wall.png") + " (through the link " +
          (folder / "mine/month.png") + ")",
      "not written, the link " + (folder / "team/month.png") +
          " lies in a folder others may write to and is not followed",
      root ? "not written, the link " + (folder / "others/month.png") +
                 " belongs to another user (uid 65534) and is not followed"
           : std::string("written to"),
  };
  for (const std::string& line : lines) {
    EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
  }
  EXPECT_TRUE(fs::is_symlink(folder / "team/month.png"));
  if (!root) GTEST_SKIP() << "another user's folder and link need root";
}

}  // namespace
}  // namespace wendalore
