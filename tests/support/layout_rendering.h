// A fixture for end-to-end tests: an installation in a scratch folder that renders a layout with
// the real binary at a fixed local time and reads the pictures back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/png_file.h"
#include "support/run_program.h"

namespace wendalore::testing {

class LayoutRendering : public ::testing::Test {
 protected:
  // Renders `elements` inside a wendalore root at the local time `when` in the zone `tz`.
  void Render(const std::string& elements, const std::string& when, const std::string& tz = "UTC") {
    install_.folder.Write("layout.xml", "<wendalore>" + elements + "</wendalore>");
    const auto result = install_.Run({"layout.xml"}, when, tz);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    ASSERT_EQ(result.output, "");
  }
  PngImage Picture(const std::string& name) const {
    PngImage image = ReadPng(install_.folder / name);
    EXPECT_TRUE(image.ok) << name;
    EXPECT_TRUE(image.OnlyKeyOrOpaque()) << name << ": undrawn pixels must be transparent white";
    return image;
  }

  Installation install_;
};

}  // namespace wendalore::testing
