// The render step of the layout run: each element drawn by its kind's renderer and written to
// its output path. Nothing else in render/ includes this header: it stands on top of the
// renderers.
#pragma once

#include <string>

#include "layout/element.h"
#include "layout/render_step.h"
#include "platform/appointments/appointments.h"
#include "platform/explain.h"
#include "platform/pictures/encoders.h"
#include "platform/pictures/pictures.h"
#include "render/holiday_calendars.h"
#include "render/render_frame.h"

namespace wendalore {

// Where an element's picture goes: the path as the element writes it, empty without a file
// attribute; `fits` false when it is too long to be used (it is never cut and used).
struct OutputPath {
  std::u16string path;
  bool fits = false;
};
OutputPath OutputPathOf(const ElementSpec& spec, const std::u16string& baseDirectory);

// Everything it is given lives for the whole run.
class ElementRenderer final : public RenderStep {
 public:
  ElementRenderer(const TextServices& text, PictureLoader& pictures, AppointmentStore& appointments,
                  HolidayCalendars& holidays, ImageEncoderRegistry& encoders)
      : text_(text),
        pictures_(pictures),
        appointments_(appointments),
        holidays_(holidays),
        encoders_(encoders) {}
  bool RenderElement(const ElementSpec& spec, const SYSTEMTIME& now,
                     const std::u16string& baseDirectory, Explain& explain) override;

 private:
  TextServices text_;
  PictureLoader& pictures_;
  AppointmentStore& appointments_;
  HolidayCalendars& holidays_;
  ImageEncoderRegistry& encoders_;
};

}  // namespace wendalore
