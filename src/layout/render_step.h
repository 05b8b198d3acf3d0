// The step of the layout run that turns one parsed element into its picture file.
#pragma once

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
  // written. `explain` takes the element's explanations.
  virtual bool RenderElement(const ElementSpec& spec, const SYSTEMTIME& now, Explain& explain) = 0;
};

}  // namespace wendalore
