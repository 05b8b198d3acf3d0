// Loads a hostile settings file, reads it as the run and the editing operations do, edits it,
// saves it and loads what was saved.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/vocabulary.h"
#include "fuzz_support.h"
#include "settings/settings_store.h"

using namespace wendalore;

namespace {

// The same path in two encodings: the narrow one keys the in-memory files, the wide one goes to
// the store. They must stay equal, or the store would look for a file the test never placed.
constexpr char kPath[] = "/fuzz/Wendalore.ini";
constexpr char16_t kPath16[] = u"/fuzz/Wendalore.ini";

// Searches only the first size units, so an unterminated buffer is reported without reading beyond
// it.
bool Terminated(const char16_t* text, int size) {
  return std::char_traits<char16_t>::find(text, static_cast<std::size_t>(size), u'\0') != nullptr;
}

// Reads every keyed row back through each getter, into buffers of several sizes.
void ReadAll(const SettingsStore& store) {
  if (store.Count() < 0 || store.Count() > SettingsCapacity) std::abort();
  for (int i = 0; i < store.Count(); ++i) {
    const SettingsEntry& row = store.Row(i);
    if (!row.key || !row.section) continue;
    const char* section = row.section.get();
    const char* key = row.key.get();
    const int found = store.Find(section, key);
    // A file may repeat a section and key, so Find may return an earlier row than i, but a later
    // one or none means the lookup disagrees with the rows.
    if (found < 0 || found > i) std::abort();
    for (const int size : {1, 2, 8, 16, 257}) {
      // One unit more than the getter is told of; if that last unit changes, the getter wrote past
      // its buffer.
      std::vector<char16_t> wide(static_cast<std::size_t>(size) + 1, u'\xAAAA');
      const int placed = store.GetStringW(section, key, wide.data(), size, u"");
      if (placed > size || wide[static_cast<std::size_t>(size)] != u'\xAAAA' ||
          !Terminated(wide.data(), size)) {
        std::abort();
      }
      std::vector<char> narrow(static_cast<std::size_t>(size) + 1, '\xAA');
      const int length = store.GetString(section, key, narrow.data(), size, "fallback");
      // The narrow getter must return the length without the terminator, so size 1 allows only 0
      // and an empty string.
      if (length < 0 || length >= size || narrow[static_cast<std::size_t>(size)] != '\xAA' ||
          std::strlen(narrow.data()) != static_cast<std::size_t>(length)) {
        std::abort();
      }
    }
    static_cast<void>(store.GetInt(section, key, -7));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Watch();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::WatchedInput watched;
  fuzz::MemoryFileSystem files;
  files.files[kPath] = std::string(reinterpret_cast<const char*>(data), size);

  SettingsStore store(kPath16, files);
  if (store.LoadSettings() != S_OK) std::abort();
  ReadAll(store);
  NameTables names;
  TextColors colors;
  LoadVocabulary(store, names, colors);

  // Edits: the first keyed row's section and key, a new key there, and a new section.
  std::string section = "Text";
  // These defaults stand when no row has both a section and a key, as with an empty input.
  std::string key = "Color";
  for (int i = 0; i < store.Count(); ++i) {
    if (store.Row(i).section && store.Row(i).key) {
      section = store.Row(i).section.get();
      key = store.Row(i).key.get();
      break;
    }
  }
  // Longer than the largest read buffer, 257, so reading it back in ReadAll has to cut it short.
  const std::string longText(300, 'x');
  std::u16string wideText(200, u'\u3042');
  wideText += u"\xD835";  // a lone surrogate at the end
  // The input's length chooses one edit of the found pair, which keeps every replay the same.
  switch (size % 4) {
    case 0:
      store.SetString(section.c_str(), key.c_str(), longText.c_str());
      break;
    case 1:
      store.SetStringW(section.c_str(), key.c_str(), wideText.c_str());
      break;
    case 2:
      store.SetInt(section.c_str(), key.c_str(), INT32_MIN);
      break;
    default:
      store.SetString(section.c_str(), key.c_str(), nullptr);
      break;
  }
  store.SetStringW(section.c_str(), "FuzzNewKey", wideText.c_str());
  store.SetString("Fuzz New Section", key.c_str(), "value");
  ReadAll(store);

  if (store.SaveSettings() != S_OK) return 0;
  // A save that reports success must have left a record of its write here.
  const auto saved = files.written.find(kPath);
  if (saved == files.written.end()) std::abort();
  // What was saved is what the second store reads.
  if (files.files[kPath] != saved->second) std::abort();
  files.written.clear();

  // Reads the same in-memory files, now holding the saved bytes, so whatever the save produced
  // must load and pass the same checks as the hostile original.
  SettingsStore again(kPath16, files);
  if (again.LoadSettings() != S_OK) std::abort();
  ReadAll(again);
  static_cast<void>(again.SaveSettings());
  return 0;
}
