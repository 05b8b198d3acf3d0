// The wendalore program: renders the pictures of the layout document named on its command line.
#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "calendar/vocabulary.h"
#include "platform/appointments/appointments.h"
#include "platform/appointments/libical_store.h"
#include "platform/drawing/drawing.h"
#include "platform/pictures/encoders.h"
#include "platform/pictures/pictures.h"
#include "platform/process.h"
#include "platform/text.h"
#include "render/render_frame.h"

namespace {

void Run(int argc, char** argv) {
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

  const std::unique_ptr<Graphics> graphics = CreateGraphics();
  const std::unique_ptr<PictureLoader> pictures = CreatePictureLoader();
  const std::unique_ptr<ImageEncoderRegistry> encoders = CreateEncoderRegistry();
  if (!graphics || !pictures || !encoders) return;
  // The user's calendar: the .ics files in the Calendar folder beside the program, read at the
  // first search.
  std::u16string programDirectory;
  GetModuleDirectory(RunningProgram(), &programDirectory);
  const std::unique_ptr<AppointmentStore> store = CreateCalendarFolderStore(
      programDirectory.empty() ? std::string() : Utf16ToUtf8(programDirectory) + "Calendar");
  if (!store) return;
  AppointmentStore& appointments = *store;

  RunPaths paths;
  Vocabulary vocabulary;
  RenderServices renderServices{*graphics, *pictures,        *encoders,        appointments,
                                paths,     vocabulary.names, vocabulary.colors};
  ElementRenderer render(renderServices);
  RunServices services{RunningProgram(), RealFileSystem(), LibXmlParser(),
                       SystemClock(),    render,           vocabulary};
  wmain(argc, wideArgv.data(), paths, services);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Run(argc, argv);
  } catch (...) {
    // Every way out of a run is silent and ends with 0.
  }
  return 0;
}
