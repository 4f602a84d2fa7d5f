// The access rule: the first "IThink" value must be a number strictly above 0.9.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "editor/login_decision.h"
#include "protocol/protocol.h"

namespace editor {
namespace {

// A table of answers drives one parameterised test: each row's fill function writes fields into a
// fresh MSG_THINK_OK message, DecideLogin judges that message, and the verdict must match the
// row's. The row's name becomes the suffix of the test's name.
struct Answer {
  const char* name;
  std::function<void(platform::Message*)> fill;
  LoginVerdict verdict;
};

// AddDouble appends, so two calls leave two values under the one field, in call order;
// OnlyTheFirstCounts relies on this to put 0.1 ahead of 0.99.
void Think(platform::Message* answer, double value) {
  answer->AddDouble(protocol::FIELD_I_THINK, value);
}

class LoginDecisionTest : public ::testing::TestWithParam<Answer> {};

TEST_P(LoginDecisionTest, DecidesByTheFirstOutput) {
  platform::Message answer(protocol::MSG_THINK_OK);
  GetParam().fill(&answer);
  EXPECT_EQ(DecideLogin(answer), GetParam().verdict);
}

// nextafter gives the doubles directly beside 0.9, so a rule using >= or a small tolerance would
// fail here. Every ordered comparison with NaN is false, so "value > 0.9" refuses it while
// "!(value <= 0.9)" would grant it.
INSTANTIATE_TEST_SUITE_P(
    Values, LoginDecisionTest,
    ::testing::Values(
        Answer{"ExactlyTheThreshold", [](auto* m) { Think(m, 0.9); }, LoginVerdict::kRefused},
        Answer{"NextDoubleAbove", [](auto* m) { Think(m, std::nextafter(0.9, 1.0)); },
               LoginVerdict::kGranted},
        Answer{"NextDoubleBelow", [](auto* m) { Think(m, std::nextafter(0.9, 0.0)); },
               LoginVerdict::kRefused},
        Answer{"One", [](auto* m) { Think(m, 1.0); }, LoginVerdict::kGranted},
        Answer{"OnlyTheFirstCounts", [](auto* m) { Think(m, 0.1); Think(m, 0.99); },
               LoginVerdict::kRefused},
        Answer{"NotANumber",
               [](auto* m) { Think(m, std::numeric_limits<double>::quiet_NaN()); },
               LoginVerdict::kRefused},
        Answer{"Infinity", [](auto* m) { Think(m, std::numeric_limits<double>::infinity()); },
               LoginVerdict::kGranted},
        Answer{"NoIThink", [](auto* m) { m->AddInt32(protocol::FIELD_INPUT_NEURONS, 17); },
               LoginVerdict::kRefused},
        Answer{"IThinkNotADouble", [](auto* m) { m->AddString(protocol::FIELD_I_THINK, "0.95"); },
               LoginVerdict::kRefused}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace editor
