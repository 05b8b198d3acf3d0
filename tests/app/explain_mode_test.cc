#include "app/explain_mode.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "support/memory_files.h"

namespace wendalore {
namespace {

class FixedEnvironment final : public Environment {
 public:
  explicit FixedEnvironment(std::map<std::string, std::string> values)
      : values_(std::move(values)) {}
  std::optional<std::string> Get(const std::string& name) override {
    const auto found = values_.find(name);
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::map<std::string, std::string> values_;
};

TEST(ExplainModeTest, OnlyOneAndCheckAskForExplanations) {
  struct {
    std::optional<std::string> value;
    ExplainMode mode;
  } cases[] = {
      {std::nullopt, ExplainMode::kSilent}, {"1", ExplainMode::kExplain},
      {"check", ExplainMode::kCheck},       {"", ExplainMode::kSilent},
      {"0", ExplainMode::kSilent},          {"yes", ExplainMode::kSilent},
      {"Check", ExplainMode::kSilent},      {"1 ", ExplainMode::kSilent},
      {"true", ExplainMode::kSilent},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::string> values{{"WENDALORE_LOGS", "1"}};
    if (c.value) values["WENDALORE_LOG"] = *c.value;
    FixedEnvironment environment(values);
    EXPECT_EQ(ReadExplainMode(environment), c.mode) << c.value.value_or("(unset)");
  }
}

TEST(ExplainModeTest, ACheckingRunReadsButWritesNothing) {
  testing::MemoryFileSystem disk;
  disk.files["/run/layout.xml"] = "<wendalore/>";
  NoWriteFileSystem files(disk);

  FileBytes bytes;
  ASSERT_TRUE(files.ReadWhole("/run/layout.xml", 100, &bytes).ok());
  EXPECT_EQ(bytes.view(), "<wendalore/>");
  EXPECT_TRUE(files.Open("/run/layout.xml", FileOpenMode::kReadExisting).ok());
  const std::string none = "WENDALORE_LOG=check writes nothing (it would be written)";
  EXPECT_EQ(files.Open("/run/new.ini", FileOpenMode::kCreateTruncate).reason(), none);
  EXPECT_EQ(files.Open("/run/layout.xml", FileOpenMode::kCreateOrOpen).reason(), none);
  EXPECT_EQ(files.WriteAtomically("/run/out.png", "png").reason(), none);
  EXPECT_EQ(files.WriteAtomicallyUnsynced("/run/out.png", "png").reason(), none);
  EXPECT_TRUE(disk.written.empty());
  EXPECT_FALSE(files.ReadWhole("/run/out.png", 100, &bytes).ok());

  EXPECT_EQ(files.WriteAtomically("/run/", "png").reason(), "no file name")
      << "what stands against it comes first";
}

}  // namespace
}  // namespace wendalore
