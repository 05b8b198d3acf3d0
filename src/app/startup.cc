#include "app/startup.h"

#include "layout/layout_run.h"
#include "resources/string_table.h"
#include "settings/settings_store.h"

namespace wendalore {

std::size_t FindFileNamePart(std::u16string_view path) {
  std::size_t found = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == u'/' && i + 1 < path.size() && path[i + 1] != u'/') found = i + 1;
  }
  return found;
}

void GetModuleDirectory(ProgramFile& program, std::u16string* directory) {
  const std::u16string file = program.GetModuleFileName();
  if (file.empty() || !FitsPathBuffer(file)) return;
  *directory = file;
  const std::size_t cut = FindFileNamePart(*directory);
  if (cut != 0) directory->resize(cut);
}

int wmain(int argc, const char16_t* const* argv, RunPaths& paths, RunServices& services) {
  if (argc <= 1 || !argv[1]) return 0;

  paths.layoutPath = argv[1];
  if (!FitsPathBuffer(paths.layoutPath, kLayoutPathCapacity)) return 0;

  char16_t settingsPath[kPathCapacity] = {};
  if (LoadResourceString(services.program.GetModuleFileName(), kSettingsPathStringId, settingsPath,
                         static_cast<int>(kPathCapacity)) == 0) {
    return 0;
  }
  paths.settingsPath = settingsPath;

  // A settings file that cannot be opened ends the run.
  SettingsStore settings(paths.settingsPath.c_str(), services.files);
  if (settings.LoadSettings() != S_OK) return 0;
  LoadVocabulary(settings, services.vocabulary.names, services.vocabulary.colors);

  if (paths.layoutPath[0] == u'/') {
    // An absolute layout path too long for the base directory is treated as missing.
    if (!FitsPathBuffer(paths.layoutPath)) return 0;
    paths.baseDirectory = paths.layoutPath;
    const std::size_t cut = FindFileNamePart(paths.baseDirectory);
    if (cut != 0) paths.baseDirectory.resize(cut);
  } else {
    GetModuleDirectory(services.program, &paths.baseDirectory);
  }

  paths.outputPath.clear();
  ProcessLayoutFile(paths.layoutPath, paths.baseDirectory, services.xml, services.clock,
                    services.render);
  return 0;
}

}  // namespace wendalore
