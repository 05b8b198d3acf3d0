// A render step that keeps a copy of every element it is handed, with the time it came with, and
// runs out of memory on demand.
#pragma once

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "layout/element.h"
#include "layout/render_step.h"

namespace wendalore::testing {

class RecordingRender final : public RenderStep {
 public:
  bool RenderElement(const ElementSpec& spec, const SYSTEMTIME& now,
                     const std::u16string& baseDirectory, Explain& explain) override {
    if (outOfMemoryOn && spec.file == outOfMemoryOn) throw std::bad_alloc();
    specs.push_back(spec);
    times.push_back(now);
    baseDirectories.push_back(baseDirectory);
    explain.Say("rendered");
    return writes;
  }
  // What every element's write gives.
  bool writes = true;
  std::vector<ElementSpec> specs;
  std::vector<SYSTEMTIME> times;
  std::vector<std::u16string> baseDirectories;
  // The element whose file this is is not kept: rendering it throws std::bad_alloc.
  std::optional<std::u16string> outOfMemoryOn;
};

}  // namespace wendalore::testing
