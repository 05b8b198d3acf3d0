// A settings file in a scratch folder, loaded into a store.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "settings/settings_store.h"
#include "settings/settings_test_support.h"
#include "support/scratch_folder.h"

namespace wendalore::settings_test {

// Joins lines with CR LF, each line ending with one.
inline std::string CrLf(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// "[A]" and then the key lines k0=0, k1=0 ... of `count` rows.
inline std::string NumberedKeys(int count) {
  std::string text = "[A]\r\n";
  for (int i = 0; i < count; ++i) text.append("k").append(std::to_string(i)).append("=0\r\n");
  return text;
}

inline std::string Text(const char* text) { return text == nullptr ? "<null>" : text; }

class SettingsFileTest : public ::testing::Test {
 protected:
  std::string FilePath() const { return folder / "Wendalore.ini"; }
  std::u16string WideFilePath() const { return folder.WidePath("Wendalore.ini"); }
  std::string FileBytes() const { return testing::ScratchFolder::Read(FilePath()); }

  // Writes the settings file and loads a fresh store from it.
  SettingsStore& Load(const std::string& bytes) { return Load(bytes, *files); }
  SettingsStore& Load(const std::string& bytes, FileSystem& through) {
    folder.Write("Wendalore.ini", bytes);
    return Reload(through);
  }
  SettingsStore& Reload() { return Reload(*files); }
  SettingsStore& Reload(FileSystem& through) {
    store.reset();
    store = std::make_unique<SettingsStore>(WideFilePath().c_str(), through);
    EXPECT_EQ(store->LoadSettings(), S_OK);
    return *store;
  }

  testing::ScratchFolder folder;
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
  std::unique_ptr<SettingsStore> store;
};

}  // namespace wendalore::settings_test
