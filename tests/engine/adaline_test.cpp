/*
 * Checks a network of one sign unit fed by its inputs and a bias node, setting weights directly
 * where the result must be exact. Nodes are ordered inputs, bias, output, and link k runs from
 * node k to the output, which is why the bias index equals the number of inputs. The tests cover
 * building, running, one learning step, and the text form with its refusals.
 */
#include "engine/adaline.h"

#include <gtest/gtest.h>

#include "engine/basic_reseau.h"
#include "engine/graph.h"
#include "network_helpers.h"

namespace {

using engine_test::File_Text;
using engine_test::Lines;
using engine_test::Temp_File;

TEST(Adaline, ThreeInputsGiveFiveNodesAndFourLinksTheLastFromTheBias) {
  BASIC_Reseau net(3, 0.5);
  ASSERT_EQ(net.Construction_Error(), "");
  EXPECT_EQ(net.Node_Count(), 5);
  EXPECT_EQ(net.Link_Count(), 4);
  EXPECT_STREQ(net.Node_At(3)->Recup_Nom(), "NEURONE_STANDARD");
  EXPECT_STREQ(net.Node_At(4)->Recup_Nom(), "ADALINE_NODE");
  EXPECT_STREQ(net.Link_At(0)->Recup_Nom(), "ADALINE_LINK");
  EXPECT_STREQ(net.Recup_Nom(), "BASIC_Reseau");
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(net.Link_At(k)->In_Node(), net.Node_At(k));
    EXPECT_EQ(net.Link_At(k)->Out_Node(), net.Node_At(4));
    EXPECT_EQ(net.Link_At(k)->Get_Set_Size(), 1);
    EXPECT_GE(net.Link_At(k)->Recup_Valeur(0), -1.0);
    EXPECT_LT(net.Link_At(k)->Recup_Valeur(0), 1.0);
  }
  EXPECT_EQ(net.Node_At(3)->Recup_Valeur(0), 1.0);
  // Value 1 of the output node holds the learning rate given to the constructor.
  EXPECT_EQ(net.Node_At(4)->Recup_Valeur(1), 0.5);
  EXPECT_EQ(BASIC_Reseau(2).Node_At(3)->Recup_Valeur(1), 0.0) << "learning rate 0.0";
}

TEST(Adaline, SignTransferGivesPlusOneForZero) {
  ADALINE_Node unit;
  EXPECT_EQ(unit.Fonction_de_Transfert(-0.1), -1.0);
  EXPECT_EQ(unit.Fonction_de_Transfert(0.0), 1.0);
  EXPECT_EQ(unit.Fonction_de_Transfert(3.0), 1.0);
}

TEST(Adaline, ZeroInputsGiveTheSignOfTheBiasWeight) {
  BASIC_Reseau net(3, 0.5);
  // Zero inputs cancel their starting weights, leaving the bias weight times 1.0 as the sum.
  for (int i = 0; i < 3; ++i) net.MAJ_Valeur(0.0, i);
  net.Link_At(3)->MAJ_Valeur(-0.3, 0);
  net.Run(0);
  EXPECT_EQ(net.Recup_Valeur(0), -1.0);
  net.Link_At(3)->MAJ_Valeur(0.0, 0);
  net.Run(0);
  EXPECT_EQ(net.Recup_Valeur(0), 1.0);
}

TEST(Adaline, SettingTheBiasIndexHasNoEffect) {
  BASIC_Reseau net(3, 0.5);
  net.MAJ_Valeur(7.0, 3);
  // Four values for three inputs: 4.0 falls on the bias index and is dropped, while 3.0 reaches
  // node 2.
  const Configuration p(4, 0, 1, 1.0, 2.0, 3.0, 4.0);
  net.MAJ_Valeur(&p);
  EXPECT_EQ(net.Node_At(3)->Recup_Valeur(0), 1.0);
  EXPECT_EQ(net.Node_At(2)->Recup_Valeur(0), 3.0);
}

TEST(Adaline, LearnAfterPlusOneLowersInputAndBiasWeightsByOne) {
  BASIC_Reseau net(1, 0.5);
  net.Link_At(0)->MAJ_Valeur(0.25, 0);
  net.Link_At(1)->MAJ_Valeur(0.5, 0);
  net.MAJ_Valeur(1.0, 0);
  net.Run(0);
  ASSERT_EQ(net.Recup_Valeur(0), 1.0);
  // The sum 0.25 + 0.5 gave +1, and the error for that is -2. Each weight moves by rate times
  // error times input, 0.5 * -2 * 1 = -1.
  net.Learn(0);
  EXPECT_EQ(net.Node_At(2)->Get_Error(0), -2.0);
  EXPECT_EQ(net.Link_At(0)->Recup_Valeur(0), -0.75);
  EXPECT_EQ(net.Link_At(1)->Recup_Valeur(0), -0.5);
}

TEST(Adaline, FileHasOneIdentifierLineBeforeTheCountsAndReadsBack) {
  BASIC_Reseau net(2, 0.5);
  net.Set_Identifiant(9);
  net.MAJ_Valeur(0.5, 1);
  const std::string text = File_Text(net);
  const auto lines = Lines(text);
  EXPECT_EQ(lines[0], "9");
  EXPECT_EQ(lines[1], "4");
  EXPECT_EQ(lines[2], "3");
  EXPECT_EQ(lines.size(), 3u + 4 * 3 + 3);
  Temp_File file(text);
  BASIC_Reseau back(file.Path().c_str());
  ASSERT_EQ(back.Construction_Error(), "");
  EXPECT_EQ(File_Text(back), text);
  EXPECT_EQ(back.Node_At(3)->Recup_Valeur(1), 0.5);
}

TEST(Adaline, MalformedFilesAreRefused) {
  // In order: nothing at all, two links where four nodes need three, a text that stops early,
  // negative counts that still differ by one, and a count that is not a number.
  for (const char* text : {"", "1\n4\n2\n", "1\n4\n3\n   1\n1 0\n", "1\n-1\n-2\n", "1\nx\n"}) {
    Temp_File file(text);
    BASIC_Reseau net(file.Path().c_str());
    EXPECT_FALSE(net.Construction_Error().empty()) << text;
    EXPECT_EQ(net.Node_Count(), 0);
    // A refused network has no nodes, yet running and reading it must still work.
    net.Run(0);
    EXPECT_EQ(net.Recup_Valeur(0), 0.0);
  }
  EXPECT_FALSE(BASIC_Reseau(-2).Construction_Error().empty());
}

}  // namespace
