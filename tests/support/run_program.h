// Runs the real wendalore binary in a scratch folder and captures what it prints.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_folder.h"

extern char** environ;

namespace wendalore::testing {

struct ProgramResult {
  int exitCode = -1;       // -1 when it did not exit normally (a crash, or killed at the limit)
  std::string output;      // stdout and stderr together
  bool overLimit = false;  // still running at the time limit, and killed
};

// Runs `program` with `args`; when `fakeTime` is not empty the run sees that local time
// (faketime's absolute form, e.g. "2008-03-05 12:00:00") in the zone `tz`. A run still going
// after `limit` (when given) is killed: a hang fails a test instead of holding it up.
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::string& fakeTime = "", const std::string& tz = "",
                                const std::string& workingDirectory = "",
                                const std::vector<std::string>& extraEnvironment = {},
                                std::chrono::seconds limit = std::chrono::seconds(0)) {
  ScratchFolder scratch;
  const std::string outputFile = scratch / "output.txt";
  std::vector<std::string> argv;
  if (!fakeTime.empty()) {
    argv = {"/usr/bin/faketime", "-f", "@" + fakeTime};
  }
  argv.push_back(program);
  argv.insert(argv.end(), args.begin(), args.end());

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // A run explains itself only when the test asks it to.
    if (entry.rfind("TZ=", 0) == 0 || entry.rfind("ASAN_OPTIONS=", 0) == 0 ||
        entry.rfind("WENDALORE_LOG=", 0) == 0 || entry.rfind("XDG_CONFIG_HOME=", 0) == 0) {
      continue;
    }
    env.push_back(entry);
  }
  if (!tz.empty()) env.push_back("TZ=" + tz);
  env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
  // The user's own settings folder stays out of a run unless the test gives one.
  bool configGiven = false;
  for (const std::string& entry : extraEnvironment) {
    configGiven = configGiven || entry.rfind("XDG_CONFIG_HOME=", 0) == 0;
  }
  if (!configGiven) env.push_back("XDG_CONFIG_HOME=" + (scratch / "no-settings-folder"));
  // faketime is preloaded ahead of the sanitizer runtime in sanitizer builds.
  env.push_back("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1");

  std::vector<char*> argvPtrs;
  for (auto& a : argv) argvPtrs.push_back(a.data());
  argvPtrs.push_back(nullptr);
  std::vector<char*> envPtrs;
  for (auto& e : env) envPtrs.push_back(e.data());
  envPtrs.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const std::string cwd = workingDirectory.empty() ? scratch.path().string() : workingDirectory;
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  // faketime runs the program as a child of its own: a run with a limit gets a process group,
  // killed whole.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (limit.count() > 0) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  pid_t pid = 0;
  ProgramResult result;
  if (posix_spawn(&pid, argvPtrs[0], &actions, &attributes, argvPtrs.data(), envPtrs.data()) == 0) {
    int status = 0;
    if (limit.count() > 0) {
      const auto end = std::chrono::steady_clock::now() + limit;
      while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
          result.overLimit = true;
          kill(-pid, SIGKILL);
          waitpid(pid, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    } else {
      waitpid(pid, &status, 0);
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  result.output = ScratchFolder::Read(outputFile);
  return result;
}

// A complete installation in a scratch folder: the binary copied beside a settings file.
class Installation {
 public:
  explicit Installation(const std::string& settings = "[Text]\r\nColor=RGB(0, 0, 0)\r\n") {
    std::filesystem::copy_file(WENDALORE_BINARY, program());
    if (!settings.empty()) folder.Write("Wendalore.ini", settings);
  }
  std::string program() const { return folder / "wendalore"; }
  ProgramResult Run(const std::vector<std::string>& args, const std::string& fakeTime = "",
                    const std::string& tz = "UTC",
                    const std::vector<std::string>& extraEnvironment = {}) const {
    return RunProgram(program(), args, fakeTime, tz, "", extraEnvironment);
  }
  // Every file in the folder other than the program and its settings.
  std::vector<std::string> OtherFiles() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && name != "wendalore" && name != "Wendalore.ini" &&
          entry.path().extension() != ".xml") {
        files.push_back(std::filesystem::relative(entry.path(), folder.path()).string());
      }
    }
    return files;
  }
  ScratchFolder folder;
};

}  // namespace wendalore::testing
