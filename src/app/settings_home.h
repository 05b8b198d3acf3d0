// The settings home: the folder Wendalore.ini and Calendar/ are read from. The user's own
// folder, $XDG_CONFIG_HOME/wendalore/ (by default ~/.config/wendalore/), when it exists;
// otherwise the program's own folder.
#pragma once

#include <string>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/program.h"

namespace wendalore {

struct SettingsHome {
  std::u16string directory;  // ends in '/'; empty when none can be had
  bool userFolder = false;   // the user's own folder rather than the program's
  std::string why;           // why this one, in the user's words
};

// $XDG_CONFIG_HOME/wendalore/ when XDG_CONFIG_HOME is an absolute path, else
// $HOME/.config/wendalore/ when HOME is one; empty when neither is.
std::string UserSettingsFolder(Environment& environment);

SettingsHome FindSettingsHome(Environment& environment, FileSystem& files, ProgramFile& program);

}  // namespace wendalore
