/*
 * Makes the user's settings folder and gathers a report of it for the caller to print. Each step
 * hands the maker's result to Note, which adds a line to the report's out or err text and sets the
 * exit code on a refusal. The folder itself comes first, since everything else goes inside it.
 */
#include "app/init_folder.h"

#include <string_view>

#include "app/settings_home.h"
#include "platform/explain.h"
#include "resources/default_files.h"

namespace wendalore {
namespace {

// One line per entry: made, or kept as it was; a refusal goes to stderr. Paths are shown on a
// terminal, escaped: a folder name can hold anything.
bool Note(const MakeResult& result, const std::string& rawPath, std::string_view what,
          InitReport* report) {
  const std::string path = Escaped(rawPath);
  switch (result.outcome) {
    case MakeOutcome::kMade:
      report->out += "made  " + path + "  (" + std::string(what) + ")\n";
      return true;
    case MakeOutcome::kKept:
      // Kept counts as success, so running it again over a complete folder still exits with 0.
      report->out += "kept  " + path + "  (there already, left as it is)\n";
      return true;
    case MakeOutcome::kRefused:
      break;
  }
  report->err += "wendalore --init: " + path + " not made: " + Escaped(result.why) + "\n";
  // Nothing sets this back to 0, so one refusal decides the exit code whatever later steps do.
  report->exitCode = 1;
  return false;
}

}  // namespace

InitReport InitSettingsFolder(Environment& environment, FolderMaker& maker) {
  InitReport report;
  const std::string folder = UserSettingsFolder(environment);
  if (folder.empty()) {
    report.err =
        "wendalore --init: neither XDG_CONFIG_HOME nor HOME is an absolute path, so there is no "
        "folder of your own to make\n";
    report.exitCode = 1;
    return report;
  }
  if (!Note(maker.MakeFolder(folder), folder, "the settings home, read before the program's folder",
            &report)) {
    return report;
  }
  // The name is appended without a separator, so folder has to end in a slash. From here on a
  // refusal does not stop the remaining steps.
  Note(maker.MakeFile(folder + "Wendalore.ini", DefaultSettingsFile()), folder + "Wendalore.ini",
       "the default settings: names of days and months, the text colour", &report);
  Note(maker.MakeFolder(folder + "Calendar"), folder + "Calendar/",
       "empty: copy or link your .ics files into it", &report);
  Note(maker.MakeFile(folder + "layout.xml", StarterLayoutFile()), folder + "layout.xml",
       "a first layout: month name, month grid, today's date", &report);
  // The next step is shown only when every item was made or kept, because it tells the user to
  // render the layout just placed there.
  if (report.exitCode != 0) return report;
  report.out +=
      "\nNext: wendalore " + Escaped(folder) +
      "layout.xml\n"
      "  writes header.png, month.png and date.png beside the layout. Edit layout.xml to change\n"
      "  them (the examples in share/wendalore/examples/ where wendalore is installed, and\n"
      "  wendalore(1), show more); WENDALORE_LOG=1 in front explains each picture. Installed from\n"
      "  the package, it redraws them every ten minutes after\n"
      "  systemctl --user enable --now wendalore.timer\n";
  return report;
}

}  // namespace wendalore
