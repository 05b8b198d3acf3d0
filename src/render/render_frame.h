// The rendering frame: the services, drawing operations and explanations that every element
// renderer shares. It includes no other header of render/.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/vocabulary.h"
#include "layout/element.h"
#include "platform/drawing/drawing.h"
#include "platform/drawing/surface.h"
#include "platform/explain.h"
#include "platform/pictures/pictures.h"

namespace wendalore {

// What the renderers write text with; all of it lives for the whole run.
struct TextServices {
  Graphics& graphics;  // the reference from which contexts and fonts are made
  const NameTables& names;
  TextColors& colors;  // merged by Calendar and Date elements, in force for the ones after
  const AgendaWords* agendaWords = nullptr;  // the [Agenda] words; null: their defaults
};

// The picture files a layout names, resolved against the base directory and read by the loader.
struct PictureFiles {
  PictureLoader& loader;
  const std::u16string& baseDirectory;
};

void FillBackground(DrawingContext& dc, const RECT& rect);
// Null when there is no FontSpec or the font cannot be made.
std::unique_ptr<Font> CreateElementFont(Graphics& graphics, const std::optional<FontSpec>& font);
LogFont ElementLogFont(const FontSpec& font);
// The drawing layer's text effects for an element's style.
TextEffects TextEffectsOf(const TextStyle& style);
// The DT_ flags of a placement, each axis taking its default flag when no placement is given.
std::uint32_t AlignmentFlags(HorizontalAlign horizontal, std::uint32_t horizontalDefault,
                             VerticalAlign vertical, std::uint32_t verticalDefault);
RECT CellRect(const RECT& base, std::int32_t dx, std::int32_t dy, std::int32_t width,
              std::int32_t height);

// A picture name resolved against the base directory; empty when the result would not fit.
std::u16string ResolvePictureName(const std::u16string& baseDirectory, const std::u16string& name);
// Draws the picture `name` at its own size centred on a cell of `width` x `height` whose top-left
// corner is (left, top), moved by (dx, dy), and explains it as ExplainPicture does; nothing is
// drawn when the picture cannot be loaded.
void DrawPictureCentred(const PictureFiles& pictures, DrawingContext& dc, std::int32_t left,
                        std::int32_t top, std::int32_t width, std::int32_t height, std::int32_t dx,
                        std::int32_t dy, const std::u16string& name, std::string_view what,
                        Explain& explain);
// The picture `name` resolved against the base directory, or why there is none.
ErrorOr<PictureLoader::Loaded> LoadPictureFile(const PictureFiles& pictures,
                                               const std::u16string& name);
// Whether any pixel changed, as DrawingContext::DrawPicture says.
bool DrawPictureCentred(DrawingContext& dc, std::int32_t left, std::int32_t top, std::int32_t width,
                        std::int32_t height, std::int32_t dx, std::int32_t dy,
                        const Picture& picture);
// Says why the picture `name` (`what` names it: "todayimage") was not drawn, or that it is drawn
// but not kept for the rest of the run.
void ExplainPicture(const PictureFiles& pictures, std::string_view what, const std::u16string& name,
                    const ErrorOr<PictureLoader::Loaded>& loaded, Explain& explain);
void ExplainSurfaceRefused(std::int32_t width, std::int32_t height, Explain& explain);
// Says so when text is to be drawn in the transparent key, where it cannot show (it does in a
// picture of real alpha, which `style` asks for with antialias).
void ExplainTextColor(const TextStyle& style, COLORREF color, std::string_view what,
                      Explain& explain);

// The drawing frame of a renderer: a memory context with the element font selected; a surface
// once Attach gives it one. The destructor puts back and deletes what it holds, in the order
// font, surface, context.
class DrawingFrame {
 public:
  // `explain` hears which face the font draws with. Text is drawn as `style` says; with
  // anti-aliasing the surface attached has real alpha.
  DrawingFrame(Graphics& graphics, const std::optional<FontSpec>& font, Explain& explain,
               const TextStyle& style = {});
  ~DrawingFrame();
  DrawingFrame(const DrawingFrame&) = delete;
  DrawingFrame& operator=(const DrawingFrame&) = delete;

  DrawingContext& dc() { return *dc_; }
  // Selects `surface` and fills {0, 0, width, height} with the transparent key, or makes it
  // fully transparent when it is to have real alpha.
  void Attach(Surface& surface);
  // Selects the surface out again; the caller keeps it.
  void Detach();

 private:
  std::unique_ptr<DrawingContext> dc_;
  std::unique_ptr<Font> font_;
  bool realAlpha_ = false;
  Font* previousFont_ = nullptr;
  Surface* previousSurface_ = nullptr;
  bool attached_ = false;
};

}  // namespace wendalore
