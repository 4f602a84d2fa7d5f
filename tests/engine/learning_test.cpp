/*
 * Checks the learning arithmetic from the error term of one node up to a whole network. Each
 * network step sets inputs, calls Run, gives desired outputs and calls Learn, which works from the
 * output layer back. A node's error set holds the desired output before Learn and the error term
 * after it; a link holds its weight in element 0 and its last raw step in element 1. Results are
 * compared exactly, so the expected formulas repeat the engine's grouping of operations.
 */
#include <gtest/gtest.h>

#include "engine/cgtx.h"
#include "engine/cogitron_network.h"
#include "engine/graph.h"
#include "engine/reseau_backpropagation.h"

namespace {

TEST(ErrorTerm, OutputNode) {
  CGTX_Neurones_Sortie out(0.5, 0.0, 3, 1);
  out.MAJ_Valeur(0.5, 0);
  out.MAJ_Valeur_Sortie(1.0, 0);
  // v(1 - v)(t - v) with v = 0.5 and t = 1 is 0.5 * 0.5 * 0.5 = 0.125.
  EXPECT_EQ(out.Calcul_Erreur(0), 0.125);
  out.MAJ_Valeur_Sortie(0.5, 0);
  EXPECT_EQ(out.Calcul_Erreur(0), 0.0);
}

TEST(ErrorTerm, HiddenNodeSumsWeightedErrorsOfTheNodesItFeeds) {
  CGTX_Neurones_Caches hidden(0.5, 0.0, 3, 1);
  CGTX_Neurones_Sortie out(0.5, 0.0, 3, 1);
  CGTX_Laisons link(2);
  Connect(&hidden, &out, &link);
  link.MAJ_Valeur(2.0, 0);
  hidden.MAJ_Valeur(0.5, 0);
  // Stands for the error term the output node would have after learning, set by hand so that the
  // hidden term can be checked alone: 0.5 * 0.5 * (0.125 * 2.0) = 0.0625.
  out.MAJ_Valeur_Sortie(0.125, 0);
  EXPECT_EQ(hidden.Calcul_Erreur(0), 0.0625);
}

TEST(WeightUpdate, MomentumAddsTheStoredRawStep) {
  // The source has momentum 0, so reading α from the wrong end of the link would make the second
  // update give 1.0 instead of 1.125.
  CGTX_Neurones_Sortie from(0.0, 0.0, 3, 1);
  CGTX_Neurones_Sortie to(0.0, 0.5, 3, 1);  // α = 0.5, read from the node the link reaches
  CGTX_Laisons link(2);
  Connect(&from, &to, &link);
  link.MAJ_Valeur(0.5, 0);
  link.MAJ_Poids(0.25);
  EXPECT_EQ(link.Recup_Valeur(0), 0.75);
  EXPECT_EQ(link.Recup_Valeur(1), 0.25);
  // Adds the new step and half of the stored one: 0.75 + 0.25 + 0.5 * 0.25 = 1.125.
  link.MAJ_Poids(0.25);
  EXPECT_EQ(link.Recup_Valeur(0), 1.125);
  EXPECT_EQ(link.Recup_Valeur(1), 0.25) << "the raw step, not the total change";
}

// A 1-1 network with chosen numbers: source output x, output v, target t.
class OneLinkLearning : public ::testing::Test {
 protected:
  OneLinkLearning() { net.Link_At(0)->MAJ_Valeur(0.5, 0); }
  void Step(double x, double t) {
    net.MAJ_Valeur(x, 0);
    net.Run(0);
    net.MAJ_Valeur_Sortie(t, 0);
    net.Learn(0);
  }
  // Must stay declared before net, whose initializer reads the array; members are initialized in
  // declaration order.
  const int32_t sizes[2] = {1, 1};
  Cogitron_Network net{0.5, 0.0, 2, sizes};
};

TEST_F(OneLinkLearning, WithoutMomentumEachUpdateIsEtaDeltaX) {
  Step(2.0, 1.0);
  // The weighted sum is 2.0 * 0.5 = 1.0.
  const double v = CGTX_Neurone::Logistic(1.0);
  const double delta = v * (1.0 - v) * (1.0 - v);
  EXPECT_EQ(net.Get_Error(0), delta);
  // The step is x times the product of η and δ, plus α times the previous step. Grouping the
  // factors differently could change the last bit.
  EXPECT_EQ(net.Link_At(0)->Recup_Valeur(0), 0.5 + (2.0 * (0.5 * delta) + 0.0 * 0.0));
  EXPECT_EQ(net.Recup_Valeur(0), v) << "learning leaves the output of the run";
}

TEST(Learning, ZeroSourceOutputChangesTheWeightByItsMomentumPartOnly) {
  const int32_t sizes[] = {1, 1};
  Cogitron_Network net(0.5, 0.5, 2, sizes);
  Lien_Sur_Un_Reseau& link = *net.Link_At(0);
  link.MAJ_Valeur(0.5, 0);
  link.MAJ_Valeur(0.2, 1);  // a previous step
  net.MAJ_Valeur(0.0, 0);
  net.Run(0);
  net.MAJ_Valeur_Sortie(1.0, 0);
  net.Learn(0);
  // The step itself is 0, so the weight moves by 0.5 * 0.2 = 0.1 only. That zero then replaces the
  // stored step, so the momentum part does not carry on to the next update.
  EXPECT_EQ(link.Recup_Valeur(0), 0.5 + (0.0 + 0.5 * 0.2));
  EXPECT_EQ(link.Recup_Valeur(1), 0.0);
}

TEST(Learning, GetErrorGivesTheDesiredOutputBeforeLearnAndDeltaAfter) {
  const int32_t sizes[] = {2, 2, 1};
  Cogitron_Network net(0.5, 0.25, 3, sizes);
  net.MAJ_Valeur(0.1, 0);
  net.MAJ_Valeur(0.9, 1);
  net.Run(0);
  net.MAJ_Valeur_Sortie(0.8, 0);
  EXPECT_EQ(net.Get_Error(0), 0.8);
  net.Learn(0);
  const double v = net.Recup_Valeur(0);
  EXPECT_EQ(net.Get_Error(0), v * (1.0 - v) * (0.8 - v));
}

// 2-2-1: the output node learns first; the two hidden δ see its In links already updated.
TEST(Learning, OrderForTwoTwoOneUpdatesOutputLinksBeforeHiddenErrorTerms) {
  const int32_t sizes[] = {2, 2, 1};
  const double eta = 0.5;
  const double alpha = 0.25;
  Cogitron_Network net(eta, alpha, 3, sizes);
  const double w[6] = {0.1, -0.2, 0.3, 0.4, 0.6, -0.7};
  // Links are numbered by target node: 0 and 1 enter node 2, 2 and 3 enter node 3, and 4 and 5
  // enter the output node 4.
  for (int k = 0; k < 6; ++k) net.Link_At(k)->MAJ_Valeur(w[k], 0);
  const double x0 = 0.3, x1 = 0.9, t = 1.0;
  net.MAJ_Valeur(x0, 0);
  net.MAJ_Valeur(x1, 1);
  net.Run(0);
  net.MAJ_Valeur_Sortie(t, 0);
  net.Learn(0);

  const double h0 = CGTX_Neurone::Logistic(0.0 + x0 * w[0] + x1 * w[1]);
  const double h1 = CGTX_Neurone::Logistic(0.0 + x0 * w[2] + x1 * w[3]);
  const double o = CGTX_Neurone::Logistic(0.0 + h0 * w[4] + h1 * w[5]);
  const double d_out = o * (1.0 - o) * (t - o);
  const double w4 = w[4] + (h0 * (eta * d_out) + alpha * 0.0);
  const double w5 = w[5] + (h1 * (eta * d_out) + alpha * 0.0);
  // Uses w5, the weight after its update, because the output node has changed its in links before
  // the hidden nodes compute their terms.
  const double d_h1 = h1 * (1.0 - h1) * (0.0 + d_out * w5);
  const double d_h0 = h0 * (1.0 - h0) * (0.0 + d_out * w4);
  EXPECT_EQ(net.Get_Error(0), d_out);
  EXPECT_EQ(net.Link_At(4)->Recup_Valeur(0), w4);
  EXPECT_EQ(net.Link_At(5)->Recup_Valeur(0), w5);
  EXPECT_EQ(net.Node_At(3)->Get_Error(0), d_h1);
  EXPECT_EQ(net.Node_At(2)->Get_Error(0), d_h0);
  // Shows that these numbers can tell the two orders apart; otherwise the checks above would pass
  // with either.
  EXPECT_NE(d_h0, h0 * (1.0 - h0) * (0.0 + d_out * w[4])) << "not the old weight";
  const double d[6] = {x0 * (eta * d_h0), x1 * (eta * d_h0), x0 * (eta * d_h1),
                       x1 * (eta * d_h1), h0 * (eta * d_out), h1 * (eta * d_out)};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(net.Link_At(k)->Recup_Valeur(0), w[k] + (d[k] + alpha * 0.0)) << "link " << k;
    EXPECT_EQ(net.Link_At(k)->Recup_Valeur(1), d[k]) << "link " << k;
  }
}

TEST(Learning, NetworkInsideAGraphTakesDesiredOutputsFromItsOwnOutLinks) {
  const int32_t sizes[] = {1, 2};
  Reseau_Backpropagation net(0.5, 0.0, 2, sizes);
  Neurone_Sur_Un_Reseau a(1, 1), b(1, 1);
  Lien_Sur_Un_Reseau la(1), lb(1);
  // The network is itself a node, so it can be connected like one. Its first out link serves
  // output 0 and its second serves output 1.
  Connect(&net, &a, &la);
  Connect(&net, &b, &lb);
  // No desired output is given to the network itself. Learn fetches 0.25 and 0.75 from the error
  // sets of the nodes its out links reach.
  a.MAJ_Valeur_Sortie(0.25, 0);
  b.MAJ_Valeur_Sortie(0.75, 0);
  net.Run(0);
  net.Learn(0);
  const double v0 = net.Recup_Valeur(0);
  const double v1 = net.Recup_Valeur(1);
  EXPECT_EQ(net.Get_Error(0), v0 * (1.0 - v0) * (0.25 - v0));
  EXPECT_EQ(net.Get_Error(1), v1 * (1.0 - v1) * (0.75 - v1));
}

}  // namespace
