/*
 * Builds small graphs by hand and checks how nodes and links work together, along with their
 * identifiers, records and random weights. Connect enters a link in the out list of its source and
 * the in list of its target, and points it at both; from then on the link reads either end through
 * the nodes' accessors, and Run sums over the in list. Lists do not own their links, so most links
 * here are locals, while links that Disconnect will destroy are made with new. Identifiers come
 * from one static counter for nodes and another for links, shared by the whole process, so tests
 * compare differences or put the counter back.
 */
#include "engine/graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/cgtx.h"
#include "engine/node.h"

namespace {

TEST(Node, CountsZeroGiveNoArrays) {
  Neurone_Sur_Un_Reseau node(0, 0);
  EXPECT_EQ(node.Value_Set_Size(), 0);
  EXPECT_EQ(node.Error_Set_Size(), 0);
  EXPECT_EQ(node.Value_Set(), nullptr);
  EXPECT_EQ(node.Error_Set(), nullptr);
}

TEST(Node, SetsStartAtZeroAndAreReadAndWrittenByIndex) {
  Neurone_Sur_Un_Reseau node(3, 2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(node.Recup_Valeur(i), 0.0);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(node.Get_Error(i), 0.0);
  node.MAJ_Valeur(0.5, 2);
  // MAJ_Valeur_Sortie writes into the error set, not the value set, which is why Get_Error returns
  // it.
  node.MAJ_Valeur_Sortie(0.8, 1);
  EXPECT_EQ(node.Recup_Valeur(2), 0.5);
  EXPECT_EQ(node.Get_Error(1), 0.8);
}

TEST(Node, IdentifiersFollowEachOtherInOneThread) {
  Neurone_Sur_Un_Reseau first(0, 0), second(0, 0);
  // Only the difference is checked, because earlier tests in the same process have already moved
  // the counters. Nodes and links count separately, so the links made next do not disturb the node
  // numbers.
  EXPECT_EQ(second.Recup_Identifiant(), first.Recup_Identifiant() + 1);
  Lien_Sur_Un_Reseau a(0), b(0);
  EXPECT_EQ(b.Recup_Identifiant(), a.Recup_Identifiant() + 1);
}

TEST(Node, IdentifiersStayUniqueWhenThreadsBuildAtOnce) {
  constexpr int kThreads = 4;
  constexpr int kEach = 500;
  // Sized before the threads start and never resized. Each thread appends only to its own inner
  // vector, so no lock is needed.
  std::vector<std::vector<int32_t>> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&ids, t] {
      for (int i = 0; i < kEach; ++i) {
        Neurone_Sur_Un_Reseau node(0, 0);
        Lien_Sur_Un_Reseau link(0);
        ids[t].push_back(node.Recup_Identifiant());
        // Nodes and links can have the same number. The mapping turns link 0 into -1 and link 5
        // into -6, so a shared number is not taken for a duplicate as long as the counters have
        // not wrapped.
        ids[t].push_back(-1 - link.Recup_Identifiant());  // links kept apart by sign
      }
    });
  for (auto& thread : threads) thread.join();
  std::set<int32_t> all;
  for (const auto& list : ids) all.insert(list.begin(), list.end());
  // A set drops duplicates, so one repeated identifier would make it smaller than 2 * 4 * 500 =
  // 4000.
  EXPECT_EQ(all.size(), static_cast<std::size_t>(2 * kThreads * kEach));
}

TEST(Node, IdentifierCountersWrapAfterTheLargestValueInsteadOfOverflowing) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  // The counter holds the last identifier given. Starting it at kMax - 1 gives the first node kMax
  // and makes the second one step over the limit to kMin. The old value is kept to be restored.
  const int32_t node_ticket = Neurone_Sur_Un_Reseau::ticket.exchange(kMax - 1);
  const int32_t link_ticket = Lien_Sur_Un_Reseau::ticket.exchange(kMax - 1);
  {
    Neurone_Sur_Un_Reseau last(0, 0), wrapped(0, 0);
    Lien_Sur_Un_Reseau last_link(0), wrapped_link(0);
    EXPECT_EQ(last.Recup_Identifiant(), kMax);
    EXPECT_EQ(wrapped.Recup_Identifiant(), kMin);
    EXPECT_EQ(Neurone_Sur_Un_Reseau::ticket.load(), kMin);
    EXPECT_EQ(last_link.Recup_Identifiant(), kMax);
    EXPECT_EQ(wrapped_link.Recup_Identifiant(), kMin);
    EXPECT_EQ(Lien_Sur_Un_Reseau::ticket.load(), kMin);
  }
  // Puts the counters back so that later tests in this process continue from ordinary numbers.
  Neurone_Sur_Un_Reseau::ticket.store(node_ticket);
  Lien_Sur_Un_Reseau::ticket.store(link_ticket);
}

TEST(Node, KindNames) {
  EXPECT_STREQ(Neurone_Sur_Un_Reseau(0, 0).Recup_Nom(), "BASE_NODE");
  EXPECT_STREQ(Neurone_Nourrir_En_Arriere(1, 0).Recup_Nom(), "Nourrir_En_Arriere_Neurone");
  EXPECT_STREQ(Neurones_En_Entree().Recup_Nom(), "NEURONE_EN_ENTREE");
  EXPECT_STREQ(Bias_Node().Recup_Nom(), "NEURONE_STANDARD");
  EXPECT_STREQ(CGTX_Neurone(1, 0).Recup_Nom(), "CGTX_Neurone");
  EXPECT_STREQ(CGTX_Neurones_Sortie(0.1, 0.2, 3, 1).Recup_Nom(), "CGTX_NEURONE_SORTIE");
  EXPECT_STREQ(CGTX_Neurones_Caches(0.1, 0.2, 3, 1).Recup_Nom(), "CGTX_NEURONE_CACHE");
  EXPECT_STREQ(Lien_Sur_Un_Reseau(1).Recup_Nom(), "BASE_LINK");
  EXPECT_STREQ(CGTX_Laisons(2).Recup_Nom(), "CGTX_Liaison");
}

TEST(Node, InputNodeHasOneValueAndOneError) {
  Neurones_En_Entree input;
  EXPECT_EQ(input.Value_Set_Size(), 1);
  EXPECT_EQ(input.Error_Set_Size(), 1);
  input.MAJ_Valeur(0.3, 0);
  // Run and Learn do nothing to an input node's value, so an input that was set stays in place
  // through a whole step.
  input.Run(0);
  input.Learn(0);
  EXPECT_EQ(input.Recup_Valeur(0), 0.3);
}

TEST(BiasNode, ReadsGiveElementZeroAndWritesAreIgnored) {
  Bias_Node bias;
  // Writes through the array itself, since MAJ_Valeur on a bias node is ignored.
  bias.Value_Set()[0] = 1.0;
  EXPECT_EQ(bias.Recup_Valeur(5), 1.0);
  bias.MAJ_Valeur(0.25, 0);
  EXPECT_EQ(bias.Recup_Valeur(0), 1.0);
}

TEST(BiasNode, ALinkLeavingItDeliversElementZero) {
  Bias_Node bias;
  bias.Value_Set()[0] = 1.0;
  Neurone_Nourrir_En_Arriere unit(2, 1);
  Lien_Sur_Un_Reseau link(1);
  link.MAJ_Valeur(0.5, 0);
  Connect(&bias, &unit, &link);
  // The link passes index 3 to its source, whose accessor answers with element 0 whatever the
  // index. The weighted read then gives 1.0 * 0.5 = 0.5.
  EXPECT_EQ(link.In_Value(3), 1.0);
  EXPECT_EQ(link.Weighted_In_Value(3), 0.5);
}

TEST(Connect, AppendsToBothListsAndPointsTheLinkAtBothNodes) {
  Neurone_Sur_Un_Reseau from(1, 1), to(1, 1);
  Lien_Sur_Un_Reseau first(1), second(1);
  Connect(&from, &to, &first);
  from.Create_Link_To(&to, &second);
  EXPECT_EQ(from.Out_Links().Count(), 2);
  EXPECT_EQ(to.In_Links().Count(), 2);
  EXPECT_EQ(from.Out_Links().Head()->link, &first);
  EXPECT_EQ(from.Out_Links().Tail()->link, &second);
  EXPECT_EQ(to.In_Links().Head()->link, &first);
  EXPECT_EQ(first.In_Node(), &from);
  EXPECT_EQ(first.Out_Node(), &to);
  EXPECT_EQ(from.In_Links().Count(), 0);
  EXPECT_EQ(to.Out_Links().Count(), 0);
}

TEST(Connect, ReferenceFormsConnectTheSameWay) {
  Neurone_Sur_Un_Reseau from(1, 1), to(1, 1);
  Lien_Sur_Un_Reseau first(1), second(1);
  Connect(from, to, first);
  Connect(from, to, &second);
  EXPECT_EQ(to.In_Links().Count(), 2);
  EXPECT_EQ(second.Out_Node(), &to);
}

TEST(Connect, LinkReadsReachTheNodesThroughTheirVirtualAccessors) {
  Neurone_Sur_Un_Reseau from(1, 1), to(1, 1);
  Lien_Sur_Un_Reseau link(1);
  Connect(&from, &to, &link);
  link.MAJ_Valeur(2.0, 0);
  // The four node numbers all differ, so a read from the wrong end or the wrong set shows. With
  // weight 2 the weighted reads are 2 * 0.5 = 1, 2 * 3 = 6, 2 * 0.25 = 0.5 and 2 * -1 = -2.
  from.MAJ_Valeur(0.5, 0);
  from.MAJ_Valeur_Sortie(0.25, 0);
  to.MAJ_Valeur(3.0, 0);
  to.MAJ_Valeur_Sortie(-1.0, 0);
  EXPECT_EQ(link.In_Value(0), 0.5);
  EXPECT_EQ(link.Out_Value(0), 3.0);
  EXPECT_EQ(link.In_Error(0), 0.25);
  EXPECT_EQ(link.Out_Error(0), -1.0);
  EXPECT_EQ(link.Weighted_In_Value(0), 1.0);
  EXPECT_EQ(link.Weighted_Out_Value(0), 6.0);
  EXPECT_EQ(link.Weighted_In_Error(0), 0.5);
  EXPECT_EQ(link.Weighted_Out_Error(0), -2.0);
  // MAJ_Poids adds to the weight instead of replacing it: 2.0 + 0.5 = 2.5.
  link.MAJ_Poids(0.5);
  EXPECT_EQ(link.Recup_Valeur(0), 2.5);
  EXPECT_EQ(link.Get_Set_Size(), 1);
}

TEST(Disconnect, BetweenUnlinkedNodesGivesZeroAndChangesNothing) {
  Neurone_Sur_Un_Reseau a(1, 1), b(1, 1), c(1, 1);
  Lien_Sur_Un_Reseau link(1);
  Connect(&a, &b, &link);
  a.Out_Links().Reset_To_Head();
  EXPECT_EQ(Disconnect(&a, &c), 0);
  // Direction counts: the link runs from a to b, so asking for one from b to a finds nothing.
  EXPECT_EQ(Disconnect(&b, &a), 0);
  EXPECT_EQ(a.Out_Links().Count(), 1);
  EXPECT_EQ(b.In_Links().Count(), 1);
  // A failed Disconnect leaves the cursor at the head, where it was placed, unlike a failed Find,
  // which leaves it at none.
  EXPECT_EQ(a.Out_Links().Cursor(), a.Out_Links().Head());
}

TEST(Disconnect, RemovesTheFirstLinkToTheNodeFromBothListsAndDestroysIt) {
  Neurone_Sur_Un_Reseau a(1, 1), b(1, 1), c(1, 1);
  Lien_Sur_Un_Reseau kept(1);
  // Made with new because Disconnect deletes the link it removes. The link to c is a local, and no
  // call here asks for its removal.
  auto* to_b = new Lien_Sur_Un_Reseau(1);
  auto* second_to_b = new Lien_Sur_Un_Reseau(1);
  Connect(&a, &c, &kept);
  Connect(&a, &b, to_b);
  Connect(&a, &b, second_to_b);
  EXPECT_EQ(Disconnect(&a, &b), 1);
  EXPECT_EQ(a.Out_Links().Count(), 2);
  EXPECT_EQ(b.In_Links().Count(), 1);
  // Of the two parallel links the one connected first goes first, and one call removes just one of
  // them.
  EXPECT_EQ(b.In_Links().Head()->link, second_to_b);
  EXPECT_EQ(a.Out_Links().Find(&kept), 1);
  EXPECT_EQ(Disconnect(&a, &b), 1);
  EXPECT_EQ(b.In_Links().Count(), 0);
  EXPECT_EQ(a.Out_Links().Count(), 1);
}

TEST(FeedForward, RunSumsWeightedSourceOutputsThroughTheIdentity) {
  Neurone_Sur_Un_Reseau a(1, 1), b(1, 1);
  Neurone_Nourrir_En_Arriere sum(1, 1);
  Lien_Sur_Un_Reseau la(1), lb(1);
  Connect(&a, &sum, &la);
  Connect(&b, &sum, &lb);
  a.MAJ_Valeur(2.0, 0);
  b.MAJ_Valeur(3.0, 0);
  la.MAJ_Valeur(0.5, 0);
  lb.MAJ_Valeur(-1.0, 0);
  sum.Run(0);
  // 2.0 * 0.5 + 3.0 * -1.0 = -2.0, and the identity passes the sum on unchanged.
  EXPECT_EQ(sum.Recup_Valeur(0), -2.0);
  // Run steps through the in list with its cursor, and a full walk wraps round to the head.
  EXPECT_EQ(sum.In_Links().Cursor(), sum.In_Links().Head());
}

TEST(Random, EqualBoundsGiveThatBound) { EXPECT_EQ(Random(2.0, 2.0), 2.0); }

TEST(Random, DrawsFromRandInTheHalfOpenRange) {
  std::srand(7);
  const int r = std::rand();
  // Seeding again rewinds the generator, so Random draws the very number stored in r.
  std::srand(7);
  // The remainder is at most 2147483646, so the fraction stays below 1 and the upper bound is
  // excluded. A remainder of 0 gives the lower bound.
  EXPECT_EQ(Random(-1.0, 1.0), -1.0 + (static_cast<double>(r % 2147483647) / 2147483647.0) * 2.0);
  for (int i = 0; i < 1000; ++i) {
    const double x = Random(-1.0, 1.0);
    EXPECT_GE(x, -1.0);
    EXPECT_LT(x, 1.0);
  }
}

TEST(Links, FreshCgtxLinkHasAWeightInRangeAndNoPreviousStep) {
  CGTX_Laisons link(2);
  EXPECT_GE(link.Recup_Valeur(0), -1.0);
  EXPECT_LT(link.Recup_Valeur(0), 1.0);
  EXPECT_EQ(link.Recup_Valeur(1), 0.0);
  EXPECT_EQ(link.In_Node(), nullptr);
  EXPECT_EQ(link.Out_Node(), nullptr);
}

TEST(Links, BaseRecordIsIdentifierThenSizeAndValuesAndReadsIntoANewSet) {
  Lien_Sur_Un_Reseau link(2);
  link.Set_Identifiant(12);
  link.MAJ_Valeur(-0.5, 0);
  link.MAJ_Valeur(0.1, 1);
  std::ostringstream out;
  link.Enregistrement(out);
  // Numbers are written with up to 17 significant digits, enough to read a double back exactly. So
  // 0.1 appears with its rounding visible while -0.5 stays short.
  EXPECT_EQ(out.str(), "12\n2 -0.5 0.100000000000000006\n");
  EXPECT_EQ(link.Recup_Valeur(0), -0.5) << "writing leaves the link unchanged";
  Lien_Sur_Un_Reseau back(0);
  std::istringstream in("7\n3 1 2 3\n");
  // The link was built with no values; reading replaces its set by one of the size found in the
  // record, here 3.
  back.Lecture(in);
  EXPECT_EQ(back.Recup_Identifiant(), 7);
  EXPECT_EQ(back.Get_Set_Size(), 3);
  EXPECT_EQ(back.Recup_Valeur(2), 3.0);
}

TEST(Links, CgtxRecordIsOneLineWithBothNodeIdentifiers) {
  Neurone_Sur_Un_Reseau from(1, 1), to(1, 1);
  from.Set_Identifiant(1);
  to.Set_Identifiant(3);
  CGTX_Laisons link(2);
  link.Set_Identifiant(0);
  link.MAJ_Valeur(0.5, 0);
  link.MAJ_Valeur(0.25, 1);
  Connect(&from, &to, &link);
  std::ostringstream out;
  link.Enregistrement(out);
  // Identifiers are padded to width 4. The previous step 0.25 in element 1 is not written, and the
  // two last numbers come from the nodes at the link's ends.
  EXPECT_EQ(out.str(), "   0 0.5    1    3\n");
  std::istringstream in("  9 -0.75 100 200\n");
  link.Lecture(in);
  EXPECT_EQ(link.Recup_Identifiant(), 9);
  EXPECT_EQ(link.Recup_Valeur(0), -0.75);
  EXPECT_EQ(link.In_Node(), &from) << "node identifiers are read and ignored";
  EXPECT_FALSE(in.fail());
}

}  // namespace
