// cogitron-cli against the real server: the server's error texts are passed through with a
// non-zero exit code, and malformed input is reported with its line before anything is sent.
#include <QRegularExpression>

#include "cli_fixture.h"
#include "protocol/protocol.h"

namespace cli_test {
namespace {

// A request that the CLI accepts and sends, but the server refuses.
struct ServerErrorCase {
  const char* name;
  QStringList args;  // "@" stands for the file that holds `content`
  std::string content;
  const char* text;  // what the server reports
};

// Repeats the four small patterns in turn while PatternText numbers them from 1. With 3501, the
// last has index 3500, and 3500 % 4 is 0, so it is the first pattern again with identifier 3501.
std::string ManyPatterns(int count) {
  std::vector<Pattern> patterns;
  for (int k = 0; k < count; ++k) patterns.push_back(SmallPatterns()[size_t(k) % 4]);
  return PatternText(patterns);
}

class CliServerErrorTest : public CliServerTest {
 protected:
  // The ASSERT leaves only this helper, so the remaining cases still run; the trace names the case
  // that failed.
  void ExpectServerError(const ServerErrorCase& c) {
    SCOPED_TRACE(c.name);
    QStringList args = c.args;
    // The anchors limit the replacement to an argument that is exactly "@". The same file name is
    // reused and overwritten from case to case.
    args.replaceInStrings(QRegularExpression("^@$"), WriteFile("input.txt", c.content));
    const CliResult result = Cli(args);
    ASSERT_TRUE(result.finished) << result;
    EXPECT_EQ(result.exitCode, 1) << result;
    EXPECT_EQ(result.out, "");
    // The server's text must stand alone between the program name and the newline, with nothing
    // added.
    EXPECT_EQ(result.err, std::string("cogitron-cli: ") + c.text + "\n");
  }
};

// Runs in two halves around one successful learning run. The first cases need a store without
// networks, the second ones need exactly one, so they cannot trade places.
TEST_F(CliServerErrorTest, PassesTheServersErrorTextsThroughWithExitCodeOne) {
  const std::string onePattern = PatternText({SmallPatterns()[0]});
  // The contradictory pair gives the same inputs the targets 0 and 1; no single output is within
  // 0.1 of both, so learning cannot converge.
  const ServerErrorCase withoutNetwork[] = {
      {"think without any network", {"think", "@"}, "0.5 0.5\n", protocol::ERR_ENTRY_NOT_FOUND},
      {"patterns that can never all be met",
       QStringList{"learn", "@"} + kSmallNetwork, "1\t0.5\t0.5\t0\n2\t0.5\t0.5\t1\n",
       protocol::ERR_NOT_CONVERGED},
      {"more patterns than the server learns at once",
       QStringList{"learn", "@"} + kSmallNetwork, ManyPatterns(3501), protocol::ERR_TOO_MANY_PATTERNS},
      {"a network too large to build",
       {"learn", "@", "--layers", "2,2000000,1"}, onePattern, protocol::ERR_NETWORK_TOO_LARGE},
  };
  for (const ServerErrorCase& c : withoutNetwork) ExpectServerError(c);
  EXPECT_TRUE(StoreFiles().empty()) << "a failed learning run stores nothing";

  // Leaves one network, generation 0, owned by the CLI's signature. That is why generation -1 and
  // any other owner are not found below.
  const CliResult learned = Cli(QStringList{"learn", WriteFile("p.txt", PatternText(SmallPatterns()))} + kSmallNetwork);
  ASSERT_TRUE(learned.finished && learned.exitCode == 0) << learned;
  // The last case sends two vectors of one value each to a network with two inputs.
  const ServerErrorCase withNetwork[] = {
      {"a generation that does not exist yet", {"think", "--generation", "-1", "@"}, "0.5 0.5\n",
       protocol::ERR_ENTRY_NOT_FOUND},
      {"an owner without networks", {"think", "--owner", kOtherOwner, "@"}, "0.5 0.5\n",
       protocol::ERR_ENTRY_NOT_FOUND},
      {"an owner that differs in case only",
       {"think", "--owner", QString(protocol::COGITRON_CLI_SIG).toLower(), "@"}, "0.5 0.5\n",
       protocol::ERR_ENTRY_NOT_FOUND},
      {"vectors shorter than the input layer", {"think", "@"}, "0.5\n0.25\n",
       protocol::ERR_THINK_VECTOR_TOO_SHORT},
  };
  for (const ServerErrorCase& c : withNetwork) ExpectServerError(c);
}

// The counterpart of the short vectors above: those bring the server's error and exit code 1,
// while these bring the CLI's own message and exit code 2. "0.5 0.25 1" has three values for two
// inputs, and the message names the file without a line.
TEST_F(CliServerTest, VectorsLongerThanTheInputLayerAreAnInputError) {
  const CliResult learned = Cli(QStringList{"learn", WriteFile("p.txt", PatternText(SmallPatterns()))} + kSmallNetwork);
  ASSERT_TRUE(learned.finished && learned.exitCode == 0) << learned;
  const QString vectors = WriteFile("v.txt", "0.5 0.25 1\n");
  const CliResult thought = Cli({"think", vectors});
  EXPECT_EQ(thought.exitCode, 2) << thought;
  EXPECT_EQ(thought.out, "");
  EXPECT_EQ(thought.err, "cogitron-cli: " + vectors.toStdString() +
                             ": the vectors have 3 values, but the network has 2 inputs\n");
}

// An input that the CLI must refuse by itself; place and reason together make up the expected
// message.
struct MalformedCase {
  const char* name;
  QStringList args;  // "@" stands for the file that holds `content`
  std::string content;
  std::string where;  // "FILE:LINE" with "@" for the file's path
  const char* reason;
};

// The cases share one server, and the checks after the loop cover them together: an empty store
// and no server output mean that none of the requests got through.
TEST_F(CliServerTest, MalformedInputIsReportedWithItsLineAndNothingIsSent) {
  const MalformedCase cases[] = {
      {"a pattern with too few values", QStringList{"learn", "@"} + kSmallNetwork,
       "1\t0.1\t0.1\t0.2\n\n2\t0.9\t0.8\n", "@:3",
       "expected an identifier, 2 inputs and 1 output (4 fields), found 3 fields"},
      {"a pattern with a word for a value", QStringList{"learn", "@"} + kSmallNetwork,
       "1\t0.1\t0.1\t0.2\n2\t0.9\tlow\t0.8\n", "@:2", "field 3 ('low') is not a finite number"},
      {"patterns for another input layer", {"learn", "@", "--layers", "3,2,1"},
       "1\t0.1\t0.1\t0.2\n", "@:1", "expected an identifier, 3 inputs and 1 output (5 fields), found 4 fields"},
      {"a fractional identifier", QStringList{"learn", "@"} + kSmallNetwork, "1.5\t0.1\t0.1\t0.2\n",
       "@:1", "identifier '1.5' is not an integer"},
      {"a TSV row with an empty cell", QStringList{"learn", "@"} + kSmallNetwork,
       "id\tin0\tin1\tout0\n1\t0.1\t0.1\t0.2\n2\t0.9\t\t0.8\n", "@:3", "column 'in1' is empty"},
      {"a TSV header without an output", QStringList{"learn", "@"} + kSmallNetwork,
       "\nin0\tin1\n0.1\t0.1\n", "@:2", "missing column 'out0'"},
      {"patterns on standard input", QStringList{"learn", "-"} + kSmallNetwork,
       "1\t0.1\t0.1\t0.2\n2\t0.9\t0.9\tnan\n", "<stdin>:2", "field 4 ('nan') is not a finite number"},
      {"no patterns at all", QStringList{"learn", "@"} + kSmallNetwork, "\n\n", "@", "no patterns"},
      {"vectors of different lengths", {"think", "@"}, "0.1 0.1\n0.2\n", "@:2",
       "1 values, but line 1 has 2"},
      {"a vector with a word", {"think"}, "0.1 0.1\n\n0.2 high\n", "<stdin>:3",
       "value 2 ('high') is not a finite number"},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = WriteFile("input.txt", c.content);
    QStringList args = c.args;
    // Looked up before the replacement below removes the "@". Cases without it get their content
    // on standard input, the others get none.
    const bool viaFile = args.contains("@");
    args.replaceInStrings(QRegularExpression("^@$"), file);
    const CliResult result = Cli(args, viaFile ? std::string() : c.content);
    ASSERT_TRUE(result.finished) << result;
    EXPECT_EQ(result.exitCode, 2) << result;
    EXPECT_EQ(result.out, "");
    // "@:3" becomes the file's path followed by ":3", while "<stdin>:3" has no "@" and stays as it
    // is.
    const std::string where = QString::fromStdString(c.where).replace("@", file).toStdString();
    EXPECT_EQ(result.err, "cogitron-cli: " + where + ": " + c.reason + "\n");
  }
  // A file that is not there.
  const CliResult missing = Cli({"learn", files_.filePath("absent.txt")});
  // The file is opened before anything is sent, so a missing one is an input error with exit code
  // 2, reported with the system's own reason.
  EXPECT_EQ(missing.exitCode, 2) << missing;
  EXPECT_EQ(missing.err, "cogitron-cli: " + files_.filePath("absent.txt").toStdString() +
                             ": cannot open: No such file or directory\n");
  EXPECT_TRUE(StoreFiles().empty()) << "nothing reached the server";
  EXPECT_EQ(server_.StandardOutput(), "") << "the server ran no job";
}

}  // namespace
}  // namespace cli_test
