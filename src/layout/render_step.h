// The step of the layout run that turns one parsed element into its picture file.
#pragma once

#include <string>

#include "layout/element.h"
#include "platform/explain.h"
#include "platform/types.h"

namespace wendalore {

class RenderStep {
 public:
  RenderStep() = default;
  RenderStep(const RenderStep&) = delete;
  RenderStep& operator=(const RenderStep&) = delete;
  virtual ~RenderStep() = default;
  // Renders `spec` for the local time `now` and writes its file; true when the file was
  // written. Relative names of the layout (pictures, calendars, the output) are read against
  // `baseDirectory`. `explain` takes the element's explanations.
  virtual bool RenderElement(const ElementSpec& spec, const SYSTEMTIME& now,
                             const std::u16string& baseDirectory, Explain& explain) = 0;
};

}  // namespace wendalore
