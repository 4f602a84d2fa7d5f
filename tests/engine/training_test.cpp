/*
 * Trains small networks and checks when training stops, what it leaves in the weights and which
 * calls it turns down. A call passes the network, the patterns, the number of outputs to check,
 * the tolerance and the largest number of passes; the result carries an error text, a converged
 * flag and the passes made. The fixture starts from zero weights so that first outputs are known
 * exactly, while the later tests use random weights, count allocations or pass unusable arguments.
 */
#include "engine/training.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/cogitron_network.h"
#include "allocation_counter.h"
#include "network_helpers.h"

namespace {

using engine_test::Set_All_Weights;

class TrainingTest : public ::testing::Test {
 protected:
  // 2-2-1 with all weights 0: every output of the first run of a pass is exactly 0.5.
  TrainingTest() { Set_All_Weights(net, 0.0); }
  // Declared before the network, whose initialiser reads it.
  const int32_t sizes[3] = {2, 2, 1};
  Cogitron_Network net{0.5, 0.25, 3, sizes};
  std::vector<Configuration> patterns{Configuration(2, 1, 1, 0.0, 1.0, 1.0),
                                      Configuration(2, 1, 2, 1.0, 0.0, 0.0)};
};

TEST_F(TrainingTest, ToleranceAboveOneStopsAfterOnePassThatStillLearns) {
  // Logistic outputs and wanted values both lie between 0 and 1, so no difference can reach 1.5
  // and the first pass already converges. Learning must still happen in that pass, which link 4,
  // from hidden node 2 to the output, shows by leaving 0.
  const TrainingResult result = Train(net, patterns, 1, 1.5, 1000);
  EXPECT_TRUE(result.error.empty());
  EXPECT_TRUE(result.converged);
  EXPECT_EQ(result.passes, 1);
  EXPECT_NE(net.Link_At(4)->Recup_Valeur(0), 0.0) << "one update per pattern";
  EXPECT_EQ(net.Node_At(0)->Recup_Valeur(0), 1.0) << "the last pattern's inputs stay";
}

// The comparison is strict: a difference of 0.5 fails a tolerance of 0.5 and passes one of
// 0.5000001. One pass is allowed, so the flag reflects that first output alone.
TEST_F(TrainingTest, OutputExactlyAtTheToleranceDoesNotPass) {
  // The first pattern's output is 0.5 against 1.0: off by exactly 0.5.
  const std::vector<Configuration> one{patterns[0]};
  const TrainingResult at = Train(net, one, 1, 0.5, 1);
  EXPECT_FALSE(at.converged);
  EXPECT_EQ(at.passes, 1);
  Set_All_Weights(net, 0.0);
  // The first call has already learned, so slot 1, the previous step, is cleared along with the
  // weights; the second call then starts from the same state.
  for (int k = 0; k < net.Link_Count(); ++k) net.Link_At(k)->MAJ_Valeur(0.0, 1);
  const TrainingResult above = Train(net, one, 1, 0.5000001, 1);
  EXPECT_TRUE(above.converged);
  EXPECT_EQ(above.passes, 1);
}

// Zero weights give 0.5, exactly the wanted output, so the pattern passes at once and its one
// update has no error to work with.
TEST_F(TrainingTest, PatternAlreadyWithinToleranceTakesOnePassAndOneUpdate) {
  const std::vector<Configuration> one{Configuration(2, 1, 1, 0.3, 0.4, 0.5)};
  const TrainingResult result = Train(net, one, 1, 0.01, 1000);
  EXPECT_TRUE(result.converged);
  EXPECT_EQ(result.passes, 1);
  EXPECT_EQ(net.Get_Error(0), 0.0) << "δ of an exact output";
}

// The same inputs are wanted as 1.0 and as 0.0, which no set of weights can satisfy within 0.01,
// so only the limit of 25 passes ends the call.
TEST_F(TrainingTest, UnreachablePatternsStopAtTheBoundWithoutConverging) {
  const std::vector<Configuration> contradictory{Configuration(2, 1, 1, 0.5, 0.5, 1.0),
                                                 Configuration(2, 1, 2, 0.5, 0.5, 0.0)};
  const TrainingResult result = Train(net, contradictory, 1, 0.01, 25);
  EXPECT_TRUE(result.error.empty());
  EXPECT_FALSE(result.converged);
  EXPECT_EQ(result.passes, 25);
}

// With nothing to miss, an empty set counts as converged after 0 passes, and the weights keep the
// fixture's zeros.
TEST_F(TrainingTest, NoPatternMeansNoTraining) {
  const TrainingResult result = Train(net, {}, 1, 0.01, 10);
  EXPECT_TRUE(result.converged);
  EXPECT_EQ(result.passes, 0);
  EXPECT_EQ(net.Link_At(0)->Recup_Valeur(0), 0.0);
}

TEST(Training, LearnsASeparableSetWithTheTrainersParameters) {
  // Fixes the starting weights, since whether and how fast training converges depends on them.
  std::srand(42);
  const int32_t sizes[] = {3, 4, 1};
  Cogitron_Network net(0.45, 0.9, 3, sizes);
  const std::vector<Configuration> patterns{
      Configuration(3, 1, 1, 0.9, 0.1, 0.2, 1.0), Configuration(3, 1, 2, 0.8, 0.2, 0.1, 1.0),
      Configuration(3, 1, 3, 0.1, 0.9, 0.8, 0.0), Configuration(3, 1, 4, 0.2, 0.8, 0.9, 0.0)};
  const TrainingResult result = Train(net, patterns, 1, 0.1, 100000);
  ASSERT_TRUE(result.converged);
  EXPECT_GT(result.passes, 1);
  for (const Configuration& p : patterns) {
    net.MAJ_Valeur(&p);
    net.Run(0);
    // Wider than the training tolerance of 0.1 because updates go on after a pattern has been
    // checked, so the final weights may sit slightly off the ones that passed.
    EXPECT_NEAR(net.Recup_Valeur(0), p.Out(0), 0.15);
  }
}

// A tolerance of 0.0 can never be met by a strict comparison, so exactly 5 passes run. The
// patterns and both networks exist before the count is taken, which leaves only Train's own
// allocations to be seen.
TEST(Training, PassLoopMakesNoAllocation) {
  const int32_t sizes[] = {17, 8, 1};
  const std::vector<Configuration> patterns(20, Configuration(17, 1));
  const uint64_t before_building = engine_test::Allocations();
  Cogitron_Network direct(0.45, 0.9, 3, sizes);
  // Without this check, a counter that never moved would make the equality below pass for nothing.
  ASSERT_GT(engine_test::Allocations(), before_building) << "the counter counts";
  Reseau_Backpropagation virtual_walks(0.45, 0.9, 3, sizes);
  for (Reseau_Backpropagation* net : {static_cast<Reseau_Backpropagation*>(&direct), &virtual_walks}) {
    const uint64_t before = engine_test::Allocations();
    const TrainingResult result = Train(*net, patterns, 1, 0.0, 5);
    EXPECT_EQ(engine_test::Allocations(), before) << net->Recup_Nom();
    EXPECT_EQ(result.passes, 5);
  }
}

struct Refusal_Case {
  const char* name;
  std::vector<Configuration> patterns;
  int outputs;
  long max_passes;
};

// Cases print as their names, so that test listings stay short and stable.
void PrintTo(const Refusal_Case& c, std::ostream* os) { *os << c.name; }

class TrainingRefusal : public ::testing::TestWithParam<Refusal_Case> {};

TEST_P(TrainingRefusal, IsReportedBeforeAnyPass) {
  const int32_t sizes[] = {2, 2, 1};
  Cogitron_Network net(0.5, 0.25, 3, sizes);
  // A fresh random weight, kept to prove that a refused call does not touch the network.
  const double w = net.Link_At(0)->Recup_Valeur(0);
  const Refusal_Case& c = GetParam();
  const TrainingResult result = Train(net, c.patterns, c.outputs, 0.01, c.max_passes);
  EXPECT_FALSE(result.error.empty());
  EXPECT_FALSE(result.converged);
  EXPECT_EQ(result.passes, 0);
  EXPECT_EQ(net.Link_At(0)->Recup_Valeur(0), w);
}

// Each case breaks one condition against a 2-2-1 network: three inputs for two, no wanted output
// where one is checked, two checked outputs where the network has one, a count of -1, and a limit
// of 0 passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrainingRefusal,
    ::testing::Values(
        Refusal_Case{"TooManyInputs", {Configuration(3, 1, 1, 0.0, 0.0, 0.0, 1.0)}, 1, 10},
        Refusal_Case{"TooFewOutputs", {Configuration(2, 0, 1, 0.0, 0.0)}, 1, 10},
        Refusal_Case{"MoreOutputsCheckedThanTheNetworkHas",
                     {Configuration(2, 2, 1, 0.0, 0.0, 1.0, 1.0)}, 2, 10},
        Refusal_Case{"NegativeOutputCount", {Configuration(2, 1, 1, 0.0, 0.0, 1.0)}, -1, 10},
        Refusal_Case{"NoPassAllowed", {Configuration(2, 1, 1, 0.0, 0.0, 1.0)}, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// One layer is too few to build a network, so the pattern and the limits are valid here and the
// refusal has to come from the state of the network.
TEST(TrainingRefusal, NetworkThatCouldNotBeBuilt) {
  const int32_t sizes[] = {2};
  Cogitron_Network net(0.5, 0.25, 1, sizes);
  const std::vector<Configuration> patterns{Configuration(2, 1, 1, 0.0, 0.0, 1.0)};
  const TrainingResult result = Train(net, patterns, 1, 0.01, 10);
  EXPECT_FALSE(result.error.empty());
}

}  // namespace
