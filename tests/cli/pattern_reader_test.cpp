/*
 * Runs small texts through ReadPatterns from a string stream, under the name "p.txt" that its
 * messages must carry. Two layouts are covered: lines with a fixed order of identifier, inputs and
 * outputs, and a table whose first line that is not blank names the columns. Good texts go through
 * ReadGood and ExpectPattern; the malformed ones form a table of cases that share one test for the
 * line and the reason reported.
 */
#include "cli/pattern_reader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace cli {
namespace {

platform::Result<std::vector<Configuration>> Read(const std::string& text, int inputs,
                                                  int outputs) {
  std::istringstream in(text);
  return ReadPatterns(in, "p.txt", inputs, outputs);
}

std::vector<Configuration> ReadGood(const std::string& text, int inputs, int outputs) {
  auto result = Read(text, inputs, outputs);
  // A failure is recorded here and gives an empty vector, so the callers' check of the size stops
  // them before they index into it.
  if (!result.ok()) {
    ADD_FAILURE() << result.status().message();
    return {};
  }
  return *result;
}

void ExpectPattern(const Configuration& pattern, int id, std::vector<double> in,
                   std::vector<double> out) {
  EXPECT_EQ(pattern.Recup_Identifiant(), id);
  // The sizes are asserted first, so that the loops below stay within the expected vectors.
  ASSERT_EQ(pattern.In_Size(), int(in.size()));
  ASSERT_EQ(pattern.Out_Size(), int(out.size()));
  for (int i = 0; i < pattern.In_Size(); ++i) EXPECT_EQ(pattern.In(i), in[size_t(i)]) << "input " << i;
  for (int i = 0; i < pattern.Out_Size(); ++i) EXPECT_EQ(pattern.Out(i), out[size_t(i)]) << "output " << i;
}

TEST(PatternTextForm, ReadsIdentifierInputsAndOutputsSkippingBlankLines) {
  // A line of spaces counts as blank too, and the "\r" of a Windows line end must not spoil the
  // last field.
  const auto patterns = ReadGood("7\t0.5\t0.25\t1\t0\n\n  \n8\t-1e-3\t+2\t0\t1\r\n", 2, 2);
  ASSERT_EQ(patterns.size(), 2u);
  ExpectPattern(patterns[0], 7, {0.5, 0.25}, {1, 0});
  ExpectPattern(patterns[1], 8, {-0.001, 2}, {0, 1});
}

TEST(PatternTextForm, AcceptsSpacesAndATrailingTabAndNoFinalNewLine) {
  // Two spaces in a row separate only once, and the tab at the end opens no further field: the
  // first line still has 1 + 2 + 1 = 4 fields.
  const auto patterns = ReadGood("1 0.1  0.2 1\t\n2\t0.3\t0.4\t0", 2, 1);
  ASSERT_EQ(patterns.size(), 2u);
  ExpectPattern(patterns[0], 1, {0.1, 0.2}, {1});
  ExpectPattern(patterns[1], 2, {0.3, 0.4}, {0});
}

TEST(PatternTsv, MapsColumnsByNameInAnyOrder) {
  // The first row, 1, 0.25, 42, 0.5, falls under out0, in1, id, in0 and so gives identifier 42,
  // inputs {0.5, 0.25} and output {1}.
  const auto patterns = ReadGood("out0\tin1\tid\tin0\n1\t0.25\t42\t0.5\n\n0\t0.75\t43\t0.125\n", 2, 1);
  ASSERT_EQ(patterns.size(), 2u);
  ExpectPattern(patterns[0], 42, {0.5, 0.25}, {1});
  ExpectPattern(patterns[1], 43, {0.125, 0.75}, {0});
}

TEST(PatternTsv, NumbersRowsWithoutAnIdColumnFromOne) {
  // The blank line before the header does not count as a row: the first row of data gets
  // identifier 1, although it is the third line of the text.
  const auto patterns = ReadGood("\nin0\tout0\tout1\r\n0.5\t1\t0\n0.25\t0\t1\n", 1, 2);
  ASSERT_EQ(patterns.size(), 2u);
  ExpectPattern(patterns[0], 1, {0.5}, {1, 0});
  ExpectPattern(patterns[1], 2, {0.25}, {0, 1});
}

struct Malformed {
  const char* name;
  const char* text;
  int inputs;
  int outputs;
  // Counted from 1 with blank lines included; 0 when the message names no line.
  int line;
  const char* reason;  // a part of the reason
};

// Cases print as their names, so that test listings stay short and stable.
void PrintTo(const Malformed& c, std::ostream* os) { *os << c.name; }

// One test per entry of the table at the end, so each malformed text passes or fails on its own.
class MalformedPatterns : public testing::TestWithParam<Malformed> {};

TEST_P(MalformedPatterns, ReportTheLineAndWhy) {
  const Malformed& c = GetParam();
  auto result = Read(c.text, c.inputs, c.outputs);
  ASSERT_FALSE(result.ok()) << c.name;
  EXPECT_EQ(result.status().code(), platform::B_BAD_VALUE);
  const std::string error = result.status().message();
  // "p.txt:LINE: reason", or "p.txt: reason" when no line is at fault.
  const std::string at = c.line > 0 ? "p.txt:" + std::to_string(c.line) + ": " : "p.txt: ";
  EXPECT_EQ(error.rfind(at, 0), 0u) << error;
  // The search starts behind the position, so that the reason cannot be found in the file name or
  // line number.
  EXPECT_NE(error.find(c.reason, at.size()), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedPatterns,
    testing::Values(
        Malformed{"Empty", "", 2, 1, 0, "no patterns"},
        Malformed{"OnlyBlank", "\n \t\n", 2, 1, 0, "no patterns"},
        Malformed{"TooFewFields", "1\t0\t0\t1\n2\t0\t1\n", 2, 1, 2, "found 3 fields"},
        Malformed{"TooManyFields", "1\t0\t0\t1\t1\n", 2, 1, 1, "(4 fields), found 5"},
        Malformed{"FractionalIdentifier", "1.5\t0\t0\t1\n", 2, 1, 1, "identifier '1.5' is not an integer"},
        Malformed{"IdentifierTooLarge", "1\t0\t0\t1\n99999999999\t0\t0\t1\n", 2, 1, 2, "not an integer"},
        Malformed{"WordAsValue", "1\t0\t0\t1\n\n3\t0\tzero\t1\n", 2, 1, 3, "field 3 ('zero')"},
        Malformed{"NotFinite", "1\t0\tinf\t1\n", 2, 1, 1, "not a finite number"},
        Malformed{"NaN", "1\t0\t0\tnan\n", 2, 1, 1, "field 4 ('nan')"},
        Malformed{"TrailingGarbage", "1\t0\t0.5x\t1\n", 2, 1, 1, "'0.5x'"},
        Malformed{"DecimalComma", "1\t0\t0,5\t1\n", 2, 1, 1, "'0,5'"},
        Malformed{"UnknownColumn", "in0\tin1\tweight\n", 2, 1, 1, "unknown column 'weight'"},
        Malformed{"ColumnBeyondLayer", "in0\tin1\tin2\tout0\n", 2, 1, 1, "unknown column 'in2'"},
        Malformed{"ZeroPaddedColumn", "in00\tin1\tout0\n", 2, 1, 1, "unknown column 'in00'"},
        Malformed{"DuplicateColumn", "\n\nin0\tin1\tin0\tout0\n", 2, 1, 3, "'in0' appears twice"},
        Malformed{"MissingOutput", "in0\tin1\n", 2, 1, 1, "missing column 'out0'"},
        Malformed{"HeaderOnly", "in0\tin1\tout0\n\n", 2, 1, 0, "no patterns after the header"},
        Malformed{"ShortRow", "in0\tin1\tout0\n0\t1\t1\n0\t1\n", 2, 1, 3, "expected 3 columns"},
        Malformed{"SpacesInsteadOfTabs", "in0\tin1\tout0\n0 1 1\n", 2, 1, 2, "found 1 column"},
        Malformed{"EmptyCell", "in0\tin1\tout0\n0\t\t1\n", 2, 1, 2, "column 'in1' is empty"},
        Malformed{"BadCell", "in0\tin1\tout0\n0\t1\tyes\n", 2, 1, 2, "column 'out0': 'yes'"},
        Malformed{"BadId", "id\tin0\tout0\nfirst\t1\t1\n", 1, 1, 2, "column 'id': 'first'"}),
    [](const testing::TestParamInfo<Malformed>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cli
