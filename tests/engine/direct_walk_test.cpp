// Cogitron_Network's direct walks against Reseau_Backpropagation's virtual walks over the same
// weights: every number must agree to the last bit, and every list cursor must end in the same
// place, step after step, also once the structure was changed from outside.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "engine/cogitron_network.h"
#include "engine/graph.h"
#include "engine/reseau_backpropagation.h"
#include "network_helpers.h"

namespace {

// Compares doubles by bit pattern, which is stricter than ==: 0.0 and -0.0 count as different, and
// two NaNs with equal bits count as equal. With n = 0 the pointer is not read.
std::vector<uint64_t> Bits(const double* values, int n) {
  std::vector<uint64_t> bits;
  for (int i = 0; i < n; ++i) bits.push_back(std::bit_cast<uint64_t>(values[i]));
  return bits;
}

// Position of the cursor from the head (0-based), −1 at none.
int Cursor_Position(const LList& list) {
  // Cursors are compared by position because each network has its own list elements, so their
  // addresses cannot be compared across networks. A cursor on the second element gives 1.
  int position = 0;
  for (const LList::Element* e = list.Head(); e; e = e->next, ++position)
    if (e == list.Cursor()) return position;
  return -1;
}

// The ASSERTs on the counts come first because both networks are then indexed with the bounds of
// the first one. A failed ASSERT leaves only this function, so a caller that must stop has to ask
// HasFailure itself.
void Expect_Same_State(const Base_Network& direct, const Base_Network& virtual_walks) {
  ASSERT_EQ(direct.Node_Count(), virtual_walks.Node_Count());
  ASSERT_EQ(direct.Link_Count(), virtual_walks.Link_Count());
  for (int i = 0; i < direct.Node_Count(); ++i) {
    Neurone_Sur_Un_Reseau& a = *direct.Node_At(i);
    Neurone_Sur_Un_Reseau& b = *virtual_walks.Node_At(i);
    EXPECT_EQ(Bits(a.Value_Set(), a.Value_Set_Size()), Bits(b.Value_Set(), b.Value_Set_Size()))
        << "values of node " << i;
    EXPECT_EQ(Bits(a.Error_Set(), a.Error_Set_Size()), Bits(b.Error_Set(), b.Error_Set_Size()))
        << "errors of node " << i;
    EXPECT_EQ(Cursor_Position(a.In_Links()), Cursor_Position(b.In_Links())) << "node " << i;
    EXPECT_EQ(Cursor_Position(a.Out_Links()), Cursor_Position(b.Out_Links())) << "node " << i;
  }
  for (int k = 0; k < direct.Link_Count(); ++k) {
    const Lien_Sur_Un_Reseau& a = *direct.Link_At(k);
    const Lien_Sur_Un_Reseau& b = *virtual_walks.Link_At(k);
    // The whole set is compared, so besides the weight in element 0 the stored previous step in
    // element 1 must agree too.
    EXPECT_EQ(Bits(a.Value_Set(), a.Get_Set_Size()), Bits(b.Value_Set(), b.Get_Set_Size()))
        << "link " << k;
  }
}

class DirectWalks : public ::testing::TestWithParam<std::vector<int32_t>> {
 protected:
  DirectWalks()
      : direct(0.45, 0.9, Layers(), GetParam().data()),
        virtual_walks(0.45, 0.9, Layers(), GetParam().data()) {
    // Each network draws its own random weights when it is built, so those of the first are copied
    // over the second. Only element 0 needs copying, since a fresh link starts with a previous
    // step of 0.
    for (int k = 0; k < direct.Link_Count(); ++k)
      virtual_walks.Link_At(k)->MAJ_Valeur(direct.Link_At(k)->Recup_Valeur(0), 0);
    // Seeding after the networks are built makes the patterns independent of how many weights were
    // drawn before, so a shape gets the same patterns in each of its tests.
    std::srand(99);
    const int inputs = GetParam().front();
    const int outputs = GetParam().back();
    for (int p = 0; p < 6; ++p) {
      Configuration pattern(inputs, outputs);
      for (int i = 0; i < inputs; ++i) pattern.Set_In(i, Random(0.0, 1.0));
      // Desired outputs alternate between 0 and 1 from one pattern to the next, the same for each
      // output of a pattern.
      for (int i = 0; i < outputs; ++i) pattern.Set_Out(i, p % 2);
      patterns.push_back(pattern);
    }
  }
  static int32_t Layers() { return static_cast<int32_t>(GetParam().size()); }

  // A pattern step on both networks, the virtual one through its setters one by one.
  void Step(const Configuration& p) {
    // The order is fixed: inputs, Run, desired outputs, Learn. Desired outputs go into the error
    // sets, where Learn replaces them by error terms, so they have to be set again before each
    // Learn.
    direct.MAJ_Valeur(&p);
    for (int i = 0; i < p.In_Size(); ++i) virtual_walks.MAJ_Valeur(p.In(i), i);
    direct.Run(0);
    virtual_walks.Run(0);
    // Outputs are compared between Run and Learn, so a difference in the forward walk shows up
    // before learning can add its own.
    for (int i = 0; i < p.Out_Size(); ++i) EXPECT_EQ(direct.Recup_Valeur(i), virtual_walks.Recup_Valeur(i));
    direct.MAJ_Valeur_Sortie(&p);
    for (int i = 0; i < p.Out_Size(); ++i) virtual_walks.MAJ_Valeur_Sortie(p.Out(i), i);
    direct.Learn(0);
    virtual_walks.Learn(0);
  }

  void Steps(int passes) {
    for (int pass = 0; pass < passes; ++pass)
      for (const Configuration& p : patterns) {
        Step(p);
        Expect_Same_State(direct, virtual_walks);
        // Leaves both loops at the first step that differs. Later steps build on the differing
        // weights and would only bury the first report.
        if (HasFailure()) return;
      }
  }

  Cogitron_Network direct;
  Reseau_Backpropagation virtual_walks;
  std::vector<Configuration> patterns;
};

TEST_P(DirectWalks, AgreeToTheLastBitStepAfterStep) {
  Expect_Same_State(direct, virtual_walks);
  Steps(5);
}

TEST_P(DirectWalks, AgreeAfterALinkIsAddedFromOutside) {
  // One full pass runs on the original structure, so the walks have already been used when the
  // extra link appears.
  Steps(1);
  CGTX_Laisons* extra_direct = new CGTX_Laisons(2);
  CGTX_Laisons* extra_virtual = new CGTX_Laisons(2);
  // A fresh CGTX_Laisons has a random weight, so the two extra links are made equal by hand.
  extra_virtual->MAJ_Valeur(extra_direct->Recup_Valeur(0), 0);
  const int last = direct.Node_Count() - 1;
  // The link goes straight from the first input to the last output. In shape 17-8-1 it joins nodes
  // 0 and 25 past the hidden layer; in shape 3-2 it is a second link between nodes 0 and 4, which
  // are already joined.
  Connect(direct.Node_At(0), direct.Node_At(last), extra_direct);
  Connect(virtual_walks.Node_At(0), virtual_walks.Node_At(last), extra_virtual);
  Steps(2);
  EXPECT_EQ(std::bit_cast<uint64_t>(extra_direct->Recup_Valeur(0)),
            std::bit_cast<uint64_t>(extra_virtual->Recup_Valeur(0)));
  // The networks do not own the extra links.
  direct.Node_At(0)->Out_Links().Find(extra_direct);
  // Find has put the cursor on the extra link, and Unlink_Current removes the element at the
  // cursor. The link must leave both lists before it is deleted, since the pass that follows walks
  // them again.
  direct.Node_At(0)->Out_Links().Unlink_Current();
  direct.Node_At(last)->In_Links().Find(extra_direct);
  direct.Node_At(last)->In_Links().Unlink_Current();
  delete extra_direct;
  virtual_walks.Node_At(0)->Out_Links().Find(extra_virtual);
  virtual_walks.Node_At(0)->Out_Links().Unlink_Current();
  virtual_walks.Node_At(last)->In_Links().Find(extra_virtual);
  virtual_walks.Node_At(last)->In_Links().Unlink_Current();
  delete extra_virtual;
  Steps(1);
}

TEST_P(DirectWalks, AgreeAfterANodeSetIsReadWithAnotherSize) {
  Steps(1);
  const int hidden = direct.First_Output_Index();
  for (Base_Network* net : {static_cast<Base_Network*>(&direct),
                            static_cast<Base_Network*>(&virtual_walks)}) {
    // The record reads as identifier 77, a value set of 4 numbers (0.25 0.45 0.9 3.5) and an error
    // set of 1 number (0). The set normally holds 3 values; rate and momentum keep their
    // constructor values 0.45 and 0.9.
    std::istringstream record("77 4 0.25 0.45 0.9 3.5 1 0");
    net->Node_At(hidden)->Lecture(record);
  }
  Steps(2);
}

TEST_P(DirectWalks, AgreeAfterALinkIsPointedAtAnotherNode) {
  Steps(1);
  // Link 0 starts out leaving node 0. Both networks get the same change of source, so both walks
  // must now read node 1 through it.
  for (Base_Network* net : {static_cast<Base_Network*>(&direct),
                            static_cast<Base_Network*>(&virtual_walks)})
    net->Link_At(0)->Set_In_Node(net->Node_At(1), 0);
  Steps(2);
}

TEST_P(DirectWalks, AgreeAfterListCursorsAreMovedFromOutside) {
  Steps(1);
  for (Base_Network* net : {static_cast<Base_Network*>(&direct),
                            static_cast<Base_Network*>(&virtual_walks)}) {
    // No element holds a null link, so this search fails and leaves the cursor at none, position
    // -1.
    net->Node_At(net->Node_Count() - 1)->In_Links().Find(nullptr);
    net->Node_At(0)->Out_Links().Reset_To_Head();
    // Node 0 has at least two out links in each of the shapes, so the cursor stands at position 1
    // without wrapping.
    net->Node_At(0)->Out_Links().Next();
  }
  // Checks that the moved cursors agree before a step can move them again.
  Expect_Same_State(direct, virtual_walks);
  Steps(1);
}

// The shapes cover one hidden layer with a single output, two hidden layers, and inputs that feed
// the outputs directly.
INSTANTIATE_TEST_SUITE_P(Shapes, DirectWalks,
                         ::testing::Values(std::vector<int32_t>{17, 8, 1},
                                           std::vector<int32_t>{4, 5, 3, 2},
                                           std::vector<int32_t>{3, 2}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, and must be
                           // unique: {17, 8, 1} becomes Sizes_17_8_1.
                           std::string name = "Sizes";
                           for (int32_t s : info.param) name += "_" + std::to_string(s);
                           return name;
                         });

// A pattern whose accessors differ from the stored vectors: the direct setters must use them.
class Doubled_Pattern : public Configuration {
 public:
  using Configuration::Configuration;
  double In(int i) const override { return 2.0 * Configuration::In(i); }
  // Turns a stored desired output of 0 into 1 and the reverse, so a setter that read the stored
  // vector would teach the opposite target.
  double Out(int i) const override { return 1.0 - Configuration::Out(i); }
};

TEST_P(DirectWalks, AgreeOnPatternsOfADerivedClass) {
  for (const Configuration& p : patterns) {
    Doubled_Pattern doubled(p.In_Size(), p.Out_Size());
    doubled.Copy(p);
    direct.MAJ_Valeur(&doubled);
    for (int i = 0; i < doubled.In_Size(); ++i) virtual_walks.MAJ_Valeur(doubled.In(i), i);
    direct.Run(0);
    virtual_walks.Run(0);
    direct.MAJ_Valeur_Sortie(&doubled);
    for (int i = 0; i < doubled.Out_Size(); ++i) virtual_walks.MAJ_Valeur_Sortie(doubled.Out(i), i);
    direct.Learn(0);
    virtual_walks.Learn(0);
    // Pins the input to the accessor's result: a stored 0.3 must arrive as 0.6. The comparison of
    // the two networks alone does not name the expected number.
    EXPECT_EQ(direct.Node_At(0)->Recup_Valeur(0), doubled.In(0));
    Expect_Same_State(direct, virtual_walks);
  }
}

TEST(DirectWalksAfterReading, AgreeWithTheVirtualWalksOfTheSameFile) {
  const int32_t sizes[] = {5, 3, 2};
  Cogitron_Network source(0.45, 0.9, 3, sizes);
  engine_test::Temp_File file(engine_test::File_Text(source));
  Cogitron_Network direct(file.Path());
  Reseau_Backpropagation virtual_walks(file.Path().c_str());
  const Configuration p(5, 2, 1, 0.1, 0.2, 0.3, 0.4, 0.5, 1.0, 0.0);
  for (int step = 0; step < 3; ++step)
    for (Reseau_Backpropagation* net : {static_cast<Reseau_Backpropagation*>(&direct), &virtual_walks}) {
      net->MAJ_Valeur(&p);
      net->Run(0);
      net->MAJ_Valeur_Sortie(&p);
      net->Learn(0);
    }
  Expect_Same_State(direct, virtual_walks);
}

}  // namespace
