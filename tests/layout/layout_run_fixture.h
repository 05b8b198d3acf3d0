// The layout run over documents in a scratch folder, with a render step and an explanation sink
// that keep what they are given.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "layout/layout_run.h"
#include "support/fake_services.h"
#include "support/recording_explain.h"
#include "support/recording_render.h"
#include "support/scratch_folder.h"

namespace wendalore::testing {

class LayoutRunTest : public ::testing::Test {
 protected:
  // Runs the layout text saved as `name` in the scratch folder, given by its absolute path.
  PictureCount Run(const std::string& text, const std::string& name = "layout.xml") {
    return Run(folder_.Write(name, text), u"/nonexistent/");
  }
  // Runs the layout at `layoutPath`, with what was explained before forgotten.
  PictureCount Run(const std::string& layoutPath, const std::u16string& baseDirectory) {
    explain_.lines.clear();
    return ProcessLayoutFile(std::u16string(layoutPath.begin(), layoutPath.end()), baseDirectory,
                             *xml_, clock_, render_, explain_);
  }
  std::vector<ElementKind> Kinds() const {
    std::vector<ElementKind> kinds;
    for (const auto& spec : render_.specs) kinds.push_back(spec.kind);
    return kinds;
  }

  ScratchFolder folder_;
  const std::unique_ptr<FileSystem> files_ = CreatePosixFileSystem();
  const std::unique_ptr<XmlParser> xml_ = CreateXmlParser(*files_);
  SteppingClock clock_{SYSTEMTIME{2008, 2, 0, 24, 10, 0, 0, 0}};
  RecordingRender render_;
  RecordingExplain explain_;
};

}  // namespace wendalore::testing
