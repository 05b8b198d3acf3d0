// The settings store: one INI-style settings file held in memory as a table of rows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/explain.h"
#include "platform/files.h"
#include "platform/types.h"

namespace wendalore {

// An owned zero-terminated UTF-8 text; null stands for an empty text, which is never stored.
using SettingsText = std::unique_ptr<char[]>;
// The section string of one header: every row of the header's block holds the same object, and
// clearing and saving tell blocks apart by that identity, not by name.
using SectionText = std::shared_ptr<const char[]>;

struct SettingsEntry {
  // Null before the first header; the empty text (not null) after a header with an empty name,
  // which names no section for lookups but is written back as a header.
  SectionText section;
  SettingsText key;      // null for a raw row, and for a key line whose key was only spaces
  SettingsText value;    // the value of a key row or the whole text of a raw row
  bool keyLine = false;  // written back as a key line, also when its key is null
};

constexpr int SettingsCapacity = 256;
constexpr int SettingsLineSize = 256;

class SettingsStore {
 public:
  SettingsStore(const char16_t* path, FileSystem& files);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // E_FAIL when there is no path or the file cannot be opened; the table is then empty.
  HRESULT LoadSettings();
  // As LoadSettings; `explain` hears of the file read and of lines cut, not read or not kept.
  HRESULT LoadSettings(Explain& explain);
  // The same, with the reason of a failure.
  Status Load(Explain& explain);
  // Positive (characters written, terminator included, or the fallback's length) when text was
  // placed; 0 when `dst` was left empty or the value did not fit (it is then cut).
  int GetStringW(const char* section, const char* key, char16_t* dst, int size,
                 const char16_t* fallback) const;
  // Index of the first row of that section and key, compared byte for byte; -1 when none.
  int Find(const char* section, const char* key) const;

  std::int32_t GetInt(const char* section, const char* key, std::int32_t fallback) const;
  // Length of the text placed in `dst` of `size` bytes, cut at a character boundary to fit.
  int GetString(const char* section, const char* key, char* dst, int size,
                const char* fallback) const;
  void SetInt(const char* section, const char* key, std::int32_t number);
  void SetStringW(const char* section, const char* key, const char16_t* text);
  void SetString(const char* section, const char* key, const char* text);
  // Replaces the file atomically with the table; E_FAIL, leaving the file as it is, when there
  // is no path, when loading did not take the whole file, or when the file cannot be written.
  HRESULT SaveSettings();

  int Count() const { return count; }
  const SettingsEntry& Row(int index) const { return rows[index]; }

 private:
  HRESULT Append(SectionText section, SettingsText key, SettingsText value, bool keyLine);
  HRESULT Insert(const char* section, SettingsText key, SettingsText value);
  int FindSectionEnd(const char* section) const;
  void Clear();
  HRESULT SetPath(const char16_t* path);
  void SetValue(const char* section, const char* key, SettingsText value);

  FileSystem& files;
  std::optional<std::u16string> path;
  SettingsEntry rows[SettingsCapacity];
  std::int32_t count = 0;
  // Cleared when loading left part of the file out of the table, so that saving cannot drop it.
  bool loadedWhole = true;
  bool byteOrderMark = false;
};

}  // namespace wendalore
