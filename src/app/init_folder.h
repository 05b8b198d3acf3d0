// `wendalore --init`: the user's own settings folder, made with the default settings, an empty
// Calendar folder and a first layout; nothing there is replaced.
#pragma once

#include <string>

#include "platform/environment.h"
#include "platform/user_folders.h"

namespace wendalore {

struct InitReport {
  std::string out;  // what was made and kept, and the next step; for stdout
  std::string err;  // what could not be made, and why; for stderr
  int exitCode = 0;  // 0 when the folder holds everything it should, else 1
};

InitReport InitSettingsFolder(Environment& environment, FolderMaker& maker);

}  // namespace wendalore
