#include "platform/drawing/freetype_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <unordered_map>

#include "platform/drawing/font_catalog.h"
#include "platform/text.h"

namespace wendalore {
namespace {

// Hinted for one-bit output; the advances HarfBuzz shapes with are hinted the same way.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_MONO;
// The default font: kDefaultFaceName, 16 pixels high, regular.
constexpr int kDefaultHeight = 16;
constexpr int kDefaultWeight = 400;
// Longest line laid out, in code points; more cannot show on any surface.
constexpr std::size_t kMaxLineLength = 1 << 16;
// Glyph pictures kept for the run, in bytes; beyond it glyphs are rasterised each time.
constexpr std::size_t kMaxCachedGlyphBytes = 16 << 20;

struct FtLibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FtFaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct HbFontDeleter {
  void operator()(hb_font_t* font) const { hb_font_destroy(font); }
};
struct HbBufferDeleter {
  void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};
using FacePtr = std::unique_ptr<FT_FaceRec_, FtFaceDeleter>;

// Marks, joiners and variation selectors stay with the face of the character they follow.
bool JoinsPrevious(char32_t c) {
  if (c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) ||
      (c >= 0xE0100 && c <= 0xE01EF)) {
    return true;
  }
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
      return true;
    default:
      return false;
  }
}

// Code points of `text` up to its first NUL; lone surrogates become U+FFFD and control
// characters, which a single line does not show, are left out.
std::vector<std::uint32_t> CodePoints(std::u16string_view text) {
  std::vector<std::uint32_t> points;
  for (std::size_t i = 0; i < text.size() && points.size() < kMaxLineLength;) {
    char32_t c = 0;
    i += DecodeUtf16(text.substr(i), &c);
    if (c == 0) break;
    if (IsSurrogate(c)) c = 0xFFFD;
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;
    points.push_back(c);
  }
  return points;
}

// The load flags of grey glyphs for a face's hinting as fontconfig gives it.
FT_Int32 GreyLoadFlags(const FaceChoice& choice) {
  if (!choice.hinting || choice.hintStyle == FC_HINT_NONE) return FT_LOAD_NO_HINTING;
  FT_Int32 flags =
      choice.hintStyle == FC_HINT_SLIGHT ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_NORMAL;
  if (choice.autohint) flags |= FT_LOAD_FORCE_AUTOHINT;
  return flags;
}

// Copies a FreeType bitmap into a glyph picture, grey or one-bit. Into a grey one a one-bit
// bitmap gives coverage 0 or 255; into a one-bit one grey levels of half or more count as set.
bool ToImage(const FT_GlyphSlot slot, bool grey, GlyphImage* image) {
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
    return false;
  }
  image->left = slot->bitmap_left;
  image->top = slot->bitmap_top;
  image->width = static_cast<int>(bitmap.width);
  image->rows = static_cast<int>(bitmap.rows);
  image->pitch = grey ? image->width : (image->width + 7) / 8;
  image->grey = grey;
  image->bits.assign(static_cast<std::size_t>(image->pitch) * image->rows, 0);
  const int sourcePitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
  // Grey levels beyond 255 are not made by FreeType's grey renderer; scaled in case.
  const unsigned levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
  for (int y = 0; y < image->rows; ++y) {
    const unsigned char* row =
        bitmap.buffer +
        static_cast<std::ptrdiff_t>(bitmap.pitch < 0 ? image->rows - 1 - y : y) * sourcePitch;
    std::uint8_t* out = image->bits.data() + static_cast<std::size_t>(y) * image->pitch;
    if (grey) {
      for (int x = 0; x < image->width; ++x) {
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
          out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
        } else {
          out[x] = static_cast<std::uint8_t>(std::min(255u, row[x] * 255u / levels));
        }
      }
    } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      std::copy(row, row + std::min(image->pitch, sourcePitch), out);
    } else {
      for (int x = 0; x < image->width; ++x) {
        if (row[x] >= 128) out[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  return true;
}

}  // namespace

// An opened face file with its shaping font, shared by all its sizes so that HarfBuzz reads the
// face's layout tables and makes its shaping plans once per run.
struct OpenFace {
  FacePtr face;
  std::unique_ptr<hb_font_t, HbFontDeleter> font;  // destroyed before the face
  const SizedFace* fontSize = nullptr;             // the size the font was last set to
};

// One face at one character height and emboldening, with its glyph pictures.
struct SizedFace {
  ~SizedFace() {
    if (size) FT_Done_Size(size);
    if (greySize) FT_Done_Size(greySize);
  }
  FT_Face face = nullptr;  // owned by the engine's face table
  OpenFace* open = nullptr;
  FT_Size size = nullptr;
  // Grey glyphs are hinted in another mode than one-bit ones and the advances; a size of their
  // own keeps the face's hinting program from being run anew at every change of mode.
  FT_Size greySize = nullptr;
  int height = 0;
  int strength = 0;  // emboldening, 1/64 pixel, added to each advance
  int ascent = 0;
  int descent = 0;
  FT_Int32 greyLoadFlags = FT_LOAD_TARGET_NORMAL;
  std::unordered_map<std::uint32_t, GlyphImage> images;
  std::unordered_map<std::uint32_t, GlyphImage> greyImages;
};

// A family, weight and height: its faces best first, opened as characters need them.
struct FontInstance {
  const std::vector<FaceChoice>* faces = nullptr;
  int weight = kDefaultWeight;
  int height = kDefaultHeight;
  std::vector<SizedFace*> sized;
  std::vector<bool> opened;
  std::size_t primary = 0;  // the first face that opens; it gives the line metrics
  bool hasPrimary = false;
};

namespace {

class EngineFont final : public Font {
 public:
  EngineFont(const TextEngine* owner, FontInstance* instance)
      : owner_(owner), instance_(instance) {}
  const TextEngine* Owner() const { return owner_; }
  FontInstance* Instance() const { return instance_; }

 private:
  const TextEngine* owner_;
  FontInstance* instance_;
};

}  // namespace

struct TextEngine::Resources {
  // Destroyed bottom up: shaping fonts and sizes before their faces, faces before the library.
  std::unique_ptr<FT_LibraryRec_, FtLibraryDeleter> library;
  std::unique_ptr<FontCatalog> catalog;
  std::map<std::pair<std::string, int>, OpenFace> faces;
  std::map<std::tuple<std::string, int, int, int>, std::unique_ptr<SizedFace>> sized;
  std::map<std::tuple<std::string, int, int>, std::unique_ptr<FontInstance>> instances;
  std::unique_ptr<hb_buffer_t, HbBufferDeleter> buffer;
  FontInstance* defaultInstance = nullptr;
  std::size_t cachedBytes = 0;
  GlyphImage scratch;
};

TextEngine::TextEngine() : resources_(std::make_unique<Resources>()) {}
TextEngine::~TextEngine() = default;

bool TextEngine::Ready() {
  Resources& r = *resources_;
  if (!tried_) {
    tried_ = true;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0) r.library.reset(library);
    if (r.library) r.catalog = FontCatalog::Create();
    r.buffer.reset(hb_buffer_create());
    if (!hb_buffer_allocation_successful(r.buffer.get())) r.buffer.reset();
  }
  return r.library && r.catalog && r.buffer;
}

SizedFace* TextEngine::OpenSized(const FaceChoice& choice, int height, int strength) {
  Resources& r = *resources_;
  const std::string& file = choice.file;
  const int index = choice.index;
  auto key = std::make_tuple(file, index, height, strength);
  auto found = r.sized.find(key);
  if (found != r.sized.end()) return found->second.get();
  std::unique_ptr<SizedFace>& slot = r.sized[key];

  auto faceKey = std::make_pair(file, index);
  auto faceFound = r.faces.find(faceKey);
  if (faceFound == r.faces.end()) {
    FT_Face face = nullptr;
    if (FT_New_Face(r.library.get(), file.c_str(), index, &face) != 0) face = nullptr;
    faceFound = r.faces.emplace(faceKey, OpenFace{FacePtr(face), nullptr, nullptr}).first;
  }
  OpenFace& open = faceFound->second;
  FT_Face face = open.face.get();
  if (!face) return nullptr;

  auto sized = std::make_unique<SizedFace>();
  sized->face = face;
  sized->open = &open;
  sized->strength = strength;
  sized->greyLoadFlags = GreyLoadFlags(choice);
  sized->height = height;
  if (FT_New_Size(face, &sized->size) != 0) {
    sized->size = nullptr;
    return nullptr;
  }
  if (FT_Activate_Size(sized->size) != 0 || FT_Set_Pixel_Sizes(face, 0, height) != 0) {
    return nullptr;
  }
  if (!open.font) {
    open.font.reset(hb_ft_font_create(face, nullptr));
    if (!open.font) return nullptr;
    hb_ft_font_set_load_flags(open.font.get(), kLoadFlags);
    open.fontSize = nullptr;
  }
  // Emboldening grows outlines upward, so the line grows with it.
  sized->ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6) + strength / 64;
  sized->descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
  slot = std::move(sized);
  return slot.get();
}

SizedFace* TextEngine::FaceAt(FontInstance& instance, std::size_t index) {
  if (!instance.opened[index]) {
    instance.opened[index] = true;
    const FaceChoice& choice = (*instance.faces)[index];
    // A weight the face lacks by far is made up by emboldening, in whole pixels, about
    // 1/24 of the height for each 300 of weight missing.
    const int missing = instance.weight - choice.weight;
    int strength = 0;
    if (missing >= 150) {
      strength = std::max(1, (instance.height * missing + 3600) / 7200) * 64;
    }
    instance.sized[index] = OpenSized(choice, instance.height, strength);
  }
  return instance.sized[index];
}

FontInstance* TextEngine::Instance(const std::string& family, int weight, int height) {
  Resources& r = *resources_;
  auto key = std::make_tuple(family, weight, height);
  auto found = r.instances.find(key);
  if (found != r.instances.end()) return found->second.get();
  auto instance = std::make_unique<FontInstance>();
  instance->faces = &r.catalog->Faces(family, weight);
  instance->weight = weight;
  instance->height = height;
  instance->sized.assign(instance->faces->size(), nullptr);
  instance->opened.assign(instance->faces->size(), false);
  for (std::size_t i = 0; i < instance->faces->size(); ++i) {
    if (FaceAt(*instance, i)) {
      instance->primary = i;
      instance->hasPrimary = true;
      break;
    }
  }
  FontInstance* result = instance.get();
  r.instances[key] = std::move(instance);
  return result;
}

FontInstance* TextEngine::DefaultInstance() {
  FontInstance*& byDefault = resources_->defaultInstance;
  if (!byDefault) {
    byDefault = Instance(Utf16ToUtf8(kDefaultFaceName), kDefaultWeight, kDefaultHeight);
  }
  return byDefault;
}

std::unique_ptr<Font> TextEngine::CreateFont(const LogFont& logFont) {
  std::int64_t height = logFont.lfHeight;
  if (height < 0) height = -height;
  if (height == 0) height = kDefaultHeight;
  if (height > kMaxFontHeight) return nullptr;
  int weight = logFont.lfWeight <= 0 ? kDefaultWeight : std::min(logFont.lfWeight, 1000);

  std::size_t length = 0;
  while (length < std::size(logFont.lfFaceName) && logFont.lfFaceName[length] != 0) ++length;
  std::string family = Utf16ToUtf8(std::u16string_view(logFont.lfFaceName, length));
  if (family.empty()) family = Utf16ToUtf8(kDefaultFaceName);

  if (!Ready()) return nullptr;
  FontInstance* instance = Instance(family, weight, static_cast<int>(height));
  if (!instance->hasPrimary) return nullptr;
  return std::make_unique<EngineFont>(this, instance);
}

void TextEngine::Layout(const Font* font, std::u16string_view text, TextLine* line) {
  line->width = 0;
  line->ascent = 0;
  line->descent = 0;
  line->glyphs.clear();
  if (!Ready()) return;
  FontInstance* instance = nullptr;
  if (const auto* own = dynamic_cast<const EngineFont*>(font); own && own->Owner() == this) {
    instance = own->Instance();
  } else {
    instance = DefaultInstance();
  }
  if (!instance->hasPrimary) return;
  const SizedFace* primary = instance->sized[instance->primary];
  line->ascent = primary->ascent;
  line->descent = primary->descent;

  const std::vector<std::uint32_t> points = CodePoints(text);
  const std::vector<FaceChoice>& faces = *instance->faces;
  std::vector<std::size_t> faceOf(points.size());
  for (std::size_t k = 0; k < points.size(); ++k) {
    const char32_t c = points[k];
    std::size_t chosen = faces.size();
    if (k > 0 && JoinsPrevious(c)) chosen = faceOf[k - 1];
    for (std::size_t i = 0; i < faces.size() && chosen == faces.size(); ++i) {
      if (Covers(faces[i], c) && FaceAt(*instance, i)) chosen = i;
    }
    // No face has it: the first face shows its missing-glyph shape.
    faceOf[k] = chosen == faces.size() ? instance->primary : chosen;
  }

  hb_buffer_t* buffer = resources_->buffer.get();
  std::int64_t pen = 0;
  for (std::size_t start = 0; start < points.size();) {
    std::size_t end = start + 1;
    while (end < points.size() && faceOf[end] == faceOf[start]) ++end;
    SizedFace* face = instance->sized[faceOf[start]];
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf32(buffer, points.data(), static_cast<int>(points.size()),
                        static_cast<unsigned>(start), static_cast<int>(end - start));
    hb_buffer_guess_segment_properties(buffer);
    FT_Activate_Size(face->size);
    OpenFace& open = *face->open;
    if (open.fontSize != face) {
      // The shaping font takes its scale from the face's active size.
      hb_ft_font_changed(open.font.get());
      open.fontSize = face;
    }
    hb_shape(open.font.get(), buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned i = 0; i < count; ++i) {
      line->glyphs.push_back(
          {face, infos[i].codepoint, pen + positions[i].x_offset, positions[i].y_offset});
      pen += positions[i].x_advance;
      if (positions[i].x_advance != 0) pen += face->strength;
    }
    start = end;
  }
  line->width = std::max<std::int64_t>(0, (pen + 32) >> 6);
}

const GlyphImage* TextEngine::Image(const PlacedGlyph& glyph, bool grey) {
  SizedFace* face = glyph.face;
  if (!face) return nullptr;
  std::unordered_map<std::uint32_t, GlyphImage>& images = grey ? face->greyImages : face->images;
  auto found = images.find(glyph.glyph);
  if (found != images.end()) {
    return found->second.width > 0 && found->second.rows > 0 ? &found->second : nullptr;
  }
  if (grey && !face->greySize) {
    if (FT_New_Size(face->face, &face->greySize) != 0) {
      face->greySize = nullptr;
      return nullptr;
    }
    if (FT_Activate_Size(face->greySize) != 0 ||
        FT_Set_Pixel_Sizes(face->face, 0, face->height) != 0) {
      FT_Done_Size(face->greySize);
      face->greySize = nullptr;
      return nullptr;
    }
  }
  FT_Activate_Size(grey ? face->greySize : face->size);
  // Embedded bitmaps cannot be emboldened; the outline can.
  const FT_Int32 flags =
      (grey ? face->greyLoadFlags : kLoadFlags) | (face->strength > 0 ? FT_LOAD_NO_BITMAP : 0);
  if (FT_Load_Glyph(face->face, glyph.glyph, flags) != 0) return nullptr;
  FT_GlyphSlot slot = face->face->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (face->strength > 0) FT_Outline_EmboldenXY(&slot->outline, face->strength, face->strength);
    if (FT_Render_Glyph(slot, grey ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) {
      return nullptr;
    }
  } else if (slot->format != FT_GLYPH_FORMAT_BITMAP) {
    return nullptr;
  }
  Resources& r = *resources_;
  GlyphImage image;
  if (!ToImage(slot, grey, &image)) return nullptr;
  const bool empty = image.width <= 0 || image.rows <= 0;
  if (r.cachedBytes + image.bits.size() <= kMaxCachedGlyphBytes) {
    r.cachedBytes += image.bits.size();
    const GlyphImage& kept = images.emplace(glyph.glyph, std::move(image)).first->second;
    return empty ? nullptr : &kept;
  }
  r.scratch = std::move(image);
  return empty ? nullptr : &r.scratch;
}

std::string TextEngine::FamilyName(const Font& font) {
  const auto* own = dynamic_cast<const EngineFont*>(&font);
  if (!own || !own->Instance()->hasPrimary) return {};
  return (*own->Instance()->faces)[own->Instance()->primary].family;
}

namespace {

std::string DescribeInstance(const FontInstance& instance) {
  if (!instance.hasPrimary) return {};
  const FaceChoice& choice = (*instance.faces)[instance.primary];
  std::string text = choice.fullName + ", weight " + std::to_string(choice.weight);
  const SizedFace* sized = instance.sized[instance.primary];
  if (sized && sized->strength > 0) text += ", emboldened to " + std::to_string(instance.weight);
  return text;
}

}  // namespace

std::string TextEngine::Description(const Font& font) {
  const auto* own = dynamic_cast<const EngineFont*>(&font);
  return own ? DescribeInstance(*own->Instance()) : std::string();
}

std::string TextEngine::DefaultDescription() {
  if (!Ready()) return {};
  return DescribeInstance(*DefaultInstance());
}

std::string TextEngine::DefaultFamilyName() {
  if (!Ready()) return {};
  const FontInstance* instance = DefaultInstance();
  return instance->hasPrimary ? (*instance->faces)[instance->primary].family : std::string();
}

}  // namespace wendalore
