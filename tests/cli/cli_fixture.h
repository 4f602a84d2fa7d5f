#pragma once
// A fixture that starts cogitron with a store of its own, runs cogitron-cli against it (with the
// same XDG_DATA_HOME, so that `list` reads that store) and lets tests start client peers.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "cli_process.h"
#include "requests.h"
#include "server_harness.h"

namespace cli_test {

using server_test::Pattern;
using server_test::Peer;
using server_test::Vector;

inline constexpr const char* kOtherOwner = "application/x-vnd.Cogitron-CliTest-Other";

// The options of `learn` for the networks of these tests: 2-3-1, tolerance 0.1.
inline const QStringList kSmallNetwork = {"--layers", "2,3,1", "--tolerance", "0.1"};

class CliServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs cogitron-cli with `args` and `input` on its standard input, against this server.
  CliResult Cli(const QStringList& args, const std::string& input = "");
  // Writes `content` to a file of the test's own folder; gives its path.
  QString WriteFile(const std::string& name, const std::string& content);

  // Starts a peer owning `signature`; it lives until the test ends.
  Peer& StartPeer(const std::string& signature);
  // Sends `request` from `peer` and gives the message that answers it (code 0 when none came).
  platform::Message Ask(Peer& peer, const platform::Message& request);

  // The names of the files in the store directory, sorted.
  std::vector<std::string> StoreFiles() const;

  server_test::ServerProcess server_;
  QTemporaryDir files_;
  std::vector<std::unique_ptr<Peer>> peers_;
};

// Patterns that a 2-3-1 network learns within a tolerance of 0.1 from every seed.
using server_test::kSmallHigh;
using server_test::kSmallLow;
using server_test::SmallPatterns;
// The patterns in the pattern text form: identifier, inputs, outputs, separated by tabs.
std::string PatternText(const std::vector<Pattern>& patterns);
// The same as TSV with a header "id in0 in1 out0".
std::string PatternTsv(const std::vector<Pattern>& patterns);
// Input vectors, one per line, separated by spaces.
std::string VectorText(const std::vector<Vector>& vectors);
// Vectors to think about with a 2-input network.
std::vector<Vector> ProbeVectors();

// The lines of `text`, without their new lines.
std::vector<std::string> Lines(const std::string& text);
// The tab-separated fields of `line`.
std::vector<std::string> Fields(const std::string& line);

}  // namespace cli_test
