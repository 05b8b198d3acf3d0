// The settings store: one INI-style settings file held in memory as a table of rows.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace wendalore {

class FileSystem;
FileSystem& RealFileSystem();

struct SettingsEntry {
  char* section = nullptr;  // shared by every row of its header's block; null before any header
  char* key = nullptr;      // null for a raw row
  char* value = nullptr;    // null when empty
};

constexpr int SettingsCapacity = 256;
constexpr int SettingsLineSize = 256;

class SettingsStore {
 public:
  explicit SettingsStore(const char16_t* path, FileSystem& files = RealFileSystem());
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  HRESULT LoadSettings();
  int GetStringW(const char* section, const char* key, char16_t* dst, int size,
                 const char16_t* fallback) const;
  int Find(const char* section, const char* key) const;

  std::int32_t GetInt(const char* section, const char* key, std::int32_t fallback) const;
  int GetString(const char* section, const char* key, char* dst, int size,
                const char* fallback) const;
  void SetInt(const char* section, const char* key, std::int32_t number);
  void SetStringW(const char* section, const char* key, const char16_t* text);
  void SetString(const char* section, const char* key, const char* text);
  HRESULT SaveSettings();

  int Count() const { return count; }
  const SettingsEntry& Row(int index) const { return rows[index]; }

 private:
  HRESULT Append(char* section, char* key, char* value);
  HRESULT Insert(const char* section, char* key, char* value);
  int FindSectionEnd(const char* section) const;
  void Clear();
  HRESULT SetPath(const char16_t* path);

  FileSystem& files;
  char16_t* path = nullptr;
  SettingsEntry rows[SettingsCapacity];
  std::int32_t count = 0;
};

}  // namespace wendalore
