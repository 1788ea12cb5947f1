// The log's early-return check for a missing reference.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"

using namespace cf;

namespace {

int Twice(const int* p) {
  CF_FAIL_NULL(p, -1);
  return *p * 2;
}
// Text added above the check in Twice moves it, and this value has to move with it, or the
// comparison at the end fails.
constexpr int kCheckLine = 14;  // the CF_FAIL_NULL line above

TEST(LogTest, FailNullReturnsEarlyNamingTheReferenceAndItsPlaceOnlyWhenEmpty) {
  std::vector<std::string> warnings;
  Debug::Sink old = Debug::SetSink([&](LogLevel level, std::string_view msg) {
    if (level == LogLevel::Warning) warnings.emplace_back(msg);
  });
  const int four = 4;
  const int present = Twice(&four);
  // Counted between the two calls, so a warning from the good one cannot hide behind the other's.
  const std::size_t quiet = warnings.size();
  const int missing = Twice(nullptr);
  // The sink refers to the local vector, so it must be gone before the test returns.
  Debug::SetSink(old);

  EXPECT_EQ(present, 8);
  EXPECT_EQ(quiet, 0u) << "a present reference says nothing";
  EXPECT_EQ(missing, -1) << "the value after the reference is returned";
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "[MISSING] p is missing at tests/engine/log_test.cpp:" + std::to_string(kCheckLine));
}

}  // namespace
