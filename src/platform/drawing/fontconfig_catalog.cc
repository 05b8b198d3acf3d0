/*
 * Loads the compiled rules into a private fontconfig configuration, scans the fonts they name, and
 * answers which faces can draw a family at a weight. Faces builds a request pattern, runs the
 * rules over it, sorts the installed faces against it and copies what callers need out of
 * fontconfig's patterns. Each result is kept in sorted_, so a repeated request costs one map
 * lookup. Covers then tests the copied character sets without another query.
 */
#include <fontconfig/fontconfig.h>

#include "platform/drawing/font_catalog.h"

namespace wendalore {
namespace {

struct FcPatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FcFontSetDeleter {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

const FcChar8* Chars(const char* text) { return reinterpret_cast<const FcChar8*>(text); }

}  // namespace

std::unique_ptr<FontCatalog> FontCatalog::Create() {
  std::unique_ptr<FcConfig, FcConfigDeleter> config(FcConfigCreate());
  if (!config) return nullptr;
  // Not complaining keeps fontconfig silent on stderr.
  if (!FcConfigParseAndLoadFromMemory(config.get(), Chars(CompiledFontConfiguration()), FcFalse)) {
    return nullptr;
  }
  // Has to follow the parsing, which supplies the directories to scan.
  if (!FcConfigBuildFonts(config.get())) return nullptr;
  // The set belongs to the configuration, so it is not destroyed here.
  FcFontSet* fonts = FcConfigGetFonts(config.get(), FcSetSystem);
  if (!fonts || fonts->nfont == 0) return nullptr;
  return std::unique_ptr<FontCatalog>(new FontCatalog(std::move(config)));
}

FontCatalog::FontCatalog(std::unique_ptr<FcConfig, FcConfigDeleter> config)
    : config_(std::move(config)) {}

const std::vector<FaceChoice>& FontCatalog::Faces(const std::string& family, int weight) {
  auto key = std::make_pair(family, weight);
  auto found = sorted_.find(key);
  if (found != sorted_.end()) return found->second;
  // The entry is inserted before the work starts, so every early return below leaves an empty list
  // that later calls get back without a retry. Map nodes do not move, which keeps references
  // handed out earlier valid.
  std::vector<FaceChoice>& faces = sorted_[key];

  std::unique_ptr<FcPattern, FcPatternDeleter> pattern(FcPatternCreate());
  if (!pattern) return faces;
  FcPatternAddString(pattern.get(), FC_FAMILY, Chars(family.c_str()));
  // Fontconfig has its own weight scale: OpenType 400 becomes 80 and 700 becomes 200.
  FcPatternAddDouble(pattern.get(), FC_WEIGHT, FcWeightFromOpenTypeDouble(weight));
  FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
  // The handset's language, not the environment's: fallback prefers Japanese faces.
  FcPatternAddString(pattern.get(), FC_LANG, Chars("ja"));
  if (!FcConfigSubstitute(config_.get(), pattern.get(), FcMatchPattern)) return faces;
  // Runs after the rules because it fills in only what they left unset.
  FcDefaultSubstitute(pattern.get());
  FcBool hinting = FcTrue;
  FcBool autohint = FcFalse;
  int hintStyle = FC_HINT_FULL;
  // Read from the request, not from the single faces, so all faces of one list share these
  // settings; a failed read keeps the initial value.
  FcPatternGetBool(pattern.get(), FC_HINTING, 0, &hinting);
  FcPatternGetBool(pattern.get(), FC_AUTOHINT, 0, &autohint);
  FcPatternGetInteger(pattern.get(), FC_HINT_STYLE, 0, &hintStyle);

  FcResult result = FcResultNoMatch;
  // Untrimmed: dropping the faces that add no character would merge the character sets of all
  // the faces, yet such a face is never the first to have a character anyway.
  std::unique_ptr<FcFontSet, FcFontSetDeleter> set(
      FcFontSort(config_.get(), pattern.get(), FcFalse, nullptr, &result));
  if (!set) return faces;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    FcChar8* file = nullptr;
    FcCharSet* charset = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch || !charset) continue;
    FaceChoice face;
    face.file = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
    double fcWeight = 0;
    if (FcPatternGetDouble(font, FC_WEIGHT, 0, &fcWeight) == FcResultMatch) {
      // Back to the OpenType scale, 200 giving 700, so it compares directly with the requested
      // weight.
      face.weight = static_cast<int>(FcWeightToOpenTypeDouble(fcWeight));
    }
    FcChar8* name = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch && name) {
      face.family = reinterpret_cast<const char*>(name);
    }
    FcChar8* fullName = nullptr;
    if (FcPatternGetString(font, FC_FULLNAME, 0, &fullName) == FcResultMatch && fullName) {
      face.fullName = reinterpret_cast<const char*>(fullName);
    } else {
      face.fullName = face.family;
    }
    face.hinting = hinting != FcFalse;
    face.autohint = autohint != FcFalse;
    face.hintStyle = hintStyle;
    // Holds its own reference, since the sorted set is destroyed on return.
    face.charset.reset(FcCharSetCopy(charset));
    faces.push_back(std::move(face));
  }
  return faces;
}

bool Covers(const FaceChoice& face, char32_t c) {
  return face.charset && FcCharSetHasChar(face.charset.get(), c);
}

}  // namespace wendalore
