// The rendering frame: one element into one picture file, and the drawing operations that all
// element renderers share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "calendar/vocabulary.h"
#include "layout/element.h"
#include "layout/render_step.h"
#include "platform/drawing/drawing.h"
#include "platform/drawing/surface.h"
#include "platform/paths.h"
#include "platform/pictures/pictures.h"

namespace wendalore {

class AppointmentStore;
class ImageEncoderRegistry;

// The colour that marks background pixels; they become transparent in the written picture.
constexpr COLORREF TransparentKey = RGB(255, 0, 255);

// What the renderers draw with and write to; all of it lives for the whole run.
struct RenderServices {
  Graphics& graphics;  // the reference from which contexts, fonts and surfaces are made
  PictureLoader& pictures;
  ImageEncoderRegistry& encoders;
  AppointmentStore& appointments;
  RunPaths& paths;  // baseDirectory is read, outputPath set for every element
  const NameTables& names;
  TextColors& colors;
};

// Renders `spec` with its kind's renderer, writes the picture to the element's output path and
// deletes the surface.
void RenderElement(const ElementSpec* spec, RenderServices& services, SYSTEMTIME& now);

// The render step of the layout run.
class ElementRenderer final : public RenderStep {
 public:
  explicit ElementRenderer(RenderServices& services) : services_(services) {}
  void RenderElement(const ElementSpec* spec, SYSTEMTIME& now) override {
    wendalore::RenderElement(spec, services_, now);
  }

 private:
  RenderServices& services_;
};

std::unique_ptr<Surface> CreateSurface(Graphics& graphics, std::int32_t width, std::int32_t height);
void FillBackground(DrawingContext& dc, const RECT& rect);
// Null when there is no FontSpec or the font cannot be made.
std::unique_ptr<Font> CreateElementFont(Graphics& graphics, const FontSpec* font);
LogFont ElementLogFont(const FontSpec& font);
std::uint32_t AlignmentFlags(std::int32_t horizontal, std::uint32_t horizontalDefault,
                             std::int32_t vertical, std::uint32_t verticalDefault);
RECT CellRect(const RECT& base, std::int32_t dx, std::int32_t dy, std::int32_t width,
              std::int32_t height);

// A picture name resolved against the base directory; empty when the result would not fit.
std::u16string ResolvePictureName(const std::u16string& baseDirectory, const std::u16string& name);
// Sets *width and *height (each when not null) to the picture's size; leaves them as they were
// when the picture cannot be loaded.
void ImageFileSize(RenderServices& services, const std::u16string& name, std::int32_t* width,
                   std::int32_t* height);
// Draws the picture at its own size with its top-left corner at (x, y).
void DrawImageFile(RenderServices& services, DrawingContext& dc, std::int32_t x, std::int32_t y,
                   const std::u16string& name);

// The drawing frame of a renderer: a memory context with the element font selected; a surface
// once Attach gives it one. The destructor puts back and deletes what it holds, in the order
// font, surface, context.
class DrawingFrame {
 public:
  DrawingFrame(Graphics& graphics, const FontSpec* font);
  ~DrawingFrame();
  DrawingFrame(const DrawingFrame&) = delete;
  DrawingFrame& operator=(const DrawingFrame&) = delete;

  DrawingContext& dc() { return *dc_; }
  // Selects `surface` and fills {0, 0, width, height} with the transparent key.
  void Attach(Surface& surface);
  // Selects the surface out again; the caller keeps it.
  void Detach();

 private:
  std::unique_ptr<DrawingContext> dc_;
  std::unique_ptr<Font> font_;
  Font* previousFont_ = nullptr;
  Surface* previousSurface_ = nullptr;
  bool attached_ = false;
};

}  // namespace wendalore
