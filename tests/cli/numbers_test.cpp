/*
 * Checks the conversion between numbers and their text in both directions. What FormatDouble17
 * writes goes back through ParseFiniteDouble and is also held against the C library's strtod and
 * snprintf, while fixed examples mark what the parsers accept. The last test covers the line
 * printed for one thought vector, with and without a threshold.
 */
#include "cli/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

#include "cli/requests.h"

namespace cli {
namespace {

TEST(FormatDouble17, ReadsBackAsTheSameDouble) {
  std::vector<double> values = {0.1, 1.0 / 3.0, 2.0 / 3.0, 0.9, 0.9000000000000001, 1e-300,
                                DBL_MIN, DBL_TRUE_MIN, DBL_MAX, -DBL_MAX, 123456789.125, -0.0,
                                std::nextafter(0.5, 1.0), std::nextafter(1.0, 0.0)};
  // The fixed seed gives the same values in each run, so a failure can be repeated.
  std::mt19937_64 random(20240501);
  std::uniform_int_distribution<uint64_t> bits;
  while (values.size() < 2000) {
    // Random bits, not a random range, reach tiny and huge exponents alike. Infinities and NaN are
    // dropped, since the parser refuses them.
    const uint64_t pattern = bits(random);
    double value;
    std::memcpy(&value, &pattern, sizeof value);
    if (std::isfinite(value)) values.push_back(value);
  }
  for (double value : values) {
    const std::string text = FormatDouble17(value);
    const std::optional<double> back = ParseFiniteDouble(text);
    ASSERT_TRUE(back.has_value()) << text;
    // Compares bytes because == would take -0.0 and 0.0 for the same value.
    EXPECT_EQ(std::memcmp(&*back, &value, sizeof value), 0) << text;
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;  // other readers agree
  }
}

TEST(FormatDouble17, WritesWhatPrintfWritesWithSeventeenDigits) {
  for (double value : {0.1, 0.5, 1e22, 1e-5, 123456789012345678.0, -2.5e-310, 0.0}) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.17g", value);
    EXPECT_EQ(FormatDouble17(value), expected);
  }
}

TEST(ParseNumbers, AcceptOnlyWholeFiniteNumbers) {
  EXPECT_EQ(ParseFiniteDouble("+1.5"), 1.5);
  EXPECT_EQ(ParseFiniteDouble("-2e-3"), -0.002);
  EXPECT_EQ(ParseFiniteDouble(".5"), 0.5);
  // strtod would take " 1", "0x10", "inf" and "nan"; "1e999" is well formed but too large for a
  // double.
  for (const char* bad : {"", "+", "++1", "1.5.", " 1", "1 ", "0x10", "inf", "nan", "1e999", "1,5", "+-1", "--1"}) {
    EXPECT_FALSE(ParseFiniteDouble(bad).has_value()) << bad;
  }
  EXPECT_EQ(ParseInt32("-2147483648"), INT32_MIN);
  EXPECT_EQ(ParseInt32("+7"), 7);
  for (const char* bad : {"", "2147483648", "1.0", "7a", "-", "+-1", "--1", " 1"}) {
    EXPECT_FALSE(ParseInt32(bad).has_value()) << bad;
  }
}

TEST(ThinkLine, SeparatesOutputsByTabsAndAcceptsAboveTheThreshold) {
  // Without a threshold the line ends after the outputs, with no verdict.
  EXPECT_EQ(FormatThinkLine({0.25, 0.1}, std::nullopt), "0.25\t0.10000000000000001");
  EXPECT_EQ(FormatThinkLine({0.95, 0.0}, 0.9), "0.94999999999999996\t0\taccept");
  EXPECT_EQ(FormatThinkLine({0.9}, 0.9), "0.90000000000000002\trefuse");  // equal is not above
  EXPECT_EQ(FormatThinkLine({0.5}, 0.9), "0.5\trefuse");
}

}  // namespace
}  // namespace cli
