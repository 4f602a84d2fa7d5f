/*
 * Compares the printed form of nodes, networks and patterns with literal text, spaces at line ends
 * included. The fixture fixes the identifiers and weights beforehand, so the expected text does
 * not depend on random draws or on what ran earlier.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/cogitron_network.h"
#include "network_helpers.h"

namespace {

using engine_test::Lines;

// A 2-1 network with chosen identifiers and numbers.
class PrintTest : public ::testing::Test {
 protected:
  PrintTest() {
    for (int i = 0; i < 3; ++i) net.Node_At(i)->Set_Identifiant(i + 1);
    net.Link_At(0)->Set_Identifiant(10);
    net.Link_At(1)->Set_Identifiant(11);
    net.Link_At(0)->MAJ_Valeur(0.5, 0);
    net.Link_At(1)->MAJ_Valeur(-0.25, 0);
    // Slot 1 gets a value on this link only, so the second number on a link's line can be told
    // from a default 0.
    net.Link_At(1)->MAJ_Valeur(0.125, 1);
    net.MAJ_Valeur(1.0, 0);
  }
  std::string Print(Neurone_Sur_Un_Reseau& node) {
    std::ostringstream out;
    node.Print(out);
    return out.str();
  }
  // Must stay above the network: members are initialised in the order of declaration, and the
  // network's constructor reads these sizes.
  const int32_t sizes[2] = {2, 1};
  Cogitron_Network net{0.5, 0.25, 2, sizes};
};

TEST_F(PrintTest, InputNodeShowsItsSetsAndOneLineForEachOutLink) {
  EXPECT_EQ(Print(*net.Node_At(0)),
            "Node ID: 1   Node Name: NEURONE_EN_ENTREE\n"
            "Value Set: 1 \n"
            "Error Set: 0 \n"
            "   Out Link ID: 10  Link Name: CGTX_Liaison  Dest Node  : 3  Value Set: 0.5 0 \n"
            "\n");
}

TEST_F(PrintTest, OutputNodeShowsOneLineForEachInLink) {
  // No run has taken place, so the output is still 0; the 0.5 and 0.25 after it are the
  // constructor arguments.
  EXPECT_EQ(Print(*net.Node_At(2)),
            "Node ID: 3   Node Name: CGTX_NEURONE_SORTIE\n"
            "Value Set: 0 0.5 0.25 \n"
            "Error Set: 0 \n"
            "   In Link ID : 10  Link Name: CGTX_Liaison  Source Node: 1  Value Set: 0.5 0 \n"
            "   In Link ID : 11  Link Name: CGTX_Liaison  Source Node: 2  Value Set: -0.25 0.125 \n"
            "\n");
}

TEST_F(PrintTest, NetworkPrintsEveryNodeInTableOrderAndNothingOfItsOwn) {
  std::ostringstream out;
  net.Print(out);
  EXPECT_EQ(out.str(), Print(*net.Node_At(0)) + Print(*net.Node_At(1)) + Print(*net.Node_At(2)));
}

TEST_F(PrintTest, NumbersUseTheStreamSettings) {
  std::ostringstream out;
  // Two significant digits turn 1/3 into 0.33 and leave 0.5 and 0.25 as they are, which shows that
  // Print does not set a precision of its own.
  out.precision(2);
  net.Node_At(2)->MAJ_Valeur(1.0 / 3.0, 0);
  net.Node_At(2)->Print(out);
  EXPECT_EQ(Lines(out.str())[1], "Value Set: 0.33 0.5 0.25 ");
}

TEST(Print, NodeWithEmptySetsPrintsTheTitlesAlone) {
  Neurone_Sur_Un_Reseau node(0, 0);
  node.Set_Identifiant(4);
  std::ostringstream out;
  node.Print(out);
  EXPECT_EQ(out.str(), "Node ID: 4   Node Name: BASE_NODE\nValue Set: \nError Set: \n\n");
}

TEST(Print, PatternLine) {
  // A pattern's Print takes no stream and writes to standard output, so the text has to be
  // captured.
  testing::internal::CaptureStdout();
  Configuration(2, 1, 3, 1.0, 2.0, 0.0).Print();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ID: 3   In: 1 2    Out: 0 \n");
}

}  // namespace
