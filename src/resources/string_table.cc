/*
 * Turns a string id into the full path of a file beside the program, looked up in a table fixed at
 * compile time.
 */
#include "resources/string_table.h"

#include <string>
#include <string_view>

namespace wendalore {
namespace {

struct StringEntry {
  int id;
  std::u16string_view fileName;
};

constexpr StringEntry kStringTable[] = {
    {kSettingsPathStringId, u"Wendalore.ini"},
    {kDefaultPictureStringId, u"default.png"},
};

}  // namespace

int LoadResourceString(std::u16string_view programFile, int id, char16_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  for (const StringEntry& entry : kStringTable) {
    if (entry.id != id) continue;
    // The folder keeps its '/': "/opt/w/wendalore" with the settings id gives
    // "/opt/w/Wendalore.ini", 20 characters, so the capacity must be 21 or more.
    const std::size_t slash = programFile.rfind(u'/');
    if (slash == std::u16string_view::npos) return 0;
    std::u16string text(programFile.substr(0, slash + 1));
    text += entry.fileName;
    // A path that would not fit is never cut and used.
    if (text.size() + 1 > static_cast<std::size_t>(capacity)) return 0;
    text.copy(buffer, text.size());
    buffer[text.size()] = u'\0';
    return static_cast<int>(text.size());
  }
  return 0;
}

}  // namespace wendalore
