#include "render/render_frame.h"

#include "image/png_writer.h"
#include "platform/int32.h"
#include "platform/text.h"
#include "render/calendar_renderer.h"
#include "render/header_renderer.h"

namespace wendalore {
namespace {

std::u16string OutputPathFor(const ElementSpec& spec, const std::u16string& baseDirectory) {
  if (!spec.file) return {};
  const std::u16string& file = *spec.file;
  std::u16string path;
  if (!file.empty() && file[0] == u'/') {
    path = file;
  } else {
    path = (spec.path ? *spec.path : baseDirectory) + file;
    // There is no working directory to fall back on: a path still relative after `path` is
    // put in front is read against the base directory.
    if (path.empty() || path[0] != u'/') path = baseDirectory + path;
  }
  // An output path that would not fit is never cut and used.
  return FitsPathBuffer(path) ? path : std::u16string();
}

}  // namespace

void ElementRenderer::RenderElement(const ElementSpec& spec, const SYSTEMTIME& now) {
  std::unique_ptr<Surface> surface;
  switch (spec.kind) {
    case ElementKind::kCalendarHeader:
      surface = RenderHeader(spec, text_, now);
      break;
    case ElementKind::kCalendar:
      surface = RenderCalendar(spec, text_, pictures_, appointments_, now);
      break;
    case ElementKind::kDate:
      surface = RenderDate(spec, text_, now);
      break;
  }
  paths_.outputPath = OutputPathFor(spec, paths_.baseDirectory);
  if (surface && !paths_.outputPath.empty()) WritePng(*surface, paths_.outputPath, encoders_);
}

void FillBackground(DrawingContext& dc, const RECT& rect) {
  dc.FillRect(rect, kTransparentKey);
  dc.SetBkModeTransparent();
}

LogFont ElementLogFont(const FontSpec& font) {
  LogFont logFont;
  logFont.lfHeight = font.size == INT32_MIN ? INT32_MAX : -font.size;
  logFont.lfWeight = font.weight;
  logFont.lfCharSet = DEFAULT_CHARSET;
  const std::u16string_view face = font.face ? std::u16string_view(*font.face) : kDefaultFaceName;
  // The face name slot holds 31 characters and the terminator.
  const std::size_t length = Utf16CutPoint(face, 31);
  face.copy(logFont.lfFaceName, length);
  logFont.lfFaceName[length] = u'\0';
  return logFont;
}

std::unique_ptr<Font> CreateElementFont(Graphics& graphics, const std::optional<FontSpec>& font) {
  if (!font) return nullptr;
  return graphics.CreateFontIndirect(ElementLogFont(*font));
}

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
  cell.right = Wrap32(std::int64_t{cell.left} + width);
  cell.bottom = Wrap32(std::int64_t{cell.top} + height);
  return cell;
}

std::u16string ResolvePictureName(const std::u16string& baseDirectory, const std::u16string& name) {
  std::u16string full = !name.empty() && name[0] == u'/' ? name : baseDirectory + name;
  return FitsPathBuffer(full) ? full : std::u16string();
}

void DrawPictureCentred(const PictureFiles& pictures, DrawingContext& dc, std::int32_t left,
                        std::int32_t top, std::int32_t width, std::int32_t height, std::int32_t dx,
                        std::int32_t dy, const std::u16string& name) {
  const std::u16string full = ResolvePictureName(pictures.baseDirectory, name);
  if (full.empty()) return;
  const std::shared_ptr<const Picture> picture = pictures.loader.Load(full);
  if (!picture) return;
  dc.DrawPicture(*picture, Wrap32(left + (std::int64_t{width} - picture->Width()) / 2 + dx),
                 Wrap32(top + (std::int64_t{height} - picture->Height()) / 2 + dy));
}

DrawingFrame::DrawingFrame(Graphics& graphics, const std::optional<FontSpec>& font)
    : dc_(graphics.CreateCompatibleDC()), font_(CreateElementFont(graphics, font)) {
  if (font_) previousFont_ = dc_->SelectFont(font_.get());
}

DrawingFrame::~DrawingFrame() {
  if (font_) dc_->SelectFont(previousFont_);
  font_.reset();
  Detach();
}

void DrawingFrame::Attach(Surface& surface) {
  previousSurface_ = dc_->SelectSurface(&surface);
  attached_ = true;
  FillBackground(*dc_, RECT{0, 0, surface.Width(), surface.Height()});
}

void DrawingFrame::Detach() {
  if (!attached_) return;
  dc_->SelectSurface(previousSurface_);
  attached_ = false;
}

}  // namespace wendalore
