/*
 * Checks how one environment variable picks the explain mode, and that a NoWriteFileSystem laid
 * over an in-memory disk passes reads through while refusing writes with a fixed reason. In the
 * second test the order of the checks matters, since the count of refused writes builds up over
 * it.
 */
#include "app/explain_mode.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "support/fake_services.h"
#include "support/memory_files.h"

namespace wendalore {
namespace {

using testing::FixedEnvironment;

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
    // The similar name WENDALORE_LOGS is set in each case, so the unset case fails if a name is
    // matched by its beginning only.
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
  // Looks at the disk below the wrapper: an empty record shows that the writes were stopped, and
  // not just reported as failed.
  EXPECT_TRUE(disk.written.empty());
  EXPECT_FALSE(files.ReadWhole("/run/out.png", 100, &bytes).ok());

  EXPECT_EQ(files.WriteAtomically("/run/", "png").reason(), "no file name")
      << "what stands against it comes first";

  // Only the refused writes that nothing else stood against count as would-be pictures.
  EXPECT_EQ(files.WouldHaveWritten(), 2) << "the synced and the unsynced write above";
  EXPECT_FALSE(files.WriteAtomicallyUnsynced("/run/b.png", "png").ok());
  EXPECT_EQ(files.WouldHaveWritten(), 3);
}

}  // namespace
}  // namespace wendalore
