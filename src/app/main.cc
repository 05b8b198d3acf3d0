// The wendalore program: renders the pictures of the layout document named on its command line.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/explain_mode.h"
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
#include "platform/xml.h"
#include "render/element_renderer.h"
#include "render/holiday_calendars.h"

namespace {

// The folder the settings and the calendar are read from, as the user would look for it.
std::string ProgramFolder(wendalore::ProgramFile& program) {
  std::u16string directory;
  wendalore::GetModuleDirectory(program, &directory);
  // Shown on a terminal: a folder name can hold anything.
  return directory.empty() ? std::string("the program's own folder")
                           : wendalore::Escaped(wendalore::Utf16ToUtf8(directory));
}

std::string Usage(wendalore::ProgramFile& program) {
  const std::string folder = ProgramFolder(program);
  return "Usage: wendalore LAYOUT\n"
         "       wendalore --help | --version\n"
         "\n"
         "Renders every picture the XML layout document LAYOUT lists, for today, and writes each\n"
         "as a PNG file. With an absolute LAYOUT the files it names are found beside it; a\n"
         "relative LAYOUT, and the files it names, are found beside the program (not in the\n"
         "current folder). Later arguments are ignored. A run prints nothing and exits with 0;\n"
         "a picture that cannot be made is not written.\n"
         "\n"
         "Read from " +
         folder +
         ":\n"
         "  Wendalore.ini  names of days and months, the normal text colour (without it,\n"
         "                 nothing is drawn)\n"
         "  Calendar/      .ics files, also in subfolders, whose appointments get icons\n"
         "\n"
         "Environment:\n"
         "  WENDALORE_LOG=1      explain on stderr why a picture is missing or surprising\n"
         "  WENDALORE_LOG=check  explain the same way, but write no file\n"
         "  TZ                   the time zone of today and of appointment times\n"
         "\n"
         "See wendalore(1).\n";
}

// A first argument of --help or --version asks a question; any other is a layout path.
bool AnswerQuestion(const char* first, wendalore::ProgramFile& program) {
  std::string answer;
  if (std::strcmp(first, "--help") == 0) {
    answer = Usage(program);
  } else if (std::strcmp(first, "--version") == 0) {
    answer = "wendalore " WENDALORE_VERSION "\n";
  } else {
    return false;
  }
  std::fwrite(answer.data(), 1, answer.size(), stdout);
  std::fflush(stdout);
  return true;
}

void Run(int argc, char** argv, wendalore::ProgramFile& program) {
  using namespace wendalore;
  // Before any library is set up, so that none can print.
  const SettledProcess process;
  std::vector<std::u16string> arguments;
  arguments.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8ToUtf16(argv[i]));
  std::vector<const char16_t*> wideArgv;
  for (const auto& a : arguments) wideArgv.push_back(a.c_str());
  wideArgv.push_back(nullptr);
  // Nothing is set up without a layout to render.
  if (argc <= 1) return;

  // What the user asked to hear, and whether files may be written.
  const std::unique_ptr<Environment> environment = CreateProcessEnvironment();
  const ExplainMode mode = ReadExplainMode(*environment);
  SilentExplain silent;
  StderrExplain onStderr(process);
  Explain& explain = mode == ExplainMode::kSilent ? static_cast<Explain&>(silent) : onStderr;
  const std::unique_ptr<FileSystem> disk = CreatePosixFileSystem();
  NoWriteFileSystem readOnly(*disk);
  FileSystem& files = mode == ExplainMode::kCheck ? static_cast<FileSystem&>(readOnly) : *disk;

  // Today and the appointments' starts are read in the process's time zone.
  const std::unique_ptr<LocalZone> zone = CreateProcessZone();
  const std::unique_ptr<Clock> clock = CreateSystemClock(*zone);
  const std::unique_ptr<XmlParser> xml = CreateXmlParser(files);
  const std::unique_ptr<Graphics> graphics = CreateGraphics();
  const std::unique_ptr<PictureLoader> pictures = CreatePictureLoader(files);
  const std::unique_ptr<ImageEncoderRegistry> encoders = CreateEncoderRegistry(files);
  if (!graphics || !pictures || !encoders) return;
  // The user's calendar: the .ics files in the Calendar folder beside the program, read at the
  // first search. It and every holiday calendar share the run's limits.
  CalendarRunLimits calendarLimits;
  std::u16string programDirectory;
  GetModuleDirectory(program, &programDirectory);
  const std::unique_ptr<AppointmentStore> store = CreateCalendarFolderStore(
      files, programDirectory.empty() ? std::string() : Utf16ToUtf8(programDirectory) + "Calendar",
      *zone, explain, &calendarLimits);
  if (!store) return;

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
  RunServices services{program, files, *xml, *clock, render, vocabulary, explain};
  wmain(argc, wideArgv.data(), paths, services);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::unique_ptr<wendalore::ProgramFile> program = wendalore::CreateRunningProgramFile();
    if (argc > 1 && argv[1] && AnswerQuestion(argv[1], *program)) return 0;
    Run(argc, argv, *program);
  } catch (...) {
    // Every way out of a run is silent and ends with 0.
  }
  return 0;
}
