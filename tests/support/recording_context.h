// A drawing context that records the text colours set and draws nothing.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/drawing/drawing.h"

namespace wendalore::testing {

// Setting a colour updates `current` and extends `calls`, so a test can check both the colour left
// in force and the sequence that led there.
class ColorRecordingContext final : public DrawingContext {
 public:
  Font* SelectFont(Font*) override { return nullptr; }
  Surface* SelectSurface(Surface*) override { return nullptr; }
  // Restoring the returned colour is recorded too: from 0, setting 255 and then restoring leaves
  // `calls` as {255, 0}.
  COLORREF SetTextColor(COLORREF color) override {
    const COLORREF before = current;
    current = color;
    calls.push_back(color);
    return before;
  }
  COLORREF GetTextColor() const override { return current; }
  void SetBkModeTransparent() override {}
  void SetTextEffects(const TextEffects&) override {}
  void FillRect(const RECT&, COLORREF) override {}
  void ClearRect(const RECT&) override {}
  // The rectangle is left unchanged, even for a measuring call.
  int DrawText(std::u16string_view, RECT*, std::uint32_t) override { return 0; }
  bool DrawPicture(const Picture&, int, int) override { return true; }

  COLORREF current = 0;
  // Repeats are kept; the initial 0 is not listed.
  std::vector<COLORREF> calls;
};

}  // namespace wendalore::testing
