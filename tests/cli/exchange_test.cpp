// cogitron-cli against the real server: learning, thinking with its own and another owner's
// networks, and listing the store after the server has aged it.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>

#include "cli/numbers.h"
#include "cli_fixture.h"
#include "protocol/protocol.h"

namespace cli_test {
namespace {

using server_test::Doubles;
using server_test::ErrorText;
using server_test::LearnRequest;
using server_test::ThinkRequest;

// The outputs printed by `think`, one row per line, each read back as a double.
std::vector<std::vector<double>> PrintedOutputs(const std::string& out) {
  std::vector<std::vector<double>> rows;
  for (const std::string& line : Lines(out)) {
    std::vector<double> row;
    for (const std::string& field : Fields(line)) {
      const std::optional<double> value = cli::ParseFiniteDouble(field);
      EXPECT_TRUE(value.has_value()) << "'" << field << "' in '" << line << "'";
      row.push_back(value.value_or(-1.0));
    }
    rows.push_back(row);
  }
  return rows;
}

// What the server answers a peer that asks it directly: the "IThink" values, one row per vector.
std::vector<std::vector<double>> ServerOutputs(const platform::Message& answer, size_t vectors) {
  EXPECT_EQ(answer.what, protocol::MSG_THINK_OK) << ErrorText(answer);
  const std::vector<double> thoughts = Doubles(answer, protocol::FIELD_I_THINK);
  if (vectors == 0 || thoughts.size() % vectors != 0) return {};
  const size_t width = thoughts.size() / vectors;
  std::vector<std::vector<double>> rows;
  for (size_t k = 0; k < vectors; ++k) {
    rows.emplace_back(thoughts.begin() + std::ptrdiff_t(k * width),
                      thoughts.begin() + std::ptrdiff_t((k + 1) * width));
  }
  return rows;
}

// Equal to the last bit (so 0.1 and 0.10000000000000002 differ, and -0.0 differs from 0.0).
void ExpectSameBits(const std::vector<std::vector<double>>& printed,
                    const std::vector<std::vector<double>>& computed) {
  ASSERT_EQ(printed.size(), computed.size());
  for (size_t k = 0; k < printed.size(); ++k) {
    ASSERT_EQ(printed[k].size(), computed[k].size()) << "vector " << k;
    for (size_t j = 0; j < printed[k].size(); ++j) {
      EXPECT_EQ(std::memcmp(&printed[k][j], &computed[k][j], sizeof(double)), 0)
          << "vector " << k << " output " << j << ": printed " << cli::FormatDouble17(printed[k][j])
          << ", computed " << cli::FormatDouble17(computed[k][j]);
    }
  }
}

TEST_F(CliServerTest, LearnThenThinkPrintsTheOutputsTheServerComputed) {
  const CliResult learned = Cli(QStringList{"learn", WriteFile("p.txt", PatternText(SmallPatterns()))} + kSmallNetwork);
  ASSERT_TRUE(learned.finished && learned.exitCode == 0) << learned;
  EXPECT_EQ(learned.out, "OK\n");
  EXPECT_EQ(learned.err, "");  // not a terminal: no spinner

  // The CLI reads its vectors from standard input by default.
  const std::vector<Vector> vectors = ProbeVectors();
  const CliResult thought = Cli({"think"}, VectorText(vectors));
  ASSERT_TRUE(thought.finished && thought.exitCode == 0) << thought;
  EXPECT_EQ(thought.err, "");
  const std::vector<std::vector<double>> printed = PrintedOutputs(thought.out);

  // Another program asks the server for the same network's outputs on the same vectors.
  Peer& observer = StartPeer(kOtherOwner);
  const platform::Message answer =
      Ask(observer, ThinkRequest(protocol::COGITRON_CLI_SIG, vectors, std::string(kOtherOwner)));
  ExpectSameBits(printed, ServerOutputs(answer, vectors.size()));
  // Each value is written with 17 significant digits.
  for (const std::string& line : Lines(thought.out)) {
    EXPECT_EQ(line, cli::FormatDouble17(cli::ParseFiniteDouble(line).value_or(-1.0)));
  }
  // The network learned its patterns: small inputs near kSmallLow, large ones near kSmallHigh.
  ASSERT_EQ(printed.size(), 3u);
  EXPECT_NEAR(printed[0][0], kSmallLow, 0.1);
  EXPECT_NEAR(printed[1][0], kSmallHigh, 0.1);

  // With a threshold: a last column that accepts when the first output is above it.
  const CliResult judged = Cli({"think", "--threshold", "0.5", WriteFile("v.txt", VectorText(vectors))});
  ASSERT_TRUE(judged.finished && judged.exitCode == 0) << judged;
  const std::vector<std::string> lines = Lines(judged.out);
  ASSERT_EQ(lines.size(), 3u) << judged;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::vector<std::string> fields = Fields(lines[k]);
    ASSERT_EQ(fields.size(), 2u) << lines[k];
    EXPECT_EQ(fields[0], cli::FormatDouble17(printed[k][0]));
    EXPECT_EQ(fields[1], printed[k][0] > 0.5 ? "accept" : "refuse");
  }
  EXPECT_EQ(Fields(lines[0])[1], "refuse");
  EXPECT_EQ(Fields(lines[1])[1], "accept");
}

TEST_F(CliServerTest, ThinksWithAnotherOwnersNetworkAndGetsTheAnswerItself) {
  // The other owner trains two networks: generation 0 answers the swapped targets.
  Peer& owner = StartPeer(kOtherOwner);
  server_test::LearnParameters parameters;
  parameters.tolerance = 0.1;
  for (bool swapped : {false, true}) {
    const platform::Message learned = Ask(owner, LearnRequest(kOtherOwner, {2, 3, 1}, SmallPatterns(swapped), parameters));
    ASSERT_EQ(learned.what, protocol::MSG_LEARN_OK) << ErrorText(learned);
  }
  const std::vector<Vector> vectors = ProbeVectors();
  const QString vectorFile = WriteFile("v.txt", VectorText(vectors));

  for (int32_t generation : {0, -1}) {
    SCOPED_TRACE("generation " + std::to_string(generation));
    const CliResult thought =
        Cli({"think", "--owner", kOtherOwner, "--generation", QString::number(generation), vectorFile});
    ASSERT_TRUE(thought.finished && thought.exitCode == 0) << thought;
    // The owner never hears of the CLI's request: the answer went to the CLI.
    EXPECT_EQ(owner.PendingMessages(), 0u);
    const platform::Message answer = Ask(owner, ThinkRequest(kOtherOwner, vectors, std::nullopt, generation));
    const std::vector<std::vector<double>> printed = PrintedOutputs(thought.out);
    ExpectSameBits(printed, ServerOutputs(answer, vectors.size()));
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_NEAR(printed[0][0], generation == 0 ? kSmallHigh : kSmallLow, 0.1);
  }
  // The CLI has no network of its own; the other owner's are not it.
  const CliResult own = Cli({"think", vectorFile});
  EXPECT_EQ(own.exitCode, 1) << own;
  EXPECT_EQ(own.err, std::string("cogitron-cli: ") + protocol::ERR_ENTRY_NOT_FOUND + "\n");
}

TEST_F(CliServerTest, ListAfterSixLearningRunsShowsTheFiveNewestWithGenerationsZeroToMinusFour) {
  // Six runs, through every way of giving the patterns; the store's new file after each run.
  const std::vector<Pattern> patterns = SmallPatterns();
  const struct {
    const char* form;
    bool fromStandardInput;
    std::string content;
  } runs[] = {
      {"text file", false, PatternText(patterns)}, {"TSV file", false, PatternTsv(patterns)},
      {"text on stdin", true, PatternText(patterns)}, {"TSV on stdin", true, PatternTsv(patterns)},
      {"text file", false, PatternText(SmallPatterns(true))}, {"TSV file", false, PatternTsv(patterns)},
  };
  std::vector<std::string> learnedFiles;
  for (const auto& run : runs) {
    SCOPED_TRACE(run.form);
    const std::vector<std::string> before = StoreFiles();
    const QString source = run.fromStandardInput ? QString("-") : WriteFile("p.txt", run.content);
    const CliResult learned = Cli(QStringList{"learn", source} + kSmallNetwork,
                                  run.fromStandardInput ? run.content : std::string());
    ASSERT_TRUE(learned.finished && learned.exitCode == 0) << learned;
    for (const std::string& name : StoreFiles()) {
      if (std::find(before.begin(), before.end(), name) == before.end()) learnedFiles.push_back(name);
    }
    ASSERT_EQ(learnedFiles.size(), size_t(&run - runs + 1)) << "one new network file per run";
  }
  // The first network was removed; the five others are listed newest first.
  EXPECT_EQ(StoreFiles().size(), 5u);
  const std::vector<std::string> newestFirst(learnedFiles.rbegin(), learnedFiles.rend() - 1);

  const CliResult listed = Cli({"list"});
  ASSERT_TRUE(listed.finished && listed.exitCode == 0) << listed;
  const std::vector<std::string> lines = Lines(listed.out);
  ASSERT_EQ(lines.size(), 5u) << listed;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::vector<std::string> fields = Fields(lines[k]);
    ASSERT_EQ(fields.size(), 5u) << lines[k];
    EXPECT_EQ(fields[0], protocol::COGITRON_CLI_SIG);
    EXPECT_EQ(fields[1], std::to_string(-int(k)));
    EXPECT_EQ(fields[2], newestFirst[k]);
    EXPECT_EQ(fields[3].size(), std::string("2024-05-01T12:34:56Z").size()) << fields[3];
    EXPECT_EQ(fields[4], "2,3,1");
  }

  const CliResult json = Cli({"list", "--json", "--owner", protocol::COGITRON_CLI_SIG});
  ASSERT_TRUE(json.finished && json.exitCode == 0) << json;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json.out), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out;
  const QJsonArray networks = document.array();
  ASSERT_EQ(networks.size(), 5);
  for (qsizetype k = 0; k < networks.size(); ++k) {
    const QJsonObject network = networks[k].toObject();
    EXPECT_EQ(network["owner"].toString().toStdString(), protocol::COGITRON_CLI_SIG);
    EXPECT_EQ(network["generation"].toInt(), -int(k));
    EXPECT_EQ(network["file"].toString().toStdString(), newestFirst[size_t(k)]);
    EXPECT_EQ(network["path"].toString().toStdString(), server_.StoreDirectory() + "/" + newestFirst[size_t(k)]);
    EXPECT_EQ(network["modified"].toString().toStdString(), Fields(lines[size_t(k)])[3]);
    EXPECT_EQ(network["layers"].toArray(), (QJsonArray{2, 3, 1}));
  }

  // Another owner has none.
  const CliResult other = Cli({"list", "--owner", kOtherOwner});
  ASSERT_TRUE(other.finished && other.exitCode == 0) << other;
  EXPECT_EQ(other.out, "");
}

}  // namespace
}  // namespace cli_test
