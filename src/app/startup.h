// Start-up: the command line, the settings file, the base directory and the layout run.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/settings_home.h"
#include "calendar/vocabulary.h"
#include "layout/layout_run.h"
#include "layout/render_step.h"
#include "platform/clock.h"
#include "platform/explain.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/program.h"
#include "platform/xml.h"

namespace wendalore {

// What a run needs; main builds the real set.
struct RunServices {
  ProgramFile& program;
  const SettingsHome& home;  // where Wendalore.ini is read
  FileSystem& files;
  XmlParser& xml;
  Clock& clock;
  RenderStep& render;
  Vocabulary& vocabulary;  // filled from the settings, then shared with the renderers
  Explain& explain;        // hears the run's decisions, when the user asked
};

// The position just after the last '/' that is followed by a character which is neither the
// end nor another '/'; 0 when there is none.
std::size_t FindFileNamePart(std::u16string_view path);

// The directory of the program file, with its final '/'; left unchanged when the program
// file's path cannot be had or does not fit.
void GetModuleDirectory(ProgramFile& program, std::u16string* directory);

// The whole run. `argv[0]` is the program, `argv[1]` the layout document; later arguments are
// ignored. Always 0. The last explanation counts the pictures written and not written, which
// also go to `count` when it is given.
int wmain(int argc, const char16_t* const* argv, RunPaths& paths, RunServices& services,
          PictureCount* count = nullptr);

}  // namespace wendalore
