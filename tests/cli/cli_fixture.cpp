/*
 * Runs each test against its own server process and turns patterns and vectors into the text that
 * the CLI reads. SetUp starts the server first, because Cli hands that server's data home to the
 * child process and StoreFiles reads its store directory. Peers started by a test are kept in
 * peers_ until TearDown, which ends them before stopping the server. Lines and Fields split
 * printed output back into rows and columns.
 */
#include "cli_fixture.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <filesystem>

#include "cli/numbers.h"

namespace cli_test {

void CliServerTest::SetUp() {
  ASSERT_TRUE(files_.isValid());
  ASSERT_TRUE(server_.Start()) << "cogitron did not claim its name";
}

void CliServerTest::TearDown() {
  peers_.clear();
  EXPECT_TRUE(server_.Stop()) << "cogitron did not quit cleanly";
}

CliResult CliServerTest::Cli(const QStringList& args, const std::string& input) {
  return RunCli(args, input, WithDataHome(server_.DataHome()));
}

QString CliServerTest::WriteFile(const std::string& name, const std::string& content) {
  const QString path = QDir(files_.path()).filePath(QString::fromStdString(name));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(content.data(), qint64(content.size()));
  return path;
}

Peer& CliServerTest::StartPeer(const std::string& signature) {
  // Held by pointer, so the returned reference stays valid when later peers make the vector grow.
  peers_.push_back(std::make_unique<Peer>(signature));
  EXPECT_TRUE(peers_.back()->Start()) << "peer " << signature << " did not start";
  return *peers_.back();
}

platform::Message CliServerTest::Ask(Peer& peer, const platform::Message& request) {
  // Two steps: Send yields only the server's acknowledgement, and the real answer arrives
  // afterwards as a message of its own.
  const std::optional<platform::Message> reply = peer.Send(request);
  EXPECT_TRUE(reply.has_value()) << "the server did not acknowledge";
  if (!reply) return platform::Message();
  const std::optional<platform::Message> answer = peer.NextMessage();
  EXPECT_TRUE(answer.has_value()) << "no answer";
  return answer ? *answer : platform::Message();
}

std::vector<std::string> CliServerTest::StoreFiles() const {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code, a directory that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(server_.StoreDirectory(), error)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string PatternText(const std::vector<Pattern>& patterns) {
  std::string text;
  for (size_t k = 0; k < patterns.size(); ++k) {
    // Identifiers count from 1, so inputs {0.5, 0.25} and output {1} in first place give four
    // tab-separated fields starting with "1".
    text += std::to_string(k + 1);
    for (double value : patterns[k].inputs) text += "\t" + cli::FormatDouble17(value);
    for (double value : patterns[k].outputs) text += "\t" + cli::FormatDouble17(value);
    text += "\n";
  }
  return text;
}

std::string PatternTsv(const std::vector<Pattern>& patterns) {
  // The rows of the text form under a header naming their columns.
  return "id\tin0\tin1\tout0\n" + PatternText(patterns);
}

std::string VectorText(const std::vector<Vector>& vectors) {
  std::string text;
  for (const Vector& vector : vectors) {
    for (size_t i = 0; i < vector.size(); ++i) {
      text += (i > 0 ? " " : "") + cli::FormatDouble17(vector[i]);
    }
    text += "\n";
  }
  return text;
}

std::vector<Vector> ProbeVectors() { return {{0.1, 0.1}, {0.9, 0.9}, {0.5, 0.3}}; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    // Text after the last newline still counts as a line, while a final newline adds no empty one:
    // "a\nb" and "a\nb\n" both give two.
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    // Empty fields are kept: "a\t\tb" gives three, and an empty line gives one empty field.
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace cli_test
