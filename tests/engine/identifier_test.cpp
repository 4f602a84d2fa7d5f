// Runs alone in its own executable, so the counters are as a fresh process has them.
#include <gtest/gtest.h>

#include "engine/cogitron_network.h"

namespace {

TEST(FreshProcessIdentifiers, FirstNetworkTakesZeroThenItsNodesAndLinksInTableOrder) {
  ASSERT_EQ(Neurone_Sur_Un_Reseau::ticket.load(), -1) << "nothing was built before this test";
  ASSERT_EQ(Lien_Sur_Un_Reseau::ticket.load(), -1);
  const int32_t sizes[] = {2, 2, 1};
  Cogitron_Network net(0.5, 0.25, 3, sizes);
  EXPECT_EQ(net.Recup_Identifiant(), 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(net.Node_At(i)->Recup_Identifiant(), i + 1);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(net.Link_At(k)->Recup_Identifiant(), k);
  Neurone_Sur_Un_Reseau next_node(0, 0);
  Lien_Sur_Un_Reseau next_link(0);
  EXPECT_EQ(next_node.Recup_Identifiant(), 6);
  EXPECT_EQ(next_link.Recup_Identifiant(), 6);
}

}  // namespace
