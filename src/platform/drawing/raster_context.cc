#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "platform/drawing/drawing.h"
#include "platform/drawing/freetype_text.h"
#include "platform/int32.h"
#include "platform/pictures/pictures.h"

namespace wendalore {
namespace {

constexpr std::uint32_t kKeyPixel = PixelOf(kTransparentKey);

// A half-open pixel box; empty when right <= left or bottom <= top.
struct Box {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t right = 0;
  std::int64_t bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
};

Box Intersection(const Box& a, const Box& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

Box ClipToSurface(const RECT& rect, const Surface& surface) {
  return {std::max<std::int64_t>(rect.left, 0), std::max<std::int64_t>(rect.top, 0),
          std::min<std::int64_t>(rect.right, surface.Width()),
          std::min<std::int64_t>(rect.bottom, surface.Height())};
}

std::uint32_t Blend(std::uint32_t source, std::uint32_t destination, std::uint32_t alpha) {
  std::uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::uint32_t s = (source >> shift) & 255;
    const std::uint32_t d = (destination >> shift) & 255;
    result |= ((s * alpha + d * (255 - alpha) + 127) / 255) << shift;
  }
  return result;
}

// `color` (0x00RRGGBB) with coverage `alpha` composited over the straight-alpha pixel `under`.
std::uint32_t Over(std::uint32_t under, std::uint32_t color, std::uint32_t alpha) {
  if (alpha == 0) return under;
  const std::uint32_t underAlpha = under >> 24;
  // Over nothing, or covering it whole, the colour is exactly the one drawn.
  if (alpha == 255 || underAlpha == 0) return (alpha << 24) | (color & 0x00FFFFFF);
  const std::uint32_t kept = underAlpha * (255 - alpha);  // what shows of `under`, times 255
  const std::uint32_t total = alpha * 255 + kept;         // the result's alpha, times 255
  std::uint32_t result = ((total + 127) / 255) << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::uint32_t s = (color >> shift) & 255;
    const std::uint32_t d = (under >> shift) & 255;
    result |= ((s * alpha * 255 + d * kept + total / 2) / total) << shift;
  }
  return result;
}

// What text effects add around a line's extent, in pixels.
struct EffectMargins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

int OutlineReach(const TextEffects& effects) {
  return effects.outline ? std::clamp(effects.outlineWidth, 0, kMaxOutlineWidth) : 0;
}

EffectMargins MarginsOf(const TextEffects& effects) {
  const int outline = OutlineReach(effects);
  EffectMargins m{outline, outline, outline, outline};
  if (effects.shadow) {
    const int dx = std::clamp(effects.shadowX, -kMaxShadowOffset, kMaxShadowOffset);
    const int dy = std::clamp(effects.shadowY, -kMaxShadowOffset, kMaxShadowOffset);
    (dx < 0 ? m.left : m.right) += dx < 0 ? -dx : dx;
    (dy < 0 ? m.top : m.bottom) += dy < 0 ? -dy : dy;
  }
  return m;
}

// One neighbour of a halo's disc, `distance` pixels from its centre.
struct DiscPoint {
  int dx = 0;
  int dy = 0;
  double distance = 0;
};

// The pixels at most radius + 1 from a pixel.
std::vector<DiscPoint> Disc(int radius) {
  std::vector<DiscPoint> disc;
  for (int dy = -radius - 1; dy <= radius + 1; ++dy) {
    for (int dx = -radius - 1; dx <= radius + 1; ++dx) {
      const double distance = std::sqrt(static_cast<double>(dx * dx + dy * dy));
      if (distance <= radius + 1.0) disc.push_back({dx, dy, distance});
    }
  }
  return disc;
}

// How much of the pixel `distance` away a halo of `radius` covers around a glyph pixel of
// `coverage`. One-bit: whole up to radius + 1/2. Grey: the coverage read as how far the glyph's
// edge reaches into its pixel, so that the halo is `radius` wide beyond that edge, smoothly.
std::uint32_t HaloCoverage(int radius, double distance, std::uint32_t coverage, bool grey) {
  if (!grey) return coverage >= 128 && distance <= radius + 0.5 ? 255 : 0;
  const double reach = std::clamp(radius + coverage / 255.0 - distance, 0.0, 1.0);
  return static_cast<std::uint32_t>(reach * 255 + 0.5);
}

class RasterContext final : public DrawingContext {
 public:
  explicit RasterContext(TextEngine& engine) : engine_(engine) {}

  Font* SelectFont(Font* font) override { return std::exchange(font_, font); }
  Surface* SelectSurface(Surface* surface) override { return std::exchange(surface_, surface); }
  COLORREF SetTextColor(COLORREF color) override { return std::exchange(textColor_, color); }
  COLORREF GetTextColor() const override { return textColor_; }
  // Text never fills behind itself, so there is no other mode to leave.
  void SetBkModeTransparent() override {}
  void SetTextEffects(const TextEffects& effects) override {
    effects_ = effects;
    margins_ = MarginsOf(effects);
    plain_ = !effects.antialias && !effects.outline && !effects.shadow;
    shadowX_ =
        effects.shadow ? std::clamp(effects.shadowX, -kMaxShadowOffset, kMaxShadowOffset) : 0;
    shadowY_ =
        effects.shadow ? std::clamp(effects.shadowY, -kMaxShadowOffset, kMaxShadowOffset) : 0;
  }

  void FillRect(const RECT& rect, COLORREF color) override {
    if (!surface_) return;
    Fill(rect, PixelOf(color) | (surface_->HasRealAlpha() ? 0xFF000000u : 0u));
  }

  void ClearRect(const RECT& rect) override {
    if (!surface_) return;
    Fill(rect, surface_->HasRealAlpha() ? 0u : kKeyPixel);
  }

  int DrawText(std::u16string_view text, RECT* rect, std::uint32_t flags) override {
    if (!rect) return 0;
    engine_.Layout(font_, text, &line_);
    // The halo and the shadow widen the line's box; the text sits inside it.
    const std::int64_t width = line_.width + margins_.left + margins_.right;
    const std::int64_t height =
        static_cast<std::int64_t>(line_.ascent) + line_.descent + margins_.top + margins_.bottom;
    if (flags & DT_CALCRECT) {
      rect->right = Saturate32(rect->left + width);
      rect->bottom = Saturate32(rect->top + height);
      return static_cast<int>(height);
    }
    if (!surface_) return static_cast<int>(height);

    std::int64_t x = rect->left;
    if (flags & DT_CENTER) {
      x = rect->left + (static_cast<std::int64_t>(rect->right) - rect->left - width) / 2;
    } else if (flags & DT_RIGHT) {
      x = rect->right - width;
    }
    std::int64_t y = rect->top;
    if (flags & DT_VCENTER) {
      y = rect->top + (static_cast<std::int64_t>(rect->bottom) - rect->top - height) / 2;
    } else if (flags & DT_BOTTOM) {
      y = rect->bottom - height;
    }
    const Box clip = ClipToSurface(*rect, *surface_);
    if (plain_) {
      DrawLine(clip, x, y + line_.ascent);
    } else {
      DrawLineWithEffects(clip, x + margins_.left, y + margins_.top + line_.ascent);
    }
    return static_cast<int>(height);
  }

  bool DrawPicture(const Picture& picture, int x, int y) override {
    if (!surface_ || picture.Width() <= 0 || picture.Height() <= 0) return false;
    const std::size_t pictureWidth = static_cast<std::size_t>(picture.Width());
    if (picture.Pixels().size() / pictureWidth < static_cast<std::size_t>(picture.Height())) {
      return false;
    }
    const RECT area{x, y, Saturate32(static_cast<std::int64_t>(x) + picture.Width()),
                    Saturate32(static_cast<std::int64_t>(y) + picture.Height())};
    const Box box = ClipToSurface(area, *surface_);
    std::uint32_t changed = 0;
    for (std::int64_t py = box.top; py < box.bottom; ++py) {
      const std::uint32_t* source =
          picture.Pixels().data() + static_cast<std::size_t>(py - y) * pictureWidth;
      std::uint32_t* row = &surface_->At(0, static_cast<int>(py));
      for (std::int64_t px = box.left; px < box.right; ++px) {
        const std::uint32_t pixel = source[px - x];
        const std::uint32_t alpha = pixel >> 24;
        const std::uint32_t before = row[px];
        if (surface_->HasRealAlpha()) {
          row[px] = Over(before, pixel, alpha);
        } else if (before == kKeyPixel) {
          if (alpha >= 128) row[px] = pixel & 0x00FFFFFF;
        } else {
          row[px] = Blend(pixel, before, alpha);
        }
        changed |= row[px] ^ before;
      }
    }
    return changed != 0;
  }

 private:
  // Every pixel of `rect` inside the surface becomes `pixel`.
  void Fill(const RECT& rect, std::uint32_t pixel) {
    const Box box = ClipToSurface(rect, *surface_);
    if (box.Empty()) return;
    for (std::int64_t y = box.top; y < box.bottom; ++y) {
      std::uint32_t* row = &surface_->At(0, static_cast<int>(y));
      std::fill(row + box.left, row + box.right, pixel);
    }
  }

  // Sets every pixel of the laid-out line that falls inside `clip`, the line's origin at
  // (originX, baseline).
  void DrawLine(const Box& clip, std::int64_t originX, std::int64_t baseline) {
    if (clip.Empty()) return;
    const std::uint32_t pixel = PixelOf(textColor_);
    ForEachGlyphImage(clip, originX, baseline, false, [&](const GlyphImage& image, const Box& at) {
      const Box part = Intersection(clip, at);
      for (std::int64_t py = part.top; py < part.bottom; ++py) {
        std::uint32_t* row = &surface_->At(0, static_cast<int>(py));
        for (std::int64_t px = part.left; px < part.right; ++px) {
          if (image.Set(static_cast<int>(px - at.left), static_cast<int>(py - at.top))) {
            row[px] = pixel;
          }
        }
      }
    });
  }

  // Calls place(image, at) for each glyph of the laid-out line drawn at (originX, baseline) that
  // may reach `clip`, with its picture (grey or one-bit) and the pixels that picture covers.
  template <typename Place>
  void ForEachGlyphImage(const Box& clip, std::int64_t originX, std::int64_t baseline, bool grey,
                         Place place) {
    // Glyphs this far off the clip box cannot reach it; they are not even rasterised.
    const std::int64_t reach = 4 * static_cast<std::int64_t>(kMaxFontHeight);
    for (const PlacedGlyph& glyph : line_.glyphs) {
      const std::int64_t penX = originX + ((glyph.x + 32) >> 6);
      if (penX > clip.right + reach || penX < clip.left - reach) continue;
      const GlyphImage* image = engine_.Image(glyph, grey);
      if (!image) continue;
      const std::int64_t left = penX + image->left;
      const std::int64_t top = baseline - ((glyph.y + 32) >> 6) - image->top;
      place(*image, Box{left, top, left + image->width, top + image->rows});
    }
  }

  // The grey coverage of the laid-out line's glyphs inside `box`, a byte a pixel, rows top first
  // (one-bit glyphs give 0 or 255); the same for the halo around them when there is one.
  struct LineMasks {
    Box box;
    std::vector<std::uint8_t> text;
    std::vector<std::uint8_t> halo;
    std::size_t At(std::int64_t x, std::int64_t y) const {
      return static_cast<std::size_t>((y - box.top) * (box.right - box.left) + (x - box.left));
    }
    bool Contains(std::int64_t x, std::int64_t y) const {
      return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
    }
    // Whether the pixel and its eight neighbours are all fully covered by glyphs.
    bool Inside(std::int64_t x, std::int64_t y) const {
      for (std::int64_t ny = y - 1; ny <= y + 1; ++ny) {
        for (std::int64_t nx = x - 1; nx <= x + 1; ++nx) {
          if (!Contains(nx, ny) || text[At(nx, ny)] != 255) return false;
        }
      }
      return true;
    }
  };

  // The pixel box of the glyphs of the line drawn at (originX, baseline), within reach of `clip`.
  Box InkBox(const Box& clip, std::int64_t originX, std::int64_t baseline) {
    Box ink;
    bool any = false;
    ForEachGlyphImage(clip, originX, baseline, effects_.antialias,
                      [&](const GlyphImage&, const Box& at) {
                        if (!any) {
                          ink = at;
                          any = true;
                        } else {
                          ink = {std::min(ink.left, at.left), std::min(ink.top, at.top),
                                 std::max(ink.right, at.right), std::max(ink.bottom, at.bottom)};
                        }
                      });
    return ink;
  }

  // False when the masks' memory cannot be had.
  bool MakeMasks(const Box& clip, std::int64_t originX, std::int64_t baseline, LineMasks* masks) {
    const Box ink = InkBox(clip, originX, baseline);
    if (ink.Empty()) return false;
    // Kept: the ink with its halo, as far as it can show inside the clip box directly or
    // through the shadow cast from it.
    const int outline = OutlineReach(effects_);
    const std::int64_t reachX = outline + std::abs(shadowX_);
    const std::int64_t reachY = outline + std::abs(shadowY_);
    Box& box = masks->box;
    box = {std::max(ink.left - outline, clip.left - reachX),
           std::max(ink.top - outline, clip.top - reachY),
           std::min(ink.right + outline, clip.right + reachX),
           std::min(ink.bottom + outline, clip.bottom + reachY)};
    if (box.Empty()) return false;
    const std::size_t size =
        static_cast<std::size_t>((box.right - box.left) * (box.bottom - box.top));
    try {
      masks->text.assign(size, 0);
      if (effects_.outline) masks->halo.assign(size, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    ForEachGlyphImage(clip, originX, baseline, effects_.antialias,
                      [&](const GlyphImage& image, const Box& at) {
                        const Box part = Intersection(box, at);
                        for (std::int64_t py = part.top; py < part.bottom; ++py) {
                          for (std::int64_t px = part.left; px < part.right; ++px) {
                            std::uint8_t& cell = masks->text[masks->At(px, py)];
                            cell = std::max(cell, image.Coverage(static_cast<int>(px - at.left),
                                                                 static_cast<int>(py - at.top)));
                          }
                        }
                      });
    if (effects_.outline && outline > 0) {
      std::vector<DiscPoint> disc;
      try {
        disc = Disc(outline);
      } catch (const std::bad_alloc&) {
        return false;
      }
      for (std::int64_t py = box.top; py < box.bottom; ++py) {
        for (std::int64_t px = box.left; px < box.right; ++px) {
          const std::uint32_t coverage = masks->text[masks->At(px, py)];
          // The halo of a glyph's inside is that of its edge: the pixel of a glyph nearest to any
          // pixel outside it is an edge pixel. So only edges are spread, which keeps the work
          // to the glyphs' outlines however large they are.
          if (coverage == 0 || (coverage == 255 && masks->Inside(px, py))) continue;
          for (const DiscPoint& point : disc) {
            const std::int64_t hx = px + point.dx;
            const std::int64_t hy = py + point.dy;
            if (!masks->Contains(hx, hy)) continue;
            std::uint8_t& cell = masks->halo[masks->At(hx, hy)];
            cell = std::max(cell, static_cast<std::uint8_t>(HaloCoverage(
                                      outline, point.distance, coverage, effects_.antialias)));
          }
        }
      }
    }
    return true;
  }

  // Puts `color` at coverage `alpha`: composited over a surface of real alpha, and on a keyed
  // surface exactly the colour where the coverage is half or more.
  void Put(std::uint32_t& pixel, std::uint32_t color, std::uint32_t alpha) const {
    if (surface_->HasRealAlpha()) {
      pixel = Over(pixel, color, alpha);
    } else if (alpha >= 128) {
      pixel = color;
    }
  }

  // The line with the effects: its shadow, cast by the text and its halo, then the halo, then
  // the text, each inside `clip`; the line's origin at (originX, baseline).
  void DrawLineWithEffects(const Box& clip, std::int64_t originX, std::int64_t baseline) {
    if (clip.Empty()) return;
    LineMasks masks;
    if (!MakeMasks(clip, originX, baseline, &masks)) return;
    // The masks' box and the shadow cast from it.
    const Box& box = masks.box;
    const Box draw{std::max(clip.left, std::min(box.left, box.left + shadowX_)),
                   std::max(clip.top, std::min(box.top, box.top + shadowY_)),
                   std::min(clip.right, std::max(box.right, box.right + shadowX_)),
                   std::min(clip.bottom, std::max(box.bottom, box.bottom + shadowY_))};
    const std::uint32_t textPixel = PixelOf(textColor_);
    const std::uint32_t haloPixel = effects_.outline ? PixelOf(*effects_.outline) : 0;
    const std::uint32_t shadowPixel = effects_.shadow ? PixelOf(*effects_.shadow) : 0;
    const bool grey = effects_.antialias;
    for (std::int64_t py = draw.top; py < draw.bottom; ++py) {
      std::uint32_t* row = &surface_->At(0, static_cast<int>(py));
      for (std::int64_t px = draw.left; px < draw.right; ++px) {
        std::uint32_t& pixel = row[px];
        if (effects_.shadow && masks.Contains(px - shadowX_, py - shadowY_)) {
          const std::size_t from = masks.At(px - shadowX_, py - shadowY_);
          std::uint32_t cast = masks.text[from];
          if (!grey && cast < 128) cast = 0;
          if (effects_.outline) cast = std::max<std::uint32_t>(cast, masks.halo[from]);
          Put(pixel, shadowPixel, cast);
        }
        if (!masks.Contains(px, py)) continue;
        const std::size_t at = masks.At(px, py);
        if (effects_.outline) Put(pixel, haloPixel, masks.halo[at]);
        Put(pixel, textPixel, masks.text[at]);
      }
    }
  }

  TextEngine& engine_;
  TextEffects effects_;
  EffectMargins margins_;
  bool plain_ = true;
  int shadowX_ = 0;
  int shadowY_ = 0;
  Font* font_ = nullptr;
  Surface* surface_ = nullptr;
  COLORREF textColor_ = RGB(0, 0, 0);
  TextLine line_;
};

class RasterGraphics final : public Graphics {
 public:
  std::unique_ptr<DrawingContext> CreateCompatibleDC() override {
    return std::make_unique<RasterContext>(engine_);
  }
  std::unique_ptr<Font> CreateFontIndirect(const LogFont& logFont) override {
    return engine_.CreateFont(logFont);
  }
  std::string FaceFamily(const Font* font) override {
    return font ? TextEngine::FamilyName(*font) : engine_.DefaultFamilyName();
  }
  std::string FaceDescription(const Font* font) override {
    return font ? TextEngine::Description(*font) : engine_.DefaultDescription();
  }

 private:
  TextEngine engine_;
};

}  // namespace

std::unique_ptr<Graphics> CreateGraphics() { return std::make_unique<RasterGraphics>(); }

}  // namespace wendalore
