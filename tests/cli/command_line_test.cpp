/*
 * Checks the parsing of arguments and durations in process, without running the CLI. Tests of good
 * input go through Parse, which unwraps the result; tests of refused input call the parsers
 * directly, because they need the status. Refusals are matched by a fragment of the message, so
 * the words around it may change.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

using namespace std::chrono_literals;

// ASSERT macros need a void function, so a refusal is recorded with ADD_FAILURE and an empty
// CommandLine is returned; the caller's own checks then run against defaults.
CommandLine Parse(std::vector<std::string> args) {
  auto result = ParseCommandLine(args);
  if (!result.ok()) {
    ADD_FAILURE() << result.status().message();
    return {};
  }
  return *result;
}

TEST(Timeout, ReadsSecondsMinutesAndHours) {
  const struct {
    const char* text;
    std::chrono::milliseconds expected;
  } cases[] = {{"30", 30s}, {"30s", 30s}, {"10m", 10min}, {"2h", 2h}, {"1.5m", 90s},
               {"0.25s", 250ms}, {"24h", 24h}};
  for (const auto& c : cases) {
    auto parsed = ParseTimeout(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.status().message();
    EXPECT_EQ(*parsed, c.expected) << c.text;
  }
}

// 0.0001s is positive but only a tenth of a millisecond, less than the result type can hold, so it
// is refused like zero.
TEST(Timeout, RefusesWhatIsNoPositiveDuration) {
  for (const char* text : {"", "s", "0", "0s", "-5", "10x", "m10", "1e9", "25h", "0.0001s", "ten"}) {
    const platform::Result<std::chrono::milliseconds> parsed = ParseTimeout(text);
    EXPECT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.status().code(), platform::B_BAD_VALUE) << text;
  }
}

// Units that are zero are left out (10m, not 10m0s), 90 s splits into 1m30s, and part of a second
// becomes a decimal.
TEST(Timeout, FormatsForMessages) {
  EXPECT_EQ(FormatDuration(10min), "10m");
  EXPECT_EQ(FormatDuration(90s), "1m30s");
  EXPECT_EQ(FormatDuration(2h), "2h");
  EXPECT_EQ(FormatDuration(1500ms), "1.5s");
}

TEST(CommandLineParsing, LearnDefaultsAreTheTrainersParameters) {
  const CommandLine line = Parse({"learn", "patterns.txt"});
  EXPECT_EQ(line.command, Command::kLearn);
  EXPECT_EQ(line.learn.patterns, "patterns.txt");
  EXPECT_EQ(line.learn.layers, (std::vector<int32_t>{17, 8, 1}));
  EXPECT_EQ(line.learn.learningRate, 0.45);
  EXPECT_EQ(line.learn.momentum, 0.9);
  EXPECT_EQ(line.learn.tolerance, 0.01);
  EXPECT_EQ(line.timeout, 10min);
}

TEST(CommandLineParsing, OptionsTakeSeparateOrJoinedValuesAnywhere) {
  // The lone "-" stands between options and is still taken as the patterns operand, not as an
  // option.
  const CommandLine learn = Parse({"learn", "--layers=2,2,1", "-", "--rate", "0.5", "--momentum=0",
                                   "--tolerance", "0.2", "--timeout", "30s"});
  EXPECT_EQ(learn.learn.patterns, "-");
  EXPECT_EQ(learn.learn.layers, (std::vector<int32_t>{2, 2, 1}));
  EXPECT_EQ(learn.learn.learningRate, 0.5);
  EXPECT_EQ(learn.learn.momentum, 0.0);
  EXPECT_EQ(learn.learn.tolerance, 0.2);
  EXPECT_EQ(learn.timeout, 30s);

  // "-4" follows an option that needs a value, so it is that value and not an option. After "--"
  // nothing is an option any more, which makes "--vectors" a file name.
  const CommandLine think = Parse({"think", "--owner", "application/x-other", "--generation", "-4",
                                   "--threshold=0.9", "--", "--vectors"});
  EXPECT_EQ(think.think.owner, "application/x-other");
  EXPECT_EQ(think.think.generation, -4);
  EXPECT_EQ(think.think.threshold, 0.9);
  EXPECT_EQ(think.think.vectors, "--vectors");
  EXPECT_EQ(Parse({"think"}).think.vectors, "-");

  const CommandLine list = Parse({"list", "--json", "--owner=x"});
  EXPECT_TRUE(list.list.json);
  EXPECT_EQ(list.list.owner, "x");
  // --help after a command replaces that command.
  EXPECT_EQ(Parse({"list", "--help"}).command, Command::kHelp);
  EXPECT_EQ(Parse({"--version"}).command, Command::kVersion);
}

TEST(CommandLineParsing, UsageErrorsSayWhatIsWrong) {
  // Generations run from -4 to 0, so 1 and -5 are the nearest values outside. "17,,1" has an empty
  // middle item, quoted as ''. Options belong to a command: --owner parses for think and list but
  // is unknown to learn.
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{}, "no command"},
      {{"train"}, "unknown command 'train'"},
      {{"learn"}, "give the PATTERNS file"},
      {{"learn", "a", "b"}, "one PATTERNS file only"},
      {{"learn", "a", "--layers"}, "--layers needs a value"},
      {{"learn", "a", "--layers", "17"}, "at least two layer sizes"},
      {{"learn", "a", "--layers", "17,0,1"}, "'0' is not a layer size"},
      {{"learn", "a", "--layers", "17,,1"}, "'' is not a layer size"},
      {{"learn", "a", "--rate", "fast"}, "--rate: 'fast' is not a number"},
      {{"learn", "a", "--rate", "0"}, "above 0"},
      {{"learn", "a", "--momentum", "-0.1"}, "must not be negative"},
      {{"learn", "a", "--tolerance", "nan"}, "not a number"},
      {{"learn", "a", "--owner", "x"}, "unknown option '--owner' for learn"},
      {{"learn", "a", "--timeout", "0"}, "--timeout: the timeout must be longer than zero"},
      {{"think", "--generation", "1"}, "'1' is not a generation"},
      {{"think", "--generation", "-5"}, "'-5' is not a generation"},
      {{"think", "--owner", ""}, "the signature is empty"},
      {{"think", "a", "b"}, "one VECTORS file only"},
      {{"think", "--json"}, "unknown option '--json'"},
      {{"list", "--timeout", "5s"}, "unknown option '--timeout' for list"},
      {{"list", "--json=yes"}, "--json takes no value"},
      {{"list", "extra"}, "unexpected argument 'extra'"},
  };
  for (const auto& c : cases) {
    auto result = ParseCommandLine(c.args);
    // Stops at a case that parses, as there would be no error text to search.
    ASSERT_FALSE(result.ok()) << c.reason;
    EXPECT_NE(result.status().message().find(c.reason), std::string::npos)
        << result.status().message();
  }
}

}  // namespace
}  // namespace cli
