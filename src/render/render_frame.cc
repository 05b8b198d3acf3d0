/*
 * Gives the element renderers a common way to draw and to explain what was drawn. A DrawingFrame
 * makes the context, selects the font and sets the text effects; Attach then selects a surface and
 * clears it, which must come before drawing, and Detach or the destructor selects it out. Picture
 * names pass through ResolvePictureName and LoadPictureFile before DrawPictureCentred places them.
 * The Explain functions only report and do not change what is drawn.
 */
#include "render/render_frame.h"

#include <string>

#include "platform/int32.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace wendalore {
namespace {

// Family names as fontconfig compares them: without regard to case or blanks.
std::string FamilyKey(std::string_view family) {
  std::string key;
  for (const char c : family) {
    if (c == ' ') continue;
    // Folds ASCII letters only; other bytes pass unchanged, so UTF-8 sequences stay whole. "Arial
    // Black" and "arialblack" both give "arialblack".
    key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return key;
}

void ExplainFont(Graphics& graphics, const std::optional<FontSpec>& spec, const Font* font,
                 Explain& explain) {
  const std::string used = graphics.FaceFamily(font);
  const std::string face = graphics.FaceDescription(font);
  const std::string drawn = face.empty() ? "no installed face" : face;
  // The missing spec is tested before the missing font, because the font is null in both cases and
  // only the second is a font that could not be made.
  if (!spec) {
    explain.Say("no <Font>: the default font, 16 pixels, drawn with " + drawn);
    return;
  }
  const std::string size = std::to_string(spec->size) + " pixels";
  if (!font) {
    explain.Say("<Font> size " + std::to_string(spec->size) +
                " makes no font: the default font is used, drawn with " + drawn);
    return;
  }
  if (!spec->face) {
    explain.Say("<Font> without a font name: the default face, " + size + ", drawn with " + drawn);
    return;
  }
  const std::string asked = Utf16ToUtf8(*spec->face);
  // Built again from the spec to see the face name as the font request carried it.
  const LogFont logFont = ElementLogFont(*spec);
  std::string line = "font " + Quoted(*spec->face) + ", " + size + ", drawn with " + drawn;
  // The cut is tested first, so a name that was too long is reported as cut and not as missing.
  if (std::u16string_view(logFont.lfFaceName) != *spec->face) {
    line += " (a font name is cut to 31 characters)";
  } else if (FamilyKey(asked) != FamilyKey(used)) {
    line += " (no face of that name is installed)";
  }
  explain.Say(line);
}

// Says so when a style attribute draws otherwise than written: out of its range, or without the
// colour it goes with.
void ExplainTextStyle(const TextStyle& style, Explain& explain) {
  // The limits matter only while the outline is on. Without it, any width other than 1 is reported
  // as having no effect.
  if (style.outline && (style.outlinewidth < 0 || style.outlinewidth > kMaxOutlineWidth)) {
    explain.Say("outlinewidth " + std::to_string(style.outlinewidth) + " is held at " +
                std::to_string(style.outlinewidth < 0 ? 0 : kMaxOutlineWidth));
  } else if (!style.outline && style.outlinewidth != 1) {
    explain.Say("outlinewidth without outline draws nothing");
  }
  if (style.shadow) {
    for (const auto& [name, offset] :
         {std::pair{"shadowx", style.shadowx}, {"shadowy", style.shadowy}}) {
      // Each axis is tested by itself, so one style can give two messages.
      if (offset < -kMaxShadowOffset || offset > kMaxShadowOffset) {
        explain.Say(std::string(name) + " " + std::to_string(offset) + " is held at " +
                    std::to_string(offset < 0 ? -kMaxShadowOffset : kMaxShadowOffset));
      }
    }
  } else if (style.shadowx != 1 || style.shadowy != 1) {
    explain.Say("shadowx and shadowy without shadow draw nothing");
  }
}

}  // namespace

void FillBackground(DrawingContext& dc, const RECT& rect) {
  dc.FillRect(rect, kTransparentKey);
  // Keeps text from painting a background box over the key colour just filled in.
  dc.SetBkModeTransparent();
}

LogFont ElementLogFont(const FontSpec& font) {
  LogFont logFont;
  // A negative height asks for the character height, not the cell height, so size 16 becomes -16.
  // INT32_MIN has no positive counterpart in 32 bits, so the largest value stands in for it.
  logFont.lfHeight = font.size == INT32_MIN ? INT32_MAX : -font.size;
  logFont.lfWeight = font.weight;
  logFont.lfCharSet = DEFAULT_CHARSET;
  const std::u16string_view face = font.face ? std::u16string_view(*font.face) : kDefaultFaceName;
  // The face name slot holds 31 characters and the terminator.
  const std::size_t length = Utf16CutPoint(face, 31);
  face.copy(logFont.lfFaceName, length);
  // The copy above writes no terminator of its own.
  logFont.lfFaceName[length] = u'\0';
  return logFont;
}

std::unique_ptr<Font> CreateElementFont(Graphics& graphics, const std::optional<FontSpec>& font) {
  // Null tells DrawingFrame to select nothing and leave the context's own font in place.
  if (!font) return nullptr;
  return graphics.CreateFontIndirect(ElementLogFont(*font));
}

// The two axes are settled separately and combined, so a layout may give one placement and leave
// the other to the caller's default.
std::uint32_t AlignmentFlags(HorizontalAlign horizontal, std::uint32_t horizontalDefault,
                             VerticalAlign vertical, std::uint32_t verticalDefault) {
  std::uint32_t flags = 0;
  switch (horizontal) {
    case HorizontalAlign::kLeft:
      flags |= DT_LEFT;
      break;
    case HorizontalAlign::kCenter:
      flags |= DT_CENTER;
      break;
    case HorizontalAlign::kRight:
      flags |= DT_RIGHT;
      break;
    case HorizontalAlign::kNone:
      flags |= horizontalDefault;
      break;
  }
  switch (vertical) {
    case VerticalAlign::kTop:
      flags |= DT_TOP;
      break;
    case VerticalAlign::kCenter:
      flags |= DT_VCENTER;
      break;
    case VerticalAlign::kBottom:
      flags |= DT_BOTTOM;
      break;
    case VerticalAlign::kNone:
      flags |= verticalDefault;
      break;
  }
  return flags;
}

RECT CellRect(const RECT& base, std::int32_t dx, std::int32_t dy, std::int32_t width,
              std::int32_t height) {
  // Wrapping arithmetic: hostile layouts may give any 32-bit values.
  RECT cell;
  cell.left = Wrap32(std::int64_t{base.left} + dx);
  cell.top = Wrap32(std::int64_t{base.top} + dy);
  // The far edges start from the wrapped near ones, not from the base's right and bottom. With
  // base.left 10, dx 5 and width 20 the cell runs from 15 to 35.
  cell.right = Wrap32(std::int64_t{cell.left} + width);
  cell.bottom = Wrap32(std::int64_t{cell.top} + height);
  return cell;
}

std::u16string ResolvePictureName(const std::u16string& baseDirectory, const std::u16string& name) {
  // A name starting with a slash is taken as it is. Otherwise the two strings are joined with no
  // separator added, so the base directory has to end in one.
  std::u16string full = !name.empty() && name[0] == u'/' ? name : baseDirectory + name;
  return FitsPathBuffer(full) ? full : std::u16string();
}

ErrorOr<PictureLoader::Loaded> LoadPictureFile(const PictureFiles& pictures,
                                               const std::u16string& name) {
  const std::u16string full = ResolvePictureName(pictures.baseDirectory, name);
  if (full.empty()) {
    return Status::Error("its path is longer than " + std::to_string(kPathCapacity - 1) +
                         " characters");
  }
  return pictures.loader.Load(full);
}

bool DrawPictureCentred(DrawingContext& dc, std::int32_t left, std::int32_t top, std::int32_t width,
                        std::int32_t height, std::int32_t dx, std::int32_t dy,
                        const Picture& picture) {
  // Half the spare room goes before the picture: a 16-pixel picture in a 40-pixel cell at 100
  // starts at 112. A larger picture gives a negative half and overhangs the cell on both sides.
  // The differences are taken in 64 bits, so extreme sizes do not overflow before the wrap.
  return dc.DrawPicture(picture, Wrap32(left + (std::int64_t{width} - picture.Width()) / 2 + dx),
                        Wrap32(top + (std::int64_t{height} - picture.Height()) / 2 + dy));
}

void DrawPictureCentred(const PictureFiles& pictures, DrawingContext& dc, std::int32_t left,
                        std::int32_t top, std::int32_t width, std::int32_t height, std::int32_t dx,
                        std::int32_t dy, const std::u16string& name, std::string_view what,
                        Explain& explain) {
  const ErrorOr<PictureLoader::Loaded> loaded = LoadPictureFile(pictures, name);
  if (loaded.ok())
    DrawPictureCentred(dc, left, top, width, height, dx, dy, *loaded.value().picture);
  // Runs after success as well, because a picture that was drawn may still have a note to report.
  ExplainPicture(pictures, what, name, loaded, explain);
}

void ExplainPicture(const PictureFiles& pictures, std::string_view what, const std::u16string& name,
                    const ErrorOr<PictureLoader::Loaded>& loaded, Explain& explain) {
  if (!explain.Listening()) return;
  const std::u16string full = ResolvePictureName(pictures.baseDirectory, name);
  if (!loaded.ok()) {
    // The full path is empty when it was too long, so the name is then shown as the layout wrote
    // it.
    const std::string shown = full.empty() ? Quoted(name) : Utf16ToUtf8(full);
    explain.Say(std::string(what) + " " + shown + " not drawn: " + loaded.reason());
    return;
  }
  if (!loaded.value().notKept.empty()) {
    explain.Say(std::string(what) + " " + Utf16ToUtf8(full) + " is drawn but " +
                loaded.value().notKept);
  }
}

void ExplainSurfaceRefused(std::int32_t width, std::int32_t height, Explain& explain) {
  // Memory is blamed only when neither size rule below explains the refusal. The area is
  // multiplied in 64 bits, so large sides cannot overflow the test.
  std::string why = "its memory could not be had";
  if (width <= 0 || height <= 0) {
    why = "a side is not positive";
  } else if (width > kMaxSurfaceSide || height > kMaxSurfaceSide ||
             std::int64_t{width} * height > kMaxSurfacePixels) {
    why = "a picture is at most " + std::to_string(kMaxSurfaceSide) + " pixels on a side and " +
          std::to_string(kMaxSurfacePixels) + " pixels in all";
  }
  explain.Say("a picture of " + std::to_string(width) + "x" + std::to_string(height) +
              " pixels cannot be made: " + why);
}

void ExplainTextColor(const TextStyle& style, COLORREF color, std::string_view what,
                      Explain& explain) {
  // With antialias the surface has real alpha and no key colour, so this colour shows like the
  // others.
  if (style.antialias || color != kTransparentKey) return;
  explain.Say(std::string(what) + " is " + ColorName(color) +
              ", the transparent key: text in it does not show");
}

TextEffects TextEffectsOf(const TextStyle& style) {
  TextEffects effects;
  effects.antialias = style.antialias;
  effects.outline = style.outline;
  effects.outlineWidth = style.outlinewidth;
  effects.shadow = style.shadow;
  effects.shadowX = style.shadowx;
  effects.shadowY = style.shadowy;
  return effects;
}

DrawingFrame::DrawingFrame(Graphics& graphics, const std::optional<FontSpec>& font,
                           Explain& explain, const TextStyle& style)
    : dc_(graphics.CreateCompatibleDC()),
      font_(CreateElementFont(graphics, font)),
      realAlpha_(style.antialias) {
  // The font selected before is remembered so that the destructor can put it back. Without a font
  // of its own the frame leaves the context's default selected.
  if (font_) previousFont_ = dc_->SelectFont(font_.get());
  // A plain style leaves the context's effects as they were made.
  if (style.antialias || style.outline || style.shadow) dc_->SetTextEffects(TextEffectsOf(style));
  if (explain.Listening()) ExplainTextStyle(style, explain);
  if (explain.Listening()) ExplainFont(graphics, font, font_.get(), explain);
}

// The element font is selected out before it is deleted, since a context must not hold a deleted
// font. The surface follows, and the context goes last, when the members are destroyed after this
// body.
DrawingFrame::~DrawingFrame() {
  if (font_) dc_->SelectFont(previousFont_);
  font_.reset();
  Detach();
}

// The frame does not own the surface, which must live until Detach or the frame's end. There is
// room for one previous surface, so call Detach before attaching another.
void DrawingFrame::Attach(Surface& surface) {
  previousSurface_ = dc_->SelectSurface(&surface);
  attached_ = true;
  const RECT whole{0, 0, surface.Width(), surface.Height()};
  if (realAlpha_) {
    surface.UseRealAlpha();
    dc_->ClearRect(whole);
    dc_->SetBkModeTransparent();
  } else {
    FillBackground(*dc_, whole);
  }
}

void DrawingFrame::Detach() {
  // Makes a second call harmless: the destructor calls this even after the renderer has detached.
  // The flag is needed because the previous surface may itself be null.
  if (!attached_) return;
  dc_->SelectSurface(previousSurface_);
  attached_ = false;
}

}  // namespace wendalore
