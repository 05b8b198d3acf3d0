/*
 * Carries a run from the command line to the finished pictures. RunLayout checks the layout path,
 * finds and loads the settings, fills the vocabulary, chooses a base directory and only then hands
 * over to the layout code. A step that fails after the argument check explains itself and returns
 * an empty count, so wmain can report totals in every case. The paths worked out on the way are
 * left in the caller's RunPaths.
 */
#include "app/startup.h"

#include <cstdint>
#include <string>

#include "layout/layout_run.h"
#include "platform/text.h"
#include "resources/string_table.h"
#include "settings/settings_store.h"

namespace wendalore {

// In "/a/b//c/" the result is 6, the index of 'c': a doubled '/' is passed over and a final one
// does not count, so "c/" is the name part.
std::size_t FindFileNamePart(std::u16string_view path) {
  std::size_t found = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == u'/' && i + 1 < path.size() && path[i + 1] != u'/') found = i + 1;
  }
  return found;
}

void GetModuleDirectory(ProgramFile& program, std::u16string* directory) {
  const std::u16string file = program.GetModuleFileName();
  // Both tests come before the assignment because callers rely on their string staying as it was
  // on failure.
  if (file.empty() || !FitsPathBuffer(file)) return;
  *directory = file;
  const std::size_t cut = FindFileNamePart(*directory);
  if (cut != 0) directory->resize(cut);
}

namespace {

PictureCount RunLayout(int argc, const char16_t* const* argv, RunPaths& paths,
                       RunServices& services) {
  Explain& explain = services.explain;
  // Without a layout argument nothing is explained here; wmain still reports zero pictures.
  if (argc <= 1 || !argv[1]) return {};

  paths.layoutPath = argv[1];
  // This limit holds for every layout path; the one further down applies only to absolute paths,
  // which are also copied into the base directory.
  if (!FitsPathBuffer(paths.layoutPath, kLayoutPathCapacity)) {
    explain.Say("the layout path is longer than " + std::to_string(kLayoutPathCapacity - 1) +
                " characters; no picture is made");
    return {};
  }

  const SettingsHome& home = services.home;
  if (!home.directory.empty()) {
    explain.Say("settings home " + Utf16ToUtf8(home.directory) + ": " + home.why);
  }
  char16_t settingsPath[kPathCapacity] = {};
  if (LoadResourceString(home.directory, kSettingsPathStringId, settingsPath,
                         static_cast<int>(kPathCapacity)) == 0) {
    explain.Say(
        "the program's own path cannot be had, so its settings are not found; no picture "
        "is made");
    return {};
  }
  paths.settingsPath = settingsPath;

  // A settings file that cannot be opened ends the run.
  SettingsStore settings(paths.settingsPath.c_str(), services.files);
  if (const Status loaded = settings.Load(explain); !loaded.ok()) {
    explain.Say("settings " + Utf16ToUtf8(paths.settingsPath) + ": " + loaded.reason() +
                "; without it the run ends before any picture");
    return {};
  }
  // The vocabulary has to be filled before ProcessLayoutFile, since the renderers share it.
  LoadVocabulary(settings, services.vocabulary.names, services.vocabulary.colors, explain);
  LoadAgendaWords(settings, services.vocabulary.agenda);

  if (paths.layoutPath[0] == u'/') {
    // An absolute layout path too long for the base directory is treated as missing.
    if (!FitsPathBuffer(paths.layoutPath)) {
      explain.Say("layout " + Utf16ToUtf8(paths.layoutPath) + ": the path is longer than " +
                  std::to_string(kPathCapacity - 1) + " characters; no picture is made");
      return {};
    }
    paths.baseDirectory = paths.layoutPath;
    // "/data/june.xml" is cut at 6, which leaves "/data/" with its final '/'.
    const std::size_t cut = FindFileNamePart(paths.baseDirectory);
    if (cut != 0) paths.baseDirectory.resize(cut);
  } else {
    // A relative layout path takes the program's directory as its base, not the current working
    // directory.
    GetModuleDirectory(services.program, &paths.baseDirectory);
  }

  return ProcessLayoutFile(paths.layoutPath, paths.baseDirectory, services.xml, services.clock,
                           services.render, explain);
}

std::string Pictures(int count) {
  return std::to_string(count) + (count == 1 ? " picture" : " pictures");
}

}  // namespace

int wmain(int argc, const char16_t* const* argv, RunPaths& paths, RunServices& services,
          PictureCount* count) {
  const PictureCount made = RunLayout(argc, argv, paths, services);
  services.explain.Say(Pictures(made.written) + " written, " + std::to_string(made.notWritten) +
                       " not written");
  if (count) *count = made;
  return 0;
}

}  // namespace wendalore
