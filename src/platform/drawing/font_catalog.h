// Finding installed faces by family name with fontconfig, under a configuration compiled into the
// program so that a run neither reads the system's rule files nor depends on them.
#pragma once

#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wendalore {

struct FcConfigDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct FcCharSetDeleter {
  void operator()(FcCharSet* charset) const { FcCharSetDestroy(charset); }
};
using CharSetPtr = std::unique_ptr<FcCharSet, FcCharSetDeleter>;

// One installed face a font may draw with.
struct FaceChoice {
  std::string file;
  int index = 0;
  int weight = 400;  // OpenType weight of the face itself
  std::string family;
  std::string fullName;  // "DejaVu Sans Bold"; the family when the face names none
  // The hinting fontconfig's configuration gives, for glyphs drawn with grey coverage.
  bool hinting = true;
  int hintStyle = FC_HINT_FULL;
  bool autohint = false;
  CharSetPtr charset;
};

// The font directories, cache directories and family rules of a run, the default face's
// alias among them.
const char* CompiledFontConfiguration();

class FontCatalog {
 public:
  // Null when fontconfig cannot be set up or finds no font at all.
  static std::unique_ptr<FontCatalog> Create();

  FontCatalog(const FontCatalog&) = delete;
  FontCatalog& operator=(const FontCatalog&) = delete;

  // Every face for `family` at the OpenType `weight`, best first: a character is drawn with the
  // first face that has it. Empty when nothing matches. Sorted once per family and weight; the
  // reference stays valid for the catalog's lifetime.
  const std::vector<FaceChoice>& Faces(const std::string& family, int weight);

 private:
  explicit FontCatalog(std::unique_ptr<FcConfig, FcConfigDeleter> config);

  std::unique_ptr<FcConfig, FcConfigDeleter> config_;
  std::map<std::pair<std::string, int>, std::vector<FaceChoice>> sorted_;
};

// Whether `face` has a glyph for the code point `c`.
bool Covers(const FaceChoice& face, char32_t c);

}  // namespace wendalore
