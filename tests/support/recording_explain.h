// An explanation sink that keeps every line, for tests of what a run says.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/explain.h"

namespace wendalore::testing {

class RecordingExplain final : public Explain {
 public:
  bool Listening() const override { return true; }
  void Say(std::string_view line) override { lines.emplace_back(line); }

  // Whether some line holds `text`.
  bool Heard(std::string_view text) const {
    for (const std::string& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Every line, one a row, for failure messages.
  std::string All() const {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
  }

  std::vector<std::string> lines;
};

}  // namespace wendalore::testing
