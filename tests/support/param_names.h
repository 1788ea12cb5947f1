#pragma once
// Readable names for parameterised tests: gtest prints struct parameters as
// raw bytes (padding and pointers included), which makes unstable, unreadable
// test names in ctest.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace cf::testing {

// Uses the case's `label` member, keeping letters and digits.
struct ByLabel {
  template <typename P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    std::string out;
    bool up = true;
    for (char ch : std::string(info.param.label)) {
      if (std::isalnum(static_cast<unsigned char>(ch))) {
        out += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
        up = false;
      } else {
        up = true;
      }
    }
    return out.empty() ? "case" + std::to_string(info.index) : out;
  }
};

}  // namespace cf::testing
