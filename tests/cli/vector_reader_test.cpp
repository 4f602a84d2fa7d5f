#include "cli/vector_reader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace cli {
namespace {

std::variant<std::vector<InputVector>, InputError> Read(const std::string& text) {
  std::istringstream in(text);
  return ReadInputVectors(in, "-");
}

TEST(InputVectors, OneVectorPerNonBlankLineWithItsLineNumber) {
  auto result = Read("0.5 0.25\n\n1e2\t-3\r\n");
  ASSERT_TRUE(std::holds_alternative<std::vector<InputVector>>(result));
  const auto& vectors = std::get<std::vector<InputVector>>(result);
  ASSERT_EQ(vectors.size(), 2u);
  EXPECT_EQ(vectors[0].line, 1);
  EXPECT_EQ(vectors[0].values, (std::vector<double>{0.5, 0.25}));
  EXPECT_EQ(vectors[1].line, 3);
  EXPECT_EQ(vectors[1].values, (std::vector<double>{100, -3}));
}

struct Malformed {
  const char* text;
  int line;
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
    ASSERT_TRUE(std::holds_alternative<InputError>(result)) << c.text;
    EXPECT_EQ(std::get<InputError>(result).line, c.line) << c.text;
    EXPECT_EQ(std::get<InputError>(result).ToString(), c.reason);
  }
}

}  // namespace
}  // namespace cli
