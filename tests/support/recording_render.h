// A render step that keeps a copy of every element it is handed, with the time it came with, and
// runs out of memory on demand.
#pragma once

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "layout/element.h"
#include "layout/render_step.h"
#include "platform/clock.h"

namespace wendalore::testing {

class RecordingRender final : public RenderStep {
 public:
  void RenderElement(const ElementSpec& spec, const SYSTEMTIME& now) override {
    if (outOfMemoryOn && spec.file == outOfMemoryOn) throw std::bad_alloc();
    specs.push_back(spec);
    times.push_back(now);
  }
  std::vector<ElementSpec> specs;
  std::vector<SYSTEMTIME> times;
  // The element whose file this is is not kept: rendering it throws std::bad_alloc.
  std::optional<std::u16string> outOfMemoryOn;
};

// A clock that starts at a fixed time and moves one second on at every reading.
class SteppingClock final : public Clock {
 public:
  explicit SteppingClock(SYSTEMTIME start) : now_(start) {}
  SYSTEMTIME GetLocalTime() override {
    ++readings;
    SYSTEMTIME t = now_;
    now_.wSecond = static_cast<std::uint16_t>((now_.wSecond + 1) % 60);
    return t;
  }
  int readings = 0;

 private:
  SYSTEMTIME now_;
};

}  // namespace wendalore::testing
