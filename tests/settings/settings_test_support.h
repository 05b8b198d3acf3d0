// Test helpers of the settings engine.
#pragma once

#include <sstream>
#include <string>

namespace wendalore::settings_test {

// Shows control bytes so that a failing case prints readably.
inline std::string Visible(const std::string& bytes) {
  std::ostringstream out;
  for (unsigned char c : bytes) {
    if (c == '\r') {
      out << "\\r";
    } else if (c == '\n') {
      out << "\\n";
    } else if (c < 0x20 || c >= 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      out << "\\x" << kHex[c >> 4] << kHex[c & 15];
    } else {
      out << c;
    }
  }
  return out.str();
}

}  // namespace wendalore::settings_test
