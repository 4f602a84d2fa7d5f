/*
 * Checks a pattern of input and output values with an identifier: how its constructors fill it,
 * how one pattern is copied into another half by half, and how it is written as one line of text
 * and read back. Two helpers collect a pattern's halves into vectors through its size and value
 * calls, so a whole half is compared at once. Reading takes place in a constructor, so a failed
 * read is seen in the state of the stream.
 */
#include "engine/configuration.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

std::vector<double> Inputs(const Configuration& p) {
  std::vector<double> v;
  for (int i = 0; i < p.In_Size(); ++i) v.push_back(p.In(i));
  return v;
}

std::vector<double> Outputs(const Configuration& p) {
  std::vector<double> v;
  for (int i = 0; i < p.Out_Size(); ++i) v.push_back(p.Out(i));
  return v;
}

TEST(ConfigurationConstructors, SizesOnly) {
  Configuration p(3, 2);
  EXPECT_EQ(p.In_Size(), 3);
  EXPECT_EQ(p.Out_Size(), 2);
  p.Set_In(2, 0.5);
  p.Set_Out(1, 1.0);
  EXPECT_EQ(p.In(2), 0.5);
  EXPECT_EQ(p.Out(1), 1.0);
}

TEST(ConfigurationConstructors, InputsOnlyGiveZeroOutputs) {
  const double in[] = {0.5, 0.25};
  Configuration p(2, 2, 9, in);
  EXPECT_EQ(p.Recup_Identifiant(), 9);
  EXPECT_EQ(Inputs(p), (std::vector<double>{0.5, 0.25}));
  EXPECT_EQ(Outputs(p), (std::vector<double>{0.0, 0.0}));
}

TEST(ConfigurationConstructors, InputsAndOutputsAreCopied) {
  double in[] = {0.5, 0.25};
  double out[] = {1.0};
  Configuration p(2, 1, 4, in, out);
  // Changing the arrays after construction shows whether the pattern kept its own values.
  in[0] = 9.0;
  out[0] = 9.0;
  EXPECT_EQ(Inputs(p), (std::vector<double>{0.5, 0.25}));
  EXPECT_EQ(Outputs(p), (std::vector<double>{1.0}));
}

TEST(ConfigurationConstructors, ValuesFromTheArgumentList) {
  // The first two values fill the inputs and the rest the outputs, as the sizes say.
  Configuration p(2, 2, 7, 0.5, 0.25, 1.0, 0.0);
  EXPECT_EQ(p.Recup_Identifiant(), 7);
  EXPECT_EQ(Inputs(p), (std::vector<double>{0.5, 0.25}));
  EXPECT_EQ(Outputs(p), (std::vector<double>{1.0, 0.0}));
}

TEST(ConfigurationConstructors, FromAStreamReadsIdentifierThenValues) {
  std::istringstream in("12 1.5 -2 0.75\n");
  Configuration p(2, 1, in);
  EXPECT_EQ(p.Recup_Identifiant(), 12);
  EXPECT_EQ(Inputs(p), (std::vector<double>{1.5, -2.0}));
  EXPECT_EQ(Outputs(p), (std::vector<double>{0.75}));
}

// Sizes of a source pattern, and which of its halves a target with two inputs and two outputs
// should take.
struct Copy_Case {
  const char* name;
  int in_size, out_size;
  bool copies_inputs, copies_outputs;
};

// Cases print as their names, so that test listings stay short and stable.
void PrintTo(const Copy_Case& c, std::ostream* os) { *os << c.name; }

class ConfigurationCopy : public ::testing::TestWithParam<Copy_Case> {};

TEST_P(ConfigurationCopy, CopiesEachHalfOnlyWhenItsSizeMatches) {
  const Copy_Case& c = GetParam();
  // The target starts at zero and the source counts from 10 and from 20, so the values show
  // whether a half was copied, left alone or swapped.
  Configuration target(2, 2, 1, 0.0, 0.0, 0.0, 0.0);
  Configuration source(c.in_size, c.out_size);
  for (int i = 0; i < c.in_size; ++i) source.Set_In(i, 10.0 + i);
  for (int i = 0; i < c.out_size; ++i) source.Set_Out(i, 20.0 + i);
  target.Copy(source);
  EXPECT_EQ(Inputs(target), c.copies_inputs ? (std::vector<double>{10, 11}) : (std::vector<double>{0, 0}));
  EXPECT_EQ(Outputs(target), c.copies_outputs ? (std::vector<double>{20, 21}) : (std::vector<double>{0, 0}));
  EXPECT_EQ(target.Recup_Identifiant(), 1) << "the identifier is not copied";
}

INSTANTIATE_TEST_SUITE_P(Halves, ConfigurationCopy,
                         ::testing::Values(Copy_Case{"Both", 2, 2, true, true},
                                           Copy_Case{"InputsOnly", 2, 3, true, false},
                                           Copy_Case{"OutputsOnly", 1, 2, false, true},
                                           Copy_Case{"Neither", 3, 1, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pattern whose virtual sizes claim one more value than it holds.
class Overstated_Pattern : public Configuration {
 public:
  using Configuration::Configuration;
  int In_Size() const override { return Configuration::In_Size() + 1; }
  int Out_Size() const override { return Configuration::Out_Size() + 1; }
};

TEST(ConfigurationCopyCounts, ComparesOtherSizesWithThisPatternsOwnCounts) {
  // Into a derived pattern: its own counts (2 and 1) decide, not its virtual sizes (3 and 2).
  Overstated_Pattern target(2, 1, 1, 0.0, 0.0, 0.0);
  // Judged by the virtual sizes, 2 against 3 and 1 against 2, neither half would match and nothing
  // would be copied.
  target.Copy(Configuration(2, 1, 2, 1.0, 2.0, 3.0));
  EXPECT_EQ(target.Inputs()[0], 1.0);
  EXPECT_EQ(target.Inputs()[1], 2.0);
  EXPECT_EQ(target.Outputs()[0], 3.0);
  // These sizes equal the virtual ones, so going by those would write a third input and a second
  // output where there is room for two and one.
  target.Copy(Configuration(3, 2, 3, 4.0, 5.0, 6.0, 7.0, 8.0));
  EXPECT_EQ(target.Inputs()[0], 1.0) << "three inputs do not fit two";
  EXPECT_EQ(target.Outputs()[0], 3.0);
}

TEST(ConfigurationText, LineIsIdentifierTabInputsEachWithTabThenTabSeparatedOutputs) {
  std::ostringstream out;
  Configuration(2, 2, 7, 0.5, 0.25, 1.0, 0.0).Enregistrement(out);
  EXPECT_EQ(out.str(), "7\t0.5\t0.25\t1\t0\n");
}

TEST(ConfigurationText, EdgeShapes) {
  std::ostringstream no_inputs, no_outputs;
  // Each input is followed by a tab, while tabs only separate the outputs. Without inputs the line
  // has no empty field; without outputs a tab stays before the line end.
  Configuration(0, 2, 3, 1.0, 2.0).Enregistrement(no_inputs);
  Configuration(2, 0, 4, 1.0, 2.0).Enregistrement(no_outputs);
  EXPECT_EQ(no_inputs.str(), "3\t1\t2\n");
  EXPECT_EQ(no_outputs.str(), "4\t1\t2\t\n");
}

TEST(ConfigurationText, NumbersUseTheStreamSettings) {
  std::ostringstream out;
  out.precision(3);
  Configuration(1, 1, 1, 1.0 / 3.0, 2.0 / 3.0).Enregistrement(out);
  EXPECT_EQ(out.str(), "1\t0.333\t0.667\n");
}

TEST(ConfigurationText, RoundTripKeepsIdentifierAndSixDigitValues) {
  std::stringstream file;
  // The default stream precision is six significant digits, so 0.1234567 is written as 0.123457
  // and the rounded value is what comes back.
  Configuration(2, 1, 42, 1.0 / 3.0, -2.5, 0.1234567).Enregistrement(file);
  Configuration back(2, 1, file);
  EXPECT_EQ(back.Recup_Identifiant(), 42);
  EXPECT_EQ(Inputs(back), (std::vector<double>{0.333333, -2.5}));
  EXPECT_EQ(Outputs(back), (std::vector<double>{0.123457}));
}

TEST(ConfigurationText, BlankLinesBetweenRecordsAreSkipped) {
  std::istringstream file("1\t0.5\t1\n\n\n2\t0.25\t0\n\n");
  // Both records come from one stream, so the first must leave it where the second can read its
  // identifier.
  Configuration first(1, 1, file);
  Configuration second(1, 1, file);
  EXPECT_EQ(first.Recup_Identifiant(), 1);
  EXPECT_EQ(second.Recup_Identifiant(), 2);
  EXPECT_EQ(second.In(0), 0.25);
  EXPECT_EQ(second.Out(0), 0.0);
  // Skipping white space up to the end sets eof but not fail; trying to read another number there
  // would set fail too.
  EXPECT_TRUE(file.eof()) << "the blank lines after the last record are consumed";
  EXPECT_FALSE(file.fail());
}

TEST(ConfigurationText, AShortLineLeavesTheStreamFailed) {
  std::istringstream file("5\t0.5\n");
  // 5 is the identifier and 0.5 the first input; the read of the second input meets the end.
  Configuration p(2, 1, file);
  EXPECT_TRUE(file.fail());
}

}  // namespace
