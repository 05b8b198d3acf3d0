// The wendalore program: renders the pictures of the layout document named on its command line.
#include <exception>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/text.h"

namespace {

// Until the renderers are in place, each element is parsed and then passed over.
class NoRender final : public wendalore::RenderStep {
 public:
  void RenderElement(const wendalore::ElementSpec*, wendalore::SYSTEMTIME&) override {}
};

}  // namespace

int main(int argc, char** argv) {
  try {
    std::vector<std::u16string> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) arguments.push_back(wendalore::Utf8ToUtf16(argv[i]));
    std::vector<const char16_t*> wideArgv;
    for (const auto& a : arguments) wideArgv.push_back(a.c_str());
    wideArgv.push_back(nullptr);

    NoRender render;
    wendalore::RunPaths paths;
    wendalore::RunServices services{wendalore::RunningProgram(), wendalore::RealFileSystem(),
                                    wendalore::LibXmlParser(), wendalore::SystemClock(), render};
    wendalore::wmain(argc, wideArgv.data(), paths, services);
  } catch (...) {
    // Every way out of a run is silent and ends with 0.
  }
  return 0;
}
