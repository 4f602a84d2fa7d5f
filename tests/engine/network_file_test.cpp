/*
 * Checks the text form of a network: written out, read back, and read from damaged text. A file
 * holds the identifier, the layer count and sizes, the node and link counts, then three lines per
 * node (identifier, values, errors) and one line per link. The fixture fixes identifiers and
 * weights so that the text can be compared line by line. Damaged files come from a table in which
 * each entry edits the lines of a good file and names words the error must contain. A failed read
 * is reported through Construction_Error and leaves a network without nodes or links.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/cogitron_network.h"
#include "engine/training.h"
#include "network_helpers.h"

namespace {

using engine_test::File_Text;
using engine_test::Lines;
using engine_test::Temp_File;

// Puts a line break after each line, the last included, as in a written file. No lines give an
// empty text.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// A 2-2-1 network with the identifiers and numbers of the worked example: network 0, nodes 1 to
// 5, links 0 to 5; input node 1 holds 1; node 4 holds output 0.75 and error term 0.125; link 0
// from node 1 to node 3 has weight 0.5.
class ExampleNetwork : public ::testing::Test {
 protected:
  ExampleNetwork() {
    net.Set_Identifiant(0);
    // Identifiers are set by hand because the counters depend on what was built earlier in the
    // process.
    for (int i = 0; i < 5; ++i) net.Node_At(i)->Set_Identifiant(i + 1);
    for (int k = 0; k < 6; ++k) net.Link_At(k)->Set_Identifiant(k);
    const double weights[6] = {0.5, -0.5, 0.1, 0.0, 2.0, -0.25};
    for (int k = 0; k < 6; ++k) net.Link_At(k)->MAJ_Valeur(weights[k], 0);
    net.MAJ_Valeur(1.0, 0);
    // Written straight into the node without a Run, so this output does not follow from the inputs
    // and weights.
    net.Node_At(3)->MAJ_Valeur(0.75, 0);
    net.Node_At(3)->MAJ_Valeur_Sortie(0.125, 0);
  }
  // Must stay declared before net, whose initializer reads it.
  const int32_t sizes[3] = {2, 2, 1};
  Cogitron_Network net{0.5, 0.25, 3, sizes};
};

TEST_F(ExampleNetwork, FileLinesAreTheWorkedExample) {
  // The first seven lines are identifier 0, 3 layers of sizes 2, 2 and 1, 5 nodes and 2 * 2 + 2 *
  // 1 = 6 links. In a set the first number is its size: "3 0.75 0.5 0.25" is three values, namely
  // output, learning rate and momentum.
  const std::vector<std::string> expected{
      "0", "3", "2", "2", "1", "5", "6",
      "   1", "1 1", "1 0",
      "   2", "1 0", "1 0",
      "   3", "3 0 0.5 0.25", "1 0",
      "   4", "3 0.75 0.5 0.25", "1 0.125",
      "   5", "3 0 0.5 0.25", "1 0",
      "   0 0.5    1    3",
      "   1 -0.5    2    3",
      "   2 0.100000000000000006    1    4",
      "   3 0    2    4",
      "   4 2    3    5",
      "   5 -0.25    4    5"};
  const std::string text = File_Text(net);
  EXPECT_EQ(Lines(text), expected);
  EXPECT_EQ(text.back(), '\n');
}

TEST_F(ExampleNetwork, LongIdentifiersTakeTheirOwnWidth) {
  net.Node_At(4)->Set_Identifiant(12345);
  net.Link_At(5)->Set_Identifiant(-7);
  const auto lines = Lines(File_Text(net));
  // Seven lines come first and each node takes three, so the fifth node starts at index 7 + 4 * 3
  // = 19. Links start at 7 + 5 * 3 = 22, which puts link 5 at 27.
  EXPECT_EQ(lines[19], "12345");
  // Width 4 is a minimum: -7 is padded with two spaces, while 12345 is written in full.
  EXPECT_EQ(lines[27], "  -7 -0.25    4 12345");
}

TEST_F(ExampleNetwork, WriteThenReadGivesTheSameNetwork) {
  const std::vector<Configuration> patterns{Configuration(2, 1, 1, 0.2, 0.7, 1.0),
                                            Configuration(2, 1, 2, 0.9, 0.1, 0.0)};
  // Training first gives the weights long fractions, a harder test of exact writing than the round
  // numbers of the fixture.
  Train(net, patterns, 1, 0.01, 3);
  const std::string text = File_Text(net);
  EXPECT_EQ(Lines(text)[8], "1 0.900000000000000022") << "the last input presented";
  Temp_File file(text);
  Cogitron_Network back(file.Path());
  ASSERT_EQ(back.Construction_Error(), "");
  // Writing the copy again must give the same text, which covers all stored numbers at once.
  EXPECT_EQ(File_Text(back), text);
  EXPECT_EQ(back.Recup_Identifiant(), 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(back.Node_At(i)->Recup_Identifiant(), i + 1);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(back.Link_At(k)->Recup_Identifiant(), k);
    EXPECT_EQ(back.Link_At(k)->Recup_Valeur(1), 0.0) << "the previous step is not stored";
  }
  for (const Configuration& p : patterns) {
    net.MAJ_Valeur(&p);
    net.Run(0);
    back.MAJ_Valeur(&p);
    back.Run(0);
    // Exact equality holds only if each weight was read back to the last bit.
    EXPECT_EQ(back.Recup_Valeur(0), net.Recup_Valeur(0));
  }
  EXPECT_EQ(back.Recup_Nombre_Couche(), 3);
  EXPECT_EQ(back.Recup_NombreNeur_Dans_Couche(0), 2);
  EXPECT_EQ(back.Node_At(4)->Recup_Valeur(1), 0.5) << "learning rate restored from the record";
  EXPECT_EQ(back.Node_At(4)->Recup_Valeur(2), 0.25) << "momentum restored from the record";
}

TEST_F(ExampleNetwork, ReseauBackpropagationReadsTheSameFile) {
  Temp_File file(File_Text(net));
  Reseau_Backpropagation back(file.Path().c_str());
  ASSERT_EQ(back.Construction_Error(), "");
  EXPECT_EQ(File_Text(back), File_Text(net));
}

TEST_F(ExampleNetwork, NodeIdentifiersInLinkRecordsAreIgnored) {
  auto lines = Lines(File_Text(net));
  // Link records start at index 22, after 7 header lines and 5 nodes of 3 lines each.
  for (std::size_t i = 22; i < lines.size(); ++i) {
    std::istringstream record(lines[i]);
    std::string id, weight;
    record >> id >> weight;
    lines[i] = id + " " + weight + " 99 -7";
  }
  Temp_File file(Join(lines));
  Cogitron_Network back(file.Path());
  ASSERT_EQ(back.Construction_Error(), "");
  // The links still join the right nodes, because the layer sizes decide the connections. The
  // rewritten file therefore shows the true node identifiers, not 99 and -7.
  EXPECT_EQ(File_Text(back), File_Text(net));
}

TEST_F(ExampleNetwork, ExtraWhiteSpaceBetweenNumbersIsAccepted) {
  std::string spaced;
  for (char c : File_Text(net)) {
    if (c == '\n')
      spaced += "\n\n\t";
    else if (c == ' ')
      spaced += " \t  ";
    else
      spaced += c;
  }
  // White space also comes before the first number, where a reader going line by line would find
  // an empty line.
  Temp_File file("\n  " + spaced);
  Cogitron_Network back(file.Path());
  ASSERT_EQ(back.Construction_Error(), "");
  EXPECT_EQ(File_Text(back), File_Text(net));
}

// A malformed file: the example's lines with one change, and words the error must contain.
struct Malformed_Case {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything. The lines come
  // by value, and each case may edit its own copy.
  std::string (*make)(std::vector<std::string> lines);
  const char* reason;
};

// Cases print as their names, so that test listings stay short and stable.
void PrintTo(const Malformed_Case& c, std::ostream* os) { *os << c.name; }

// The index counts from 0: 0 is the identifier, 1 the layer count, 2 to 4 the sizes, 5 and 6 the
// node and link counts. Indices 17 and 18 are the value and error sets of the fourth node, and 22
// is the first link.
std::string Replace_Line(std::vector<std::string> lines, std::size_t i, const std::string& with) {
  lines[i] = with;
  return Join(lines);
}

// n must not exceed the number of lines, since the end iterator is computed without a check.
std::string Keep_Lines(const std::vector<std::string>& lines, std::size_t n) {
  return Join(std::vector<std::string>(lines.begin(), lines.begin() + n));
}

const Malformed_Case kMalformed[] = {
    {"Empty", [](std::vector<std::string>) { return std::string(); }, "ends"},
    {"OnlyWhiteSpace", [](std::vector<std::string>) { return std::string(" \n\t\n"); }, "ends"},
    {"EndsInLayerSizes", [](std::vector<std::string> l) { return Keep_Lines(l, 3); }, "ends early"},
    {"EndsBeforeCounts", [](std::vector<std::string> l) { return Keep_Lines(l, 5); }, "ends early"},
    {"EndsInNodeRecords", [](std::vector<std::string> l) { return Keep_Lines(l, 15); }, "ends early"},
    {"EndsInLinkRecords", [](std::vector<std::string> l) { return Keep_Lines(l, 25); }, "ends early"},
    {"EndsInsideTheLastLinkRecord",
     [](std::vector<std::string> l) {
       // Leaves out the last of the four fields, so the text ends inside a record and not between
       // two.
       l.back() = "   5 -0.25    4";
       return Join(l);
     },
     "ends early"},
    {"IdentifierDoesNotParse", [](std::vector<std::string> l) { return Replace_Line(l, 0, "x"); },
     "does not parse"},
    {"IdentifierOutOfRange",
     [](std::vector<std::string> l) { return Replace_Line(l, 0, "99999999999"); }, "does not parse"},
    {"LayerSizeDoesNotParse", [](std::vector<std::string> l) { return Replace_Line(l, 3, "2x"); },
     "does not parse"},
    {"CountIsNotAnInteger", [](std::vector<std::string> l) { return Replace_Line(l, 5, "5.0"); },
     "does not parse"},
    {"NodeValueDoesNotParse",
     [](std::vector<std::string> l) { return Replace_Line(l, 17, "3 0.75 abc 0.25"); },
     "does not parse"},
    {"WeightDoesNotParse",
     [](std::vector<std::string> l) { return Replace_Line(l, 22, "   0 0.5.5    1    3"); },
     "does not parse"},
    {"NodeCountDisagrees", [](std::vector<std::string> l) { return Replace_Line(l, 5, "6"); },
     "layer sizes make"},
    {"LinkCountDisagrees", [](std::vector<std::string> l) { return Replace_Line(l, 6, "5"); },
     "layer sizes make"},
    {"OneLayer",
     [](std::vector<std::string> l) {
       // Removes two of the three sizes, leaving the single size 1. The layer count at index 1
       // does not move and is then set to match, so the fault is the number of layers and not a
       // disagreement.
       l.erase(l.begin() + 2, l.begin() + 4);
       l[1] = "1";
       return Join(l);
     },
     "outside the limits"},
    {"NegativeLayerCount", [](std::vector<std::string> l) { return Replace_Line(l, 1, "-3"); },
     "outside the limits"},
    {"HugeLayerCount", [](std::vector<std::string> l) { return Replace_Line(l, 1, "2000000000"); },
     "outside the limits"},
    {"EmptyLayer", [](std::vector<std::string> l) { return Replace_Line(l, 3, "0"); },
     "outside the limits"},
    {"HugeLayer", [](std::vector<std::string> l) { return Replace_Line(l, 3, "2000000000"); },
     "outside the limits"},
    {"NodeSetSizeDisagrees",
     [](std::vector<std::string> l) { return Replace_Line(l, 17, "2 0.75 0.5"); }, "sizes"},
    {"InputSetSizeDisagrees",
     [](std::vector<std::string> l) { return Replace_Line(l, 8, "3 1 2 3"); }, "sizes"},
    {"HugeSetSize", [](std::vector<std::string> l) { return Replace_Line(l, 17, "99999999 1"); },
     "does not parse"},
    {"NegativeSetSize", [](std::vector<std::string> l) { return Replace_Line(l, 18, "-1"); },
     "does not parse"},
};

class MalformedFile : public ::testing::TestWithParam<Malformed_Case> {};

TEST_P(MalformedFile, GivesAConstructionErrorAndAnEmptyHarmlessNetwork) {
  const int32_t sizes[] = {2, 2, 1};
  // Its identifiers depend on earlier tests, which does no harm: the cases choose lines by index,
  // and the layout depends only on the layer sizes.
  Cogitron_Network example(0.5, 0.25, 3, sizes);
  Temp_File file(GetParam().make(Lines(File_Text(example))));
  Cogitron_Network net(file.Path());
  // Looks for a part of the message only, so its wording may change around these words.
  EXPECT_NE(net.Construction_Error().find(GetParam().reason), std::string::npos)
      << net.Construction_Error();
  EXPECT_EQ(net.Node_Count(), 0);
  EXPECT_EQ(net.Link_Count(), 0);
  EXPECT_EQ(net.Recup_Nombre_Couche(), 0);
  EXPECT_EQ(net.Recup_NombreNeur_Dans_Couche(0), 0);
  // A network emptied by a failed read must still accept a whole step. The input is ignored and
  // the output reads as 0.
  net.MAJ_Valeur(1.0, 0);
  net.Run(0);
  net.Learn(0);
  EXPECT_EQ(net.Recup_Valeur(0), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedFile, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameterized tests run under the prefixed suite name Cases/MalformedFile, so this plain
// TEST belongs to a separate suite and needs no parameter.
TEST(MalformedFile, FileThatCannotBeOpened) {
  Cogitron_Network net("/nonexistent/directory/network");
  EXPECT_NE(net.Construction_Error().find("Cannot open"), std::string::npos)
      << net.Construction_Error();
  EXPECT_NE(net.Construction_Error().find("/nonexistent/directory/network"), std::string::npos);
  EXPECT_EQ(net.Node_Count(), 0);
}

TEST(MalformedFile, ReadingAgainAfterAFaultClearsTheError) {
  const int32_t sizes[] = {2, 1};
  Cogitron_Network example(0.5, 0.25, 2, sizes);
  // The bad text announces two layers but gives only the first size.
  std::istringstream bad("0\n2\n2\n"), good(File_Text(example));
  Cogitron_Network net(0.5, 0.25, 2, sizes);
  // Reads into a network that was already built, so the failure has to clear existing nodes and
  // links, and the next read has to build them anew.
  net.Lecture(bad);
  EXPECT_FALSE(net.Construction_Error().empty());
  net.Lecture(good);
  EXPECT_EQ(net.Construction_Error(), "");
  // Equal text means that identifiers and weights were all taken from the file and none were left
  // from the construction.
  EXPECT_EQ(File_Text(net), File_Text(example));
}

}  // namespace
