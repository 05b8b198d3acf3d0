/*
 * Picks the one folder that settings are read from and words the reason for the choice.
 * UserSettingsFolder builds a candidate from the environment alone; FindSettingsHome then asks the
 * file system about it. A candidate that fails a test leaves its reason in a string, and the
 * program's own directory is taken with that reason attached.
 */
#include "app/settings_home.h"

#include <optional>

#include "app/startup.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace wendalore {
namespace {

bool Absolute(const std::optional<std::string>& path) {
  return path && !path->empty() && (*path)[0] == '/';
}

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

}  // namespace

std::string UserSettingsFolder(Environment& environment) {
  // An XDG_CONFIG_HOME that is not absolute is to be ignored.
  const std::optional<std::string> config = environment.Get("XDG_CONFIG_HOME");
  if (Absolute(config)) return WithSlash(*config) + "wendalore/";
  const std::optional<std::string> home = environment.Get("HOME");
  if (Absolute(home)) return WithSlash(*home) + ".config/wendalore/";
  return {};
}

SettingsHome FindSettingsHome(Environment& environment, FileSystem& files, ProgramFile& program) {
  SettingsHome found;
  const std::string user = UserSettingsFolder(environment);
  std::string notUsed;
  if (user.empty()) {
    notUsed = "neither XDG_CONFIG_HOME nor HOME names a folder";
  } else {
    // The final '/' is cut for the query, so "/home/a/.config/wendalore/" is looked up as
    // "/home/a/.config/wendalore".
    const FileKind kind = files.StatusOf(user.substr(0, user.size() - 1)).kind;
    const std::u16string directory = Utf8ToUtf16(user);
    // The length test covers the whole ini path, so a folder that fits by itself can still be
    // turned down.
    if (kind == FileKind::kFolder && FitsPathBuffer(directory + u"Wendalore.ini")) {
      found.directory = directory;
      found.userFolder = true;
      found.why = "the user's own folder, which exists";
      return found;
    }
    if (kind == FileKind::kMissing) {
      notUsed = "there is no " + user + "; `wendalore --init` makes it";
    } else if (kind != FileKind::kFolder) {
      notUsed = user.substr(0, user.size() - 1) + " is not a folder";
    } else {
      notUsed = user + " is a path too long for the settings file";
    }
  }
  // On failure this leaves the directory empty, which RunLayout checks before naming the home.
  GetModuleDirectory(program, &found.directory);
  found.why = "beside the program, since " + notUsed;
  return found;
}

}  // namespace wendalore
