/*
 * Reads a settings file into a flat array of rows, answers lookups from it and writes the rows
 * back in their order. Load takes lines from LineFile and adds a row for each key line or raw
 * line; a header only changes the section that the next rows share. The Get methods go through
 * Find, the Set methods through SetValue, which replaces a value or has Insert place a new row in
 * its section. Changes stay in memory until SaveSettings, which works only while loadedWhole
 * holds.
 */
#include "settings/settings_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/files.h"
#include "platform/int32.h"
#include "platform/text.h"
#include "settings/line_file.h"

namespace wendalore {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr int kIntTextSize = 16;
constexpr int kNarrowSize = 256;

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Null for an empty text, the one form the rows use for it; readers of a row must test for null
// before using the text.
SettingsText DupString(std::string_view text) {
  if (text.empty()) return nullptr;
  SettingsText copy = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.data(), text.size());
  copy[text.size()] = 0;
  return copy;
}

SettingsText DupString(const char* text) {
  return text == nullptr ? nullptr : DupString(std::string_view(text));
}

// A section string of its own, also for an empty name.
SectionText NewSection(std::string_view name) {
  auto copy = std::make_unique<char[]>(name.size() + 1);
  std::memcpy(copy.get(), name.data(), name.size());
  copy[name.size()] = 0;
  return SectionText(std::move(copy));
}

SettingsText DupNarrow(const char16_t* text) {
  if (text == nullptr || text[0] == 0) return nullptr;
  const std::string narrow = Utf16ToUtf8(text);
  return DupString(std::string_view(narrow).substr(0, Utf8CutPoint(narrow, kNarrowSize - 1)));
}

SettingsText DupIntText(std::int32_t number) {
  SettingsText text = std::make_unique<char[]>(kIntTextSize);
  std::snprintf(text.get(), kIntTextSize, "%d", static_cast<int>(number));
  return text;
}

// Strips spaces only, so a tab next to the '=' stays part of the key or value. A text of nothing
// but spaces becomes empty and is stored as null.
std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// Adds one formatted line as the save writes it: at most 255 bytes, cut at a character boundary.
void AppendSavedLine(std::string& out, const std::string& line) {
  AppendLine(out, std::string_view(line).substr(0, Utf8CutPoint(line, SettingsLineSize - 1)));
}

}  // namespace

SettingsStore::SettingsStore(const char16_t* path, FileSystem& files) : files(files) {
  SetPath(path);
}

SettingsStore::~SettingsStore() { Clear(); }

HRESULT SettingsStore::SetPath(const char16_t* newPath) {
  if (newPath == nullptr) return E_FAIL;
  path = std::u16string(newPath);
  return S_OK;
}

void SettingsStore::Clear() {
  for (int i = 0; i < count; ++i) rows[i] = SettingsEntry();
  count = 0;
}

HRESULT SettingsStore::Append(SectionText section, SettingsText key, SettingsText value,
                              bool keyLine) {
  if (count >= SettingsCapacity) return E_FAIL;
  rows[count] = SettingsEntry{std::move(section), std::move(key), std::move(value), keyLine};
  ++count;
  return S_OK;
}

HRESULT SettingsStore::LoadSettings() {
  SilentExplain silent;
  return LoadSettings(silent);
}

HRESULT SettingsStore::LoadSettings(Explain& explain) { return Load(explain).ok() ? S_OK : E_FAIL; }

Status SettingsStore::Load(Explain& explain) {
  LineFile file(files);
  Clear();
  loadedWhole = true;
  byteOrderMark = false;
  if (!path) return Status::Error("no file name");
  if (const Status opened = file.OpenFile(path->c_str(), ModeRead); !opened.ok()) return opened;
  const std::string shown = "settings " + Utf16ToUtf8(*path);
  explain.Say(shown + " read");

  SectionText current;
  char line[SettingsLineSize];
  // Lines of the file, counted as a text editor counts them: the pieces of a cut line are one.
  int lineNumber = 0;
  bool continued = false;
  bool full = false;
  while (SUCCEEDED(file.ReadLine(line, SettingsLineSize))) {
    // A 300-byte line comes as two pieces: the first raises the number, the second finds continued
    // set and keeps it.
    if (!continued) ++lineNumber;
    const std::string where =
        explain.Listening() ? shown + " line " + std::to_string(lineNumber) : std::string();
    if (file.LineWasCut() && !continued) {
      explain.Say(where + " is longer than " + std::to_string(SettingsLineSize - 1) +
                  " bytes: it is cut, and the rest is read as lines of its own");
    }
    if (file.LineHadZeroByte())
      explain.Say(where + " holds a zero byte: the text after it is lost");
    continued = file.LineWasCut();
    if (file.LineWasCut() || file.LineHadZeroByte()) loadedWhole = false;
    const std::string_view text(line);
    HRESULT hr;
    if (text.starts_with('[')) {
      const std::string_view inside = text.substr(1);
      // Without a ']' find gives npos and the rest of the line is the name, so "[Icon" and
      // "[Icon]x" both open the section Icon.
      current = NewSection(inside.substr(0, inside.find(']')));
      continue;
    }
    // Outside a named section a line is kept raw, even one that looks like a key, so it is saved
    // back but never found by a lookup.
    const bool inSection = current && current[0] != 0;
    if (inSection && !text.empty() && (IsAsciiLetter(text[0]) || text[0] == ' ')) {
      const std::size_t equals = text.find('=');
      if (equals == std::string_view::npos) {
        explain.Say(where + " " + Quoted(text) +
                    " has no '=': reading ends here, and the lines after it are not read");
        loadedWhole = false;  // parsing ends here; the lines after it are not read
        break;
      }
      // The first '=' splits: "a = b=c" gives the key "a" and the value "b=c". Passing current by
      // value gives the row a share in the header's section string.
      hr = Append(current, DupString(TrimSpaces(text.substr(0, equals))),
                  DupString(TrimSpaces(text.substr(equals + 1))), true);
    } else {
      hr = Append(current, nullptr, DupString(text), false);
    }
    if (FAILED(hr)) {
      if (!full) {
        explain.Say(where + " and the lines after it are not kept: the settings hold " +
                    std::to_string(SettingsCapacity) + " lines at most");
      }
      full = true;
      loadedWhole = false;
    }
  }
  if (file.ReadFailed()) {
    explain.Say(shown + ": reading failed after line " + std::to_string(lineNumber) +
                "; the rest is not read");
    loadedWhole = false;
  }
  byteOrderMark = file.ByteOrderMarkSkipped();
  return Status::Ok();
}

int SettingsStore::Find(const char* section, const char* key) const {
  if (section == nullptr || section[0] == 0 || key == nullptr || key[0] == 0) return -1;
  // The first match wins: a later row with the same section and key is never reached by the Get
  // and Set methods, yet is still saved.
  for (int i = 0; i < count; ++i) {
    const SettingsEntry& row = rows[i];
    if (row.section && row.key && std::strcmp(row.section.get(), section) == 0 &&
        std::strcmp(row.key.get(), key) == 0) {
      return i;
    }
  }
  return -1;
}

// A stored value counts its terminator and a fallback does not: "ab" returns 3 from a row and 2 as
// the fallback. A fallback too long is cut and its kept length returned, while a stored value too
// long returns 0 with the cut text in dst.
int SettingsStore::GetStringW(const char* section, const char* key, char16_t* dst, int size,
                              const char16_t* fallback) const {
  if (dst == nullptr || size < 1) return 0;
  dst[0] = 0;
  const auto place = [&](std::u16string_view text) {
    const std::size_t kept = Utf16CutPoint(text, static_cast<std::size_t>(size - 1));
    std::copy_n(text.data(), kept, dst);
    dst[kept] = 0;
    return kept;
  };
  const int index = Find(section, key);
  if (index < 0) return fallback == nullptr ? 0 : static_cast<int>(place(fallback));
  // A key written with nothing after `=` overrides the fallback with an empty text.
  if (!rows[index].value) return 0;
  const std::u16string wide = Utf8ToUtf16(rows[index].value.get());
  if (place(wide) < wide.size()) return 0;  // did not fit
  return static_cast<int>(wide.size()) + 1;
}

std::int32_t SettingsStore::GetInt(const char* section, const char* key,
                                   std::int32_t fallback) const {
  const int index = Find(section, key);
  if (index < 0) return fallback;
  const SettingsEntry& row = rows[index];
  // A key present with no value reads as 0, not as the fallback, which is for a missing key only.
  return row.value ? ReadDecimal32(std::string_view(row.value.get())) : 0;
}

int SettingsStore::GetString(const char* section, const char* key, char* dst, int size,
                             const char* fallback) const {
  if (dst == nullptr || size < 1) return 0;
  const int index = Find(section, key);
  const char* text = index >= 0 ? rows[index].value.get() : fallback;
  const std::string_view source = text == nullptr ? std::string_view() : std::string_view(text);
  const std::size_t kept = Utf8CutPoint(source, static_cast<std::size_t>(size - 1));
  std::copy_n(source.data(), kept, dst);
  dst[kept] = 0;
  return static_cast<int>(kept);
}

int SettingsStore::FindSectionEnd(const char* section) const {
  int first = 0;
  while (first < count &&
         !(rows[first].section && std::strcmp(rows[first].section.get(), section) == 0)) {
    ++first;
  }
  if (first == count) return -1;
  int lastKey = -1;
  int last = first;
  // Only the first run of rows with this name is walked. With the rows x=1, y=2 and a blank one in
  // it, the answer is y's row, so a new key lands before the blank line that parts it from the
  // next section.
  for (int i = first; i < count; ++i) {
    if (!rows[i].section || std::strcmp(rows[i].section.get(), section) != 0) break;
    last = i;
    if (rows[i].key) lastKey = i;
  }
  return lastKey >= 0 ? lastKey : last;
}

HRESULT SettingsStore::Insert(const char* section, SettingsText key, SettingsText value) {
  if (count >= SettingsCapacity) return E_FAIL;
  const int anchor = FindSectionEnd(section);
  if (anchor < 0) return Append(NewSection(section), std::move(key), std::move(value), true);
  // Needs the free slot checked for above. With count 5 and anchor 2, rows 3 and 4 move to 4 and
  // 5, last first so that none is overwritten, and the new row goes to 3.
  std::move_backward(rows + anchor + 1, rows + count, rows + count + 1);
  // The new row must share the anchor's section object: SaveSettings would write a second header
  // for a new string of the same name.
  rows[anchor + 1] = SettingsEntry{rows[anchor].section, std::move(key), std::move(value), true};
  ++count;
  return S_OK;
}

void SettingsStore::SetValue(const char* section, const char* key, SettingsText value) {
  if (section == nullptr || section[0] == 0 || key == nullptr || key[0] == 0) return;
  const int index = Find(section, key);
  if (index >= 0) {
    // A null value, from a null or empty text, keeps the key and is saved as "key=".
    rows[index].value = std::move(value);
    return;
  }
  Insert(section, DupString(key), std::move(value));  // a full table drops the new key
}

void SettingsStore::SetInt(const char* section, const char* key, std::int32_t number) {
  SetValue(section, key, DupIntText(number));
}

void SettingsStore::SetStringW(const char* section, const char* key, const char16_t* text) {
  SetValue(section, key, DupNarrow(text));
}

void SettingsStore::SetString(const char* section, const char* key, const char* text) {
  SetValue(section, key, DupString(text));
}

HRESULT SettingsStore::SaveSettings() {
  if (!path || !loadedWhole) return E_FAIL;
  std::string out;
  if (byteOrderMark) out.append(kByteOrderMark);
  const char* header = nullptr;
  for (int i = 0; i < count; ++i) {
    const SettingsEntry& row = rows[i];
    // Compares pointers, so two neighbouring blocks that both say [A] keep a header each.
    if (row.section && row.section.get() != header) {
      header = row.section.get();
      std::string line(1, '[');
      line.append(header);
      line.push_back(']');
      AppendSavedLine(out, line);
    }
    std::string line;
    if (row.keyLine) {
      // A key line is read back only when it starts with a letter or a space.
      if (!row.key || !IsAsciiLetter(row.key[0])) line.push_back(' ');
      if (row.key) line.append(row.key.get());
      line.push_back('=');
      if (row.value) line.append(row.value.get());
    } else if (row.value) {
      line.append(row.value.get());
    }
    AppendSavedLine(out, line);
  }
  return files.WriteAtomically(Utf16ToUtf8(*path), out).ok() ? S_OK : E_FAIL;
}

}  // namespace wendalore
