/*
 * Checks how networks are laid out, how a forward run computes their values, and which layer lists
 * are refused. The shape tests compare table indexes, link order and fresh weights with figures
 * worked out by hand. The run tests set inputs, call Run and compare results exactly, without a
 * margin. The refusal tests build from bad layer sizes and expect an error text, an empty network
 * and calls that do nothing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/cogitron_network.h"
#include "engine/layer_limits.h"
#include "engine/reseau_backpropagation.h"
#include "network_helpers.h"

namespace {

using engine_test::Set_All_Weights;

// Table index of each link's source and destination, in link-table order.
std::vector<std::pair<int, int>> Link_Ends(const Base_Network& net) {
  // Nodes are found by address with a linear search, which is cheap enough for the small networks
  // compared here. A link end that is not in the node table shows up as -1, so a wrong link fails
  // the comparison instead of going unnoticed.
  auto index_of = [&net](const Neurone_Sur_Un_Reseau* node) {
    for (int i = 0; i < net.Node_Count(); ++i)
      if (net.Node_At(i) == node) return i;
    return -1;
  };
  std::vector<std::pair<int, int>> ends;
  for (int k = 0; k < net.Link_Count(); ++k)
    ends.emplace_back(index_of(net.Link_At(k)->In_Node()), index_of(net.Link_At(k)->Out_Node()));
  return ends;
}

// Nodes are numbered layer by layer: inputs 0 and 1, hidden 2 and 3, output 4. Full connection
// gives 2·2 + 2·1 = 6 links, grouped by destination and, within one destination, ordered by
// source. Other tests pick links by index and depend on this order; link 4, for example, joins
// node 2 to the output.
TEST(NetworkShape, TwoTwoOne) {
  const int32_t sizes[] = {2, 2, 1};
  Cogitron_Network net(0.5, 0.25, 3, sizes);
  ASSERT_TRUE(net.Construction_Error().empty());
  EXPECT_EQ(net.Node_Count(), 5);
  EXPECT_EQ(net.Link_Count(), 6);
  EXPECT_EQ(net.First_Hidden_Index(), 2);
  EXPECT_EQ(net.First_Output_Index(), 4);
  EXPECT_EQ(net.Recup_Nombre_Couche(), 3);
  EXPECT_EQ(net.Recup_NombreNeur_Dans_Couche(0), 2);
  EXPECT_EQ(net.Recup_NombreNeur_Dans_Couche(2), 1);
  EXPECT_EQ(Link_Ends(net), (std::vector<std::pair<int, int>>{
                                {0, 2}, {1, 2}, {0, 3}, {1, 3}, {2, 4}, {3, 4}}));
  EXPECT_STREQ(net.Node_At(0)->Recup_Nom(), "NEURONE_EN_ENTREE");
  EXPECT_STREQ(net.Node_At(2)->Recup_Nom(), "CGTX_NEURONE_CACHE");
  EXPECT_STREQ(net.Node_At(4)->Recup_Nom(), "CGTX_NEURONE_SORTIE");
  // Slot 0 is the node's output; slots 1 and 2 carry the first two constructor arguments, here 0.5
  // and 0.25, into each hidden and output node.
  for (int i = 2; i < 5; ++i) {
    EXPECT_EQ(net.Node_At(i)->Value_Set_Size(), 3);
    EXPECT_EQ(net.Node_At(i)->Error_Set_Size(), 1);
    EXPECT_EQ(net.Node_At(i)->Recup_Valeur(1), 0.5);
    EXPECT_EQ(net.Node_At(i)->Recup_Valeur(2), 0.25);
  }
  // In links in source order, Out links in destination order.
  EXPECT_EQ(net.Node_At(3)->In_Links().Head()->link, net.Link_At(2));
  EXPECT_EQ(net.Node_At(3)->In_Links().Tail()->link, net.Link_At(3));
  EXPECT_EQ(net.Node_At(0)->Out_Links().Head()->link, net.Link_At(0));
  EXPECT_EQ(net.Node_At(0)->Out_Links().Tail()->link, net.Link_At(2));
}

TEST(NetworkShape, ThreeTwoHasNoHiddenLayer) {
  const int32_t sizes[] = {3, 2};
  Cogitron_Network net(0.5, 0.25, 2, sizes);
  EXPECT_EQ(net.Node_Count(), 5);
  EXPECT_EQ(net.Link_Count(), 6);
  // Without a hidden layer both indexes are 3, so a loop from the first hidden node up to the
  // first output covers nothing.
  EXPECT_EQ(net.First_Hidden_Index(), 3);
  EXPECT_EQ(net.First_Output_Index(), 3);
  EXPECT_EQ(Link_Ends(net), (std::vector<std::pair<int, int>>{
                                {0, 3}, {1, 3}, {2, 3}, {0, 4}, {1, 4}, {2, 4}}));
}

// Both forms take the layer count before the sizes. With 4, 3 and 2 nodes there are 9 nodes and
// 4·3 + 3·2 = 18 links.
TEST(NetworkShape, VariadicAndArrayFormsBuildTheSameNetwork) {
  Reseau_Backpropagation variadic(0.5, 0.25, 3, 4, 3, 2);
  const int32_t sizes[] = {4, 3, 2};
  Reseau_Backpropagation array(0.5, 0.25, 3, sizes);
  EXPECT_EQ(Link_Ends(variadic), Link_Ends(array));
  EXPECT_EQ(variadic.Node_Count(), 9);
  EXPECT_EQ(variadic.Link_Count(), 18);
  // Announces three layers but gives only two sizes, 4 and 3, which must end in a construction
  // error.
  Reseau_Backpropagation mismatch(0.5, 0.25, 3, 4, 3);
  EXPECT_FALSE(mismatch.Construction_Error().empty());
}

TEST(NetworkShape, KindNames) {
  const int32_t sizes[] = {2, 1};
  EXPECT_STREQ(Cogitron_Network(0.1, 0.1, 2, sizes).Recup_Nom(), "COGITRON");
  EXPECT_STREQ(Reseau_Backpropagation(0.1, 0.1, 2, sizes).Recup_Nom(), "BACKPROP_NETWORK");
  EXPECT_STREQ(Base_Network().Recup_Nom(), "UN_RESEAU");
}

TEST(NetworkShape, FreshWeightsAreInRangeWithNoPreviousStepAndAreReproducible) {
  const int32_t sizes[] = {17, 8, 1};
  // Construction draws its weights from std::rand, so the same seed has to be set before each
  // network for both to receive the same sequence.
  std::srand(1234);
  Cogitron_Network first(0.45, 0.9, 3, sizes);
  std::srand(1234);
  Cogitron_Network second(0.45, 0.9, 3, sizes);
  for (int k = 0; k < first.Link_Count(); ++k) {
    const double w = first.Link_At(k)->Recup_Valeur(0);
    EXPECT_GE(w, -1.0);
    EXPECT_LT(w, 1.0);
    EXPECT_EQ(first.Link_At(k)->Recup_Valeur(1), 0.0);
    EXPECT_EQ(second.Link_At(k)->Recup_Valeur(0), w);
  }
  // The k-th draw after construction began goes to link k − 1.
  std::srand(1234);
  for (int k = 0; k < 3; ++k) {
    const int r = std::rand();
    // The remainder runs from 0 to 2147483646, so a draw of 0 gives exactly -1.0 and the largest
    // remainder stays below 1.0. This is why the range check above is closed at the bottom and
    // open at the top.
    EXPECT_EQ(first.Link_At(k)->Recup_Valeur(0),
              -1.0 + 2.0 * (static_cast<double>(r % 2147483647) / 2147483647.0));
  }
}

TEST(ForwardRun, OutputsAreZeroBeforeAnyRun) {
  const int32_t sizes[] = {2, 2, 1};
  Cogitron_Network net(0.5, 0.25, 3, sizes);
  EXPECT_EQ(net.Recup_Valeur(0), 0.0);
  EXPECT_EQ(net.Recup_Valeur(7), 0.0) << "outside the output layer";
}

// With zero weights each weighted sum is 0 whatever the inputs, and the logistic of 0 is exactly
// 0.5. The inputs are far apart so that any leak past the weights would show.
TEST(ForwardRun, AllZeroWeightsGiveExactlyOneHalfEverywhere) {
  const int32_t sizes[] = {3, 4, 2, 2};
  Cogitron_Network net(0.5, 0.25, 4, sizes);
  Set_All_Weights(net, 0.0);
  net.MAJ_Valeur(0.9, 0);
  net.MAJ_Valeur(-3.0, 1);
  net.MAJ_Valeur(7.0, 2);
  net.Run(0);
  for (int i = net.First_Hidden_Index(); i < net.Node_Count(); ++i)
    EXPECT_EQ(net.Node_At(i)->Recup_Valeur(0), 0.5) << "node " << i;
  EXPECT_EQ(net.Recup_Valeur(1), 0.5);
}

// The weights stay random here, but zero inputs still make each sum 0, so 0.5 also shows that no
// constant term is added. Nodes 2 to 4 are the hidden layer; output node 5 is left out because its
// value does depend on the weights.
TEST(ForwardRun, ZeroInputsGiveOneHalfInTheFirstHiddenLayerWhateverTheWeights) {
  const int32_t sizes[] = {2, 3, 1};
  Cogitron_Network net(0.5, 0.25, 3, sizes);
  net.MAJ_Valeur(0.0, 0);
  net.MAJ_Valeur(0.0, 1);
  net.Run(0);
  for (int i = 2; i < 5; ++i) EXPECT_EQ(net.Node_At(i)->Recup_Valeur(0), 0.5);
}

TEST(ForwardRun, OutputIsTheLogisticOfTheWeightedSumLayerByLayer) {
  const int32_t sizes[] = {2, 1, 1};
  Cogitron_Network net(0.5, 0.25, 3, sizes);
  net.Link_At(0)->MAJ_Valeur(0.5, 0);
  net.Link_At(1)->MAJ_Valeur(-0.25, 0);
  net.Link_At(2)->MAJ_Valeur(2.0, 0);
  const Configuration p(2, 1, 1, 1.0, 2.0, 0.0);
  net.MAJ_Valeur(&p);
  net.Run(0);
  // The sum is 1.0·0.5 + 2.0·(-0.25) = 0, so the hidden node gives 0.5 and the output is the
  // logistic of 0.5·2.0 = 1.0. Terms are added in link order because the comparison is exact.
  const double hidden = CGTX_Neurone::Logistic(0.0 + 1.0 * 0.5 + 2.0 * -0.25);
  EXPECT_EQ(net.Node_At(2)->Recup_Valeur(0), hidden);
  EXPECT_EQ(net.Recup_Valeur(0), CGTX_Neurone::Logistic(hidden * 2.0));
  EXPECT_EQ(net.Node_At(0)->Recup_Valeur(0), 1.0) << "inputs stay as set";
  EXPECT_EQ(CGTX_Neurone::Logistic(0.0), 0.5);
}

// The run with -5.0 in between must leave no trace. If sums were carried over from one run to the
// next, the third result would differ from the first.
TEST(ForwardRun, RunningAgainRecomputesFromTheCurrentInputsOnly) {
  const int32_t sizes[] = {2, 2, 1};
  Cogitron_Network net(0.5, 0.25, 3, sizes);
  net.MAJ_Valeur(0.3, 0);
  net.MAJ_Valeur(0.7, 1);
  net.Run(0);
  const double first = net.Recup_Valeur(0);
  net.MAJ_Valeur(-5.0, 0);
  net.Run(0);
  net.MAJ_Valeur(0.3, 0);
  net.Run(0);
  EXPECT_EQ(net.Recup_Valeur(0), first);
}

// A network is itself a node, so other nodes can be linked into it. No input is set directly: Run
// has to fetch 0.25 and 0.75 from the sources, with the first link feeding input 0 and the second
// input 1.
TEST(ForwardRun, NetworkOfNetworksLoadsInputsFromItsOwnInLinks) {
  const int32_t sizes[] = {2, 1};
  Reseau_Backpropagation net(0.5, 0.25, 2, sizes);
  Neurone_Sur_Un_Reseau a(1, 1), b(1, 1);
  Lien_Sur_Un_Reseau la(1), lb(1);
  Connect(&a, &net, &la);
  Connect(&b, &net, &lb);
  a.MAJ_Valeur(0.25, 0);
  b.MAJ_Valeur(0.75, 0);
  net.Run(0);
  EXPECT_EQ(net.Node_At(0)->Recup_Valeur(0), 0.25);
  EXPECT_EQ(net.Node_At(1)->Recup_Valeur(0), 0.75);
}

struct Refused_Case {
  const char* name;
  std::vector<int32_t> sizes;
};

// Cases print as their names, so that test listings stay short and stable.
void PrintTo(const Refused_Case& c, std::ostream* os) { *os << c.name; }

class RefusedLayers : public ::testing::TestWithParam<Refused_Case> {};

TEST_P(RefusedLayers, AreRefusedBeforeBuildingWithAReason) {
  const auto& sizes = GetParam().sizes;
  const int32_t count = static_cast<int32_t>(sizes.size());
  EXPECT_TRUE(CheckLayerSizes(count, sizes.data()).has_value());
  // The tickets count nodes and links as they are made, so comparing them before and after proves
  // that the sizes were checked before anything was built. The network takes one node ticket for
  // itself.
  const int32_t node_ticket = Neurone_Sur_Un_Reseau::ticket.load();
  const int32_t link_ticket = Lien_Sur_Un_Reseau::ticket.load();
  Cogitron_Network net(0.5, 0.25, count, sizes.data());
  EXPECT_FALSE(net.Construction_Error().empty());
  EXPECT_EQ(Neurone_Sur_Un_Reseau::ticket.load(), node_ticket + 1) << "only the network itself";
  EXPECT_EQ(Lien_Sur_Un_Reseau::ticket.load(), link_ticket) << "no link was made";
  EXPECT_EQ(net.Node_Count(), 0);
  EXPECT_EQ(net.Recup_Nombre_Couche(), 0);
  // Everything on a refused network is harmless.
  net.MAJ_Valeur(1.0, 0);
  net.MAJ_Valeur_Sortie(1.0, 0);
  net.Run(0);
  net.Learn(0);
  EXPECT_EQ(net.Recup_Valeur(0), 0.0);
  EXPECT_EQ(net.Get_Error(0), 0.0);
}

// The last two cases guard the arithmetic of the check. 65536·65536 is 2^32, which would wrap to 0
// in 32 bits and look like no links at all; 2147483647 twice adds up to 4294967294, which would
// wrap to -2. Either would slip under an upper limit, so the totals need a wider type.
INSTANTIATE_TEST_SUITE_P(
    Limits, RefusedLayers,
    ::testing::Values(Refused_Case{"NoLayer", {}}, Refused_Case{"OneLayer", {3}},
                      Refused_Case{"EmptyLayer", {2, 0, 1}},
                      Refused_Case{"NegativeLayer", {2, -4}},
                      Refused_Case{"TooManyNodes", {2, static_cast<int32_t>(kMaxNodes), 1}},
                      Refused_Case{"TooManyLinks", {2000, 2000}},
                      Refused_Case{"ProductOverflowsInt32", {65536, 65536}},
                      Refused_Case{"SumOverflowsInt32", {2147483647, 2147483647}}),
    [](const auto& info) { return std::string(info.param.name); });

// Needs its own test because a vector of sizes cannot stand for a null pointer with a count of 3.
TEST(RefusedLayers, NullSizesAreRefused) {
  Cogitron_Network net(0.5, 0.25, 3, nullptr);
  EXPECT_FALSE(net.Construction_Error().empty());
}

}  // namespace
