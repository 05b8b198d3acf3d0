// Fonts and lines of text: faces from the font catalog, shaped by HarfBuzz and rasterised by
// FreeType without anti-aliasing. Everything costly is done once per run and kept here.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/drawing/drawing.h"

namespace wendalore {

class FontCatalog;
struct FaceChoice;
struct FontInstance;
struct SizedFace;

// Largest character height a font may have, in pixels; larger requests make no font.
constexpr int kMaxFontHeight = 2048;

// A glyph picture, rows top first: one-bit, eight pixels a byte with the leftmost in the high
// bit, or grey, a byte of coverage (0 to 255) a pixel.
struct GlyphImage {
  int left = 0;  // from the pen position to the first column
  int top = 0;   // from the baseline up to the first row
  int width = 0;
  int rows = 0;
  int pitch = 0;
  bool grey = false;
  std::vector<std::uint8_t> bits;

  bool Set(int x, int y) const { return (bits[y * pitch + x / 8] >> (7 - x % 8)) & 1; }
  std::uint8_t Coverage(int x, int y) const {
    if (grey) return bits[y * pitch + x];
    return Set(x, y) ? 255 : 0;
  }
};

// One glyph of a line; positions in 1/64 pixel from the line's origin on the baseline, y up.
struct PlacedGlyph {
  SizedFace* face = nullptr;
  std::uint32_t glyph = 0;
  std::int64_t x = 0;
  std::int64_t y = 0;
};

struct TextLine {
  std::int64_t width = 0;  // whole pixels: the sum of the shaped advances
  int ascent = 0;
  int descent = 0;
  std::vector<PlacedGlyph> glyphs;
};

class TextEngine {
 public:
  TextEngine();
  ~TextEngine();
  TextEngine(const TextEngine&) = delete;
  TextEngine& operator=(const TextEngine&) = delete;

  // A font for `logFont`, or null when its height is out of range or no face can be opened.
  std::unique_ptr<Font> CreateFont(const LogFont& logFont);

  // Lays out one line of `text` (up to its first NUL) in `font`, or in the default font when
  // `font` is null or not one of this engine's. An empty line when no font can be had.
  void Layout(const Font* font, std::u16string_view text, TextLine* line);

  // The picture of a glyph of a laid-out line, valid until the next call; null for none.
  // `grey`: with its grey coverage, hinted as fontconfig says for the face; otherwise one-bit.
  // Both are placed by the same advances, so a line has the same extent either way.
  const GlyphImage* Image(const PlacedGlyph& glyph, bool grey = false);

  // The family name of the face `font` draws with first; empty for a font of another engine.
  static std::string FamilyName(const Font& font);
  // The full name of that face with the weight drawn, as Graphics::FaceDescription gives it.
  static std::string Description(const Font& font);
  // The family name of the face the default font draws with first; empty when there is none.
  std::string DefaultFamilyName();
  std::string DefaultDescription();

 private:
  bool Ready();
  FontInstance* Instance(const std::string& family, int weight, int height);
  FontInstance* DefaultInstance();
  SizedFace* FaceAt(FontInstance& instance, std::size_t index);
  SizedFace* OpenSized(const FaceChoice& choice, int height, int strength);

  struct Resources;
  std::unique_ptr<Resources> resources_;
  bool tried_ = false;
};

}  // namespace wendalore
