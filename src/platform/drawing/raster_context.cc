#include <algorithm>
#include <cstdint>
#include <utility>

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

class RasterContext final : public DrawingContext {
 public:
  explicit RasterContext(TextEngine& engine) : engine_(engine) {}

  Font* SelectFont(Font* font) override { return std::exchange(font_, font); }
  Surface* SelectSurface(Surface* surface) override { return std::exchange(surface_, surface); }
  COLORREF SetTextColor(COLORREF color) override { return std::exchange(textColor_, color); }
  COLORREF GetTextColor() const override { return textColor_; }
  // Text never fills behind itself, so there is no other mode to leave.
  void SetBkModeTransparent() override {}

  void FillRect(const RECT& rect, COLORREF color) override {
    if (!surface_) return;
    const Box box = ClipToSurface(rect, *surface_);
    if (box.Empty()) return;
    const std::uint32_t pixel = PixelOf(color);
    for (std::int64_t y = box.top; y < box.bottom; ++y) {
      std::uint32_t* row = &surface_->At(0, static_cast<int>(y));
      std::fill(row + box.left, row + box.right, pixel);
    }
  }

  int DrawText(std::u16string_view text, RECT* rect, std::uint32_t flags) override {
    if (!rect) return 0;
    engine_.Layout(font_, text, &line_);
    const std::int64_t width = line_.width;
    const std::int64_t height = static_cast<std::int64_t>(line_.ascent) + line_.descent;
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
    DrawLine(ClipToSurface(*rect, *surface_), x, y + line_.ascent);
    return static_cast<int>(height);
  }

  void DrawPicture(const Picture& picture, int x, int y) override {
    if (!surface_ || picture.Width() <= 0 || picture.Height() <= 0) return;
    const std::size_t pictureWidth = static_cast<std::size_t>(picture.Width());
    if (picture.Pixels().size() / pictureWidth < static_cast<std::size_t>(picture.Height())) {
      return;
    }
    const RECT area{x, y, Saturate32(static_cast<std::int64_t>(x) + picture.Width()),
                    Saturate32(static_cast<std::int64_t>(y) + picture.Height())};
    const Box box = ClipToSurface(area, *surface_);
    for (std::int64_t py = box.top; py < box.bottom; ++py) {
      const std::uint32_t* source =
          picture.Pixels().data() + static_cast<std::size_t>(py - y) * pictureWidth;
      std::uint32_t* row = &surface_->At(0, static_cast<int>(py));
      for (std::int64_t px = box.left; px < box.right; ++px) {
        const std::uint32_t pixel = source[px - x];
        const std::uint32_t alpha = pixel >> 24;
        if (row[px] == kKeyPixel) {
          if (alpha >= 128) row[px] = pixel & 0x00FFFFFF;
        } else {
          row[px] = Blend(pixel, row[px], alpha);
        }
      }
    }
  }

 private:
  // Sets every pixel of the laid-out line that falls inside `clip`, the line's origin at
  // (originX, baseline).
  void DrawLine(const Box& clip, std::int64_t originX, std::int64_t baseline) {
    if (clip.Empty()) return;
    const std::uint32_t pixel = PixelOf(textColor_);
    // Glyphs this far off the clip box cannot reach it; they are not even rasterised.
    const std::int64_t reach = 4 * static_cast<std::int64_t>(kMaxFontHeight);
    for (const PlacedGlyph& glyph : line_.glyphs) {
      const std::int64_t penX = originX + ((glyph.x + 32) >> 6);
      if (penX > clip.right + reach || penX < clip.left - reach) continue;
      const GlyphImage* image = engine_.Image(glyph);
      if (!image) continue;
      const std::int64_t left = penX + image->left;
      const std::int64_t top = baseline - ((glyph.y + 32) >> 6) - image->top;
      const std::int64_t fromX = std::max(clip.left, left);
      const std::int64_t toX = std::min(clip.right, left + image->width);
      const std::int64_t fromY = std::max(clip.top, top);
      const std::int64_t toY = std::min(clip.bottom, top + image->rows);
      for (std::int64_t py = fromY; py < toY; ++py) {
        std::uint32_t* row = &surface_->At(0, static_cast<int>(py));
        for (std::int64_t px = fromX; px < toX; ++px) {
          if (image->Set(static_cast<int>(px - left), static_cast<int>(py - top))) row[px] = pixel;
        }
      }
    }
  }

  TextEngine& engine_;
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

 private:
  TextEngine engine_;
};

}  // namespace

std::unique_ptr<Graphics> CreateGraphics() { return std::make_unique<RasterGraphics>(); }

}  // namespace wendalore
