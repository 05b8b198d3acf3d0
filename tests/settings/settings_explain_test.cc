// What loading the settings says when the user asks why the names or colours are not theirs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings_store.h"
#include "settings/settings_store_fixture.h"
#include "settings/settings_test_support.h"
#include "support/fake_files.h"
#include "support/recording_explain.h"

namespace wendalore::settings_test {
namespace {

using testing::RecordingExplain;

// The tests compare the full list of lines, so an extra line fails them as much as a missing one.
class SettingsExplainTest : public SettingsFileTest {
 protected:
  // The lines of loading `bytes`, after the one that names the file.
  std::vector<std::string> Explained(const std::string& bytes, FileSystem& through) {
    // The opening line is checked here, so the tests list just what comes after it. Loading
    // returns S_OK even when reading stopped early; the lines are what tells.
    folder.Write("Wendalore.ini", bytes);
    RecordingExplain explain;
    SettingsStore settings(WideFilePath().c_str(), through);
    EXPECT_EQ(settings.LoadSettings(explain), S_OK);
    EXPECT_FALSE(explain.lines.empty());
    // EXPECT_FALSE does not stop the test, and the code below would reach into an empty list.
    if (explain.lines.empty()) return {};
    EXPECT_EQ(explain.lines[0], "settings " + FilePath() + " read");
    return {explain.lines.begin() + 1, explain.lines.end()};
  }
  std::vector<std::string> Explained(const std::string& bytes) { return Explained(bytes, *files); }
  std::string At(int line) const {
    return "settings " + FilePath() + " line " + std::to_string(line);
  }
};

TEST_F(SettingsExplainTest, SaysWhereReadingEndedAndWhatWasCutOrDropped) {
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {CrLf({"[Text]", "Color=RGB(1, 2, 3)"}), {}},
      // The rest of a cut line is read as a line: here one that ends the reading.
      {CrLf({"[Text]", "Color=" + std::string(300, 'c'), "Sun=Su"}),
       {At(2) + " is longer than 255 bytes: it is cut, and the rest is read as lines of its own",
        At(2) + " \"" + std::string(50, 'c') +
            "\" has no '=': reading ends here, and the lines after it are not read"}},
      {CrLf({"[Text]", std::string("Sun=S\0u", 7)}),
       {At(2) + " holds a zero byte: the text after it is lost"}},
      {CrLf({"[ShortName]", "Sun=So", "Monday Mo", "Tue=Di"}),
       {At(3) + " \"Monday Mo\" has no '=': reading ends here, and the lines after it are not "
                "read"}},
      {NumberedKeys(300),
       {At(258) + " and the lines after it are not kept: the settings hold 256 lines at most"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Explained(c.bytes), c.lines) << Visible(c.bytes);
}

TEST_F(SettingsExplainTest, SaysWhenReadingFailsPartWay) {
  testing::FakeFileSystem failing;
  failing.failReadsAfter = 20;
  EXPECT_EQ(Explained(CrLf({"[Text]", "Color=RGB(1, 2, 3)", "Sun=Su"}), failing),
            (std::vector<std::string>{"settings " + FilePath() +
                                      ": reading failed after line 2; the rest is not read"}));
}

}  // namespace
}  // namespace wendalore::settings_test
