// The command line is outside input: every value fully parsed and in range, or
// an error naming the flag.
#include <gtest/gtest.h>

#include <vector>

#include "content/command_line.h"

using namespace cf::content;

namespace {

// Takes the list by value so that a program name can go in front of it. The parser then gets the
// same shape of argument list that main receives, with the first flag at index 1.
bool Parse(std::vector<const char*> args, CommandLine& out, std::string* error) {
  args.insert(args.begin(), "critterfield");
  return ParseCommandLine(static_cast<int>(args.size()), args.data(), out, error);
}

TEST(CommandLineTest, BadValuesAreRefusedNamingTheFlag) {
  // Several entries sit on a border. 18446744073709551616 is 2^64, one more than an unsigned
  // 64-bit integer can hold, and 9223372036854775807 fits a signed 64-bit integer but is still out
  // of range. The last three are a flag without its value, a switch given a value and an unknown
  // flag.
  const std::vector<std::vector<const char*>> bad = {
      {"--frames", "abc"},
      {"--frames", "-5"},
      {"--frames", "100000000000"},
      {"--frames", "9223372036854775807"},
      {"--frames", "12x"},
      {"--frames", ""},
      {"--frames", " 5"},
      {"--seconds", "nan"},
      {"--seconds", "-1"},
      {"--seconds", "inf"},
      {"--seconds", "1e300"},
      {"--seconds", "1e9"},
      {"--seconds", "0x10"},
      {"--seed", "-1"},
      {"--seed", "abc"},
      {"--seed", "18446744073709551616"},
      {"--store", ""},
      {"--store="},
      {"--record", ""},
      {"--replay="},
      {"--screenshot-frame", "-1"},
      {"--memory", "0"},
      {"--memory", "4GB"},
      {"--memory", "1048577"},
      {"--frames"},
      {"--headless=yes"},
      {"--bogus"},
  };
  for (const auto& args : bad) {
    CommandLine c;
    std::string error;
    EXPECT_FALSE(Parse(args, c, &error)) << args[0];
    // Cuts the argument at its first =, so "--store=" is looked up as "--store". Without an =,
    // find gives npos and substr keeps the whole text.
    EXPECT_NE(error.find(std::string(args[0]).substr(0, std::string(args[0]).find('='))), std::string::npos)
        << "names the flag: " << error;
  }
}

TEST(CommandLineTest, GoodValuesInBothForms) {
  CommandLine c;
  std::string error;
  ASSERT_TRUE(
      Parse({"--headless", "--frames=120", "--seconds", "2.5", "--seed", "18446744073709551615", "--store=/tmp/a=b.db",
             "--record", "r.json", "--summary", "--check", "--autoplay", "--memory=1024"},
            c, &error))
      << error;
  EXPECT_TRUE(c.headless && c.summary && c.check && c.autoplay);
  EXPECT_EQ(c.frames, 120);
  EXPECT_EQ(c.seconds, 2.5);
  EXPECT_EQ(c.seed, 18446744073709551615ull);
  EXPECT_EQ(c.store, "/tmp/a=b.db") << "only the first = splits";
  EXPECT_EQ(c.record, "r.json");
  EXPECT_EQ(c.memoryMb, 1024);
  // The same object is parsed into again. Both frame counts are valid, so 0 is accepted first and
  // then replaced by 10000000.
  ASSERT_TRUE(Parse({"--frames", "0", "--frames", "10000000", "--store", ":memory:"}, c, &error)) << error;
  EXPECT_EQ(c.frames, kMaxRunFrames) << "the last of a repeated flag wins";
}

}  // namespace
