// The wendalore program: renders the pictures of the layout document named on its command line.
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/explain_mode.h"
#include "app/init_folder.h"
#include "app/settings_home.h"
#include "app/startup.h"
#include "calendar/vocabulary.h"
#include "platform/appointments/appointments.h"
#include "platform/appointments/libical_store.h"
#include "platform/clock.h"
#include "platform/drawing/drawing.h"
#include "platform/environment.h"
#include "platform/explain.h"
#include "platform/files.h"
#include "platform/local_time.h"
#include "platform/pictures/encoders.h"
#include "platform/pictures/pictures.h"
#include "platform/process.h"
#include "platform/program.h"
#include "platform/text.h"
#include "platform/user_folders.h"
#include "platform/xml.h"
#include "render/element_renderer.h"
#include "render/holiday_calendars.h"

namespace {

constexpr char kUsageLine[] = "usage: wendalore LAYOUT | --help | --version | --init";

std::string Usage(const wendalore::SettingsHome& home) {
  // Shown on a terminal: a folder name can hold anything.
  const std::string folder = home.directory.empty()
                                 ? std::string("the program's own folder")
                                 : wendalore::Escaped(wendalore::Utf16ToUtf8(home.directory));
  return "Usage: wendalore LAYOUT\n"
         "       wendalore --init | --help | --version\n"
         "\n"
         "Renders every picture the XML layout document LAYOUT lists, for today, and writes each\n"
         "as a PNG file. With an absolute LAYOUT the files it names are found beside it; a\n"
         "relative LAYOUT, and the files it names, are found beside the program (not in the\n"
         "current folder). Later arguments are ignored. A run prints nothing and exits with 0;\n"
         "a picture that cannot be made is not written.\n"
         "\n"
         "Read from " +
         folder + "\n  (" + wendalore::Escaped(home.why) +
         "):\n"
         "  Wendalore.ini  names of days and months, the normal text colour (without it,\n"
         "                 nothing is drawn)\n"
         "  Calendar/      .ics files, also in subfolders: the appointments of icons and agendas\n"
         "The user's own folder, $XDG_CONFIG_HOME/wendalore/ (~/.config/wendalore/), is used\n"
         "whenever it exists; --init makes it, with the default settings, an empty Calendar/\n"
         "and a first layout.xml, and replaces nothing.\n"
         "\n"
         "Environment:\n"
         "  WENDALORE_LOG=1      explain on stderr why a picture is missing or surprising\n"
         "  WENDALORE_LOG=check  explain the same way, but write no file; exit with 1 when a\n"
         "                       picture would not be written or the layout cannot be read\n"
         "  TZ                   the time zone of today and of appointment times\n"
         "\n"
         "See wendalore(1).\n";
}

void Print(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

// A first argument of --help, --version or --init asks a question or for the settings folder;
// any other is a layout path. The exit code, or nullopt for a run.
std::optional<int> AnswerQuestion(const char* first, wendalore::Environment& environment,
                                  wendalore::ProgramFile& program) {
  using namespace wendalore;
  if (std::strcmp(first, "--help") == 0) {
    const std::unique_ptr<FileSystem> disk = CreatePosixFileSystem();
    Print(stdout, Usage(FindSettingsHome(environment, *disk, program)));
    return 0;
  }
  if (std::strcmp(first, "--version") == 0) {
    Print(stdout, "wendalore " WENDALORE_VERSION "\n");
    return 0;
  }
  if (std::strcmp(first, "--init") == 0) {
    const std::unique_ptr<FolderMaker> maker = CreatePosixFolderMaker();
    const InitReport report = InitSettingsFolder(environment, *maker);
    Print(stdout, report.out);
    Print(stderr, report.err);
    return report.exitCode;
  }
  return std::nullopt;
}

// An argument that looks like an option the program does not have: it is a layout path.
bool LooksLikeAnOption(const char* argument) { return argument[0] == '-'; }

// The exit code: 0, or for WENDALORE_LOG=check 1 when a picture would not be written or the
// layout could not be read.
int Run(int argc, char** argv, wendalore::Environment& environment, wendalore::ExplainMode mode,
        wendalore::ProgramFile& program) {
  using namespace wendalore;
  // Before any library is set up, so that none can print.
  const SettledProcess process;
  std::vector<std::u16string> arguments;
  arguments.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8ToUtf16(argv[i]));
  std::vector<const char16_t*> wideArgv;
  for (const auto& a : arguments) wideArgv.push_back(a.c_str());
  wideArgv.push_back(nullptr);

  // What the user asked to hear, and whether files may be written.
  SilentExplain silent;
  StderrExplain onStderr(process, /*thorough=*/mode == ExplainMode::kCheck);
  Explain& explain = mode == ExplainMode::kSilent ? static_cast<Explain&>(silent) : onStderr;
  const int failed = mode == ExplainMode::kCheck ? 1 : 0;
  // Nothing is set up without a layout to render.
  if (argc <= 1 || !argv[1]) {
    explain.Say(std::string("no layout named; ") + kUsageLine);
    return failed;
  }
  if (LooksLikeAnOption(argv[1])) {
    explain.Say(std::string("\"") + argv[1] + "\" is no option; it is read as a layout path (" +
                kUsageLine + ")");
  }
  const std::unique_ptr<FileSystem> disk = CreatePosixFileSystem();
  NoWriteFileSystem readOnly(*disk);
  FileSystem& files = mode == ExplainMode::kCheck ? static_cast<FileSystem&>(readOnly) : *disk;
  const SettingsHome home = FindSettingsHome(environment, files, program);

  // Today and the appointments' starts are read in the process's time zone.
  const std::unique_ptr<LocalZone> zone = CreateProcessZone();
  const std::unique_ptr<Clock> clock = CreateSystemClock(*zone);
  const std::unique_ptr<XmlParser> xml = CreateXmlParser(files);
  const std::unique_ptr<Graphics> graphics = CreateGraphics();
  const std::unique_ptr<PictureLoader> pictures = CreatePictureLoader(files);
  const std::unique_ptr<ImageEncoderRegistry> encoders = CreateEncoderRegistry(files);
  if (!graphics || !pictures || !encoders) return failed;
  // The user's calendar: the .ics files in the Calendar folder of the settings home, read at
  // the first search. It and every holiday calendar share the run's limits.
  CalendarRunLimits calendarLimits;
  const std::unique_ptr<AppointmentStore> store = CreateCalendarFolderStore(
      files, home.directory.empty() ? std::string() : Utf16ToUtf8(home.directory) + "Calendar",
      *zone, explain, &calendarLimits);
  if (!store) return failed;

  // The calendars that holidays attributes name, each file or folder read at its first use.
  StoreHolidayCalendars holidays(
      files, [&files, &zone, &explain, &calendarLimits](const std::u16string& path) {
        return CreateNamedCalendarStore(files, Utf16ToUtf8(path), *zone, explain, &calendarLimits);
      });

  RunPaths paths;
  Vocabulary vocabulary;
  ElementRenderer render(
      TextServices{*graphics, vocabulary.names, vocabulary.colors, &vocabulary.agenda}, *pictures,
      *store, holidays, *encoders);
  RunServices services{program, home, files, *xml, *clock, render, vocabulary, explain};
  PictureCount count;
  wmain(argc, wideArgv.data(), paths, services, &count);
  // A check writes nothing: a picture counts as written when nothing stood against its write.
  const int notWritten = count.notWritten - readOnly.WouldHaveWritten();
  return count.layoutRead && notWritten == 0 ? 0 : failed;
}

}  // namespace

int main(int argc, char** argv) {
  wendalore::ExplainMode mode = wendalore::ExplainMode::kSilent;
  try {
    const std::unique_ptr<wendalore::Environment> environment =
        wendalore::CreateProcessEnvironment();
    const std::unique_ptr<wendalore::ProgramFile> program = wendalore::CreateRunningProgramFile();
    if (argc > 1 && argv[1]) {
      if (const std::optional<int> answered = AnswerQuestion(argv[1], *environment, *program)) {
        return *answered;
      }
    }
    mode = wendalore::ReadExplainMode(*environment);
    return Run(argc, argv, *environment, mode, *program);
  } catch (...) {
    // Every way out of a run is silent and ends with 0; a check that could not finish failed.
  }
  return mode == wendalore::ExplainMode::kCheck ? 1 : 0;
}
