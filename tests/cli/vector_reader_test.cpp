/*
 * Checks how input vectors are read from text: the values and line numbers that well-formed text
 * gives, and the exact reason that malformed text gives.
 */
#include "cli/vector_reader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace cli {
namespace {

// The source name "-" shows up in the reasons as "<stdin>".
platform::Result<std::vector<InputVector>> Read(const std::string& text) {
  std::istringstream in(text);
  return ReadInputVectors(in, "-");
}

TEST(InputVectors, OneVectorPerNonBlankLineWithItsLineNumber) {
  auto result = Read("0.5 0.25\n\n1e2\t-3\r\n");
  ASSERT_TRUE(result.ok()) << result.status().message();
  const std::vector<InputVector>& vectors = *result;
  ASSERT_EQ(vectors.size(), 2u);
  EXPECT_EQ(vectors[0].line, 1);
  EXPECT_EQ(vectors[0].values, (std::vector<double>{0.5, 0.25}));
  EXPECT_EQ(vectors[1].line, 3);
  EXPECT_EQ(vectors[1].values, (std::vector<double>{100, -3}));
}

// A `line` of 0 stands for a reason that names no line.
struct Malformed {
  const char* text;
  int line;  // the line at fault, as the reason names it
  const char* reason;
};

TEST(InputVectors, MalformedInputNamesTheLine) {
  const Malformed cases[] = {
      {"", 0, "<stdin>: no input vectors"},
      {"\n\n", 0, "<stdin>: no input vectors"},
      {"1 2\n3\n", 2, "<stdin>:2: 1 values, but line 1 has 2"},
      {"\n1 2\n3 4 5\n", 3, "<stdin>:3: 3 values, but line 2 has 2"},
      {"1 2\n3 x\n", 2, "<stdin>:2: value 2 ('x') is not a finite number"},
      {"1 -inf\n", 1, "<stdin>:1: value 2 ('-inf') is not a finite number"},
  };
  for (const Malformed& c : cases) {
    auto result = Read(c.text);
    ASSERT_FALSE(result.ok()) << c.text;
    EXPECT_EQ(result.status().code(), platform::B_BAD_VALUE) << c.text;
    EXPECT_EQ(result.status().message(), c.reason);
    const std::string at = c.line > 0 ? "<stdin>:" + std::to_string(c.line) + ": " : "<stdin>: ";
    EXPECT_EQ(result.status().message().rfind(at, 0), 0u) << c.text;
  }
}

}  // namespace
}  // namespace cli
