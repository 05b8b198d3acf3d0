// Drawing: memory drawing contexts with a selected font and surface, fonts, text and fills.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/drawing/surface.h"
#include "platform/types.h"

namespace wendalore {

class Picture;

struct LogFont {
  std::int32_t lfHeight = 0;  // negative: character height in pixels
  std::int32_t lfWidth = 0;
  std::int32_t lfEscapement = 0;
  std::int32_t lfOrientation = 0;
  std::int32_t lfWeight = 0;  // 700 bold, 900 black; 0 or less: 400
  std::uint8_t lfItalic = 0;
  std::uint8_t lfUnderline = 0;
  std::uint8_t lfStrikeOut = 0;
  std::uint8_t lfCharSet = 0;  // DEFAULT_CHARSET for element fonts; not read
  std::uint8_t lfOutPrecision = 0;
  std::uint8_t lfClipPrecision = 0;
  std::uint8_t lfQuality = 0;
  std::uint8_t lfPitchAndFamily = 0;
  char16_t lfFaceName[32] = {};
};
constexpr std::uint8_t DEFAULT_CHARSET = 1;

// The face of a fresh context's font, which fontconfig resolves to the Japanese gothic face.
constexpr std::u16string_view kDefaultFaceName = u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";

// How a context draws text. The default is the one-bit drawing of a keyed surface: every pixel
// is untouched or exactly a colour. With `antialias` glyphs are drawn with their grey coverage
// as alpha, over a surface of real alpha (Surface::UseRealAlpha). A halo of `outline` around the
// glyphs, `outlineWidth` pixels wide, and a drop shadow of `shadow` beneath them, moved by
// (`shadowX`, `shadowY`), are drawn in either mode; a line's measured extent grows by what they
// need and the text sits inside it.
struct TextEffects {
  bool antialias = false;
  std::optional<COLORREF> outline;
  int outlineWidth = 1;
  std::optional<COLORREF> shadow;
  int shadowX = 1;
  int shadowY = 1;
};

// Widest halo and farthest shadow drawn, in pixels; larger values are held at these.
constexpr int kMaxOutlineWidth = 16;
constexpr int kMaxShadowOffset = 64;

// A font made by Graphics::CreateFontIndirect. Owned by its maker's caller; it must outlive
// every context it is selected into.
class Font {
 public:
  Font() = default;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  virtual ~Font() = default;
};

// A memory drawing context. A fresh context has its default font selected ("ＭＳ ゴシック",
// 16 pixels high, weight 400), no surface (drawing does nothing, measuring works), text colour
// black and opaque background mode. Text never fills behind itself, whatever the mode.
class DrawingContext {
 public:
  DrawingContext() = default;
  DrawingContext(const DrawingContext&) = delete;
  DrawingContext& operator=(const DrawingContext&) = delete;
  virtual ~DrawingContext() = default;

  // Selects `font` (null: the context's default font); returns the font selected before
  // (null for the default font).
  virtual Font* SelectFont(Font* font) = 0;
  // Selects `surface` (null: the default, no surface); returns the surface selected before.
  virtual Surface* SelectSurface(Surface* surface) = 0;
  // Returns the colour set before.
  virtual COLORREF SetTextColor(COLORREF color) = 0;
  virtual COLORREF GetTextColor() const = 0;
  // Transparent: text is drawn without filling behind it.
  virtual void SetBkModeTransparent() = 0;
  // How text drawn and measured afterwards is drawn; a fresh context has the default effects.
  virtual void SetTextEffects(const TextEffects& effects) = 0;
  // Every pixel of `rect` (clipped to the surface) becomes `color`, opaque.
  virtual void FillRect(const RECT& rect, COLORREF color) = 0;
  // Every pixel of `rect` (clipped to the surface) becomes background: kTransparentKey on a
  // keyed surface, fully transparent on one of real alpha.
  virtual void ClearRect(const RECT& rect) = 0;
  // A single line of text, up to its first NUL, with the DT_ flags used by the system. Its
  // extent is the sum of its advances wide and the font's ascent plus descent high. With
  // DT_CALCRECT nothing is drawn and rect->right, rect->bottom become left + width and
  // top + height of the text. Otherwise the text is placed in *rect by the alignment flags
  // (centred: (rect size - text size) / 2, truncated, from the left or top) with its baseline
  // the ascent below the placed top, and clipped to the rectangle and the surface. Every pixel
  // drawn is exactly the text colour. Returns the text height. Text effects (SetTextEffects)
  // change this as they say.
  virtual int DrawText(std::u16string_view text, RECT* rect, std::uint32_t flags) = 0;
  // Draws `picture` at its own size with its top-left corner at (x, y), clipped to the surface.
  // Over a pixel that still holds kTransparentKey a picture pixel of alpha 128 or more is copied
  // opaque and a more transparent one is left out; over any other pixel it is blended by its
  // alpha. On a surface of real alpha the picture is composited over what is there by its alpha,
  // the key playing no part. Returns whether any pixel changed: drawn again at once, a picture
  // that changed none changes none.
  virtual bool DrawPicture(const Picture& picture, int x, int y) = 0;
};

// The screen context's role: the reference from which memory contexts and fonts are made. It
// must outlive every context and font it makes.
class Graphics {
 public:
  Graphics() = default;
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  virtual ~Graphics() = default;

  virtual std::unique_ptr<DrawingContext> CreateCompatibleDC() = 0;
  // Null when no font can be made. The character height in pixels is -lfHeight (a positive
  // lfHeight counts the same, 0 is 16); weight 700 is bold and 900 black.
  virtual std::unique_ptr<Font> CreateFontIndirect(const LogFont& logFont) = 0;
  // The family name of the installed face `font` draws with first (null: a fresh context's
  // default font), for explanations; empty when there is none.
  virtual std::string FaceFamily(const Font* font) = 0;
  // The same face by its full name with the weight drawn ("DejaVu Sans Bold, weight 700", and
  // ", emboldened to 900" when the weight asked for is made up); empty when there is none.
  virtual std::string FaceDescription(const Font* font) = 0;
};

// The real set: raster contexts over surfaces, faces found by fontconfig, shaped by HarfBuzz and
// rasterised by FreeType without anti-aliasing. Font set-up happens once, at the first font or
// text call, and opened faces are kept for the Graphics' lifetime.
std::unique_ptr<Graphics> CreateGraphics();

}  // namespace wendalore
