#pragma once
// Runs the real cogitron-cli as a child process and collects what it printed and its exit code.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <ostream>
#include <string>

namespace cli_test {

// How long a run may take before the test gives up on it (generous for sanitizer builds).
inline constexpr int kRunWaitMs = 180000;

struct CliResult {
  bool finished = false;  // ended by itself, without a crash, within kRunWaitMs
  int exitCode = -1;
  std::string out;
  std::string err;
};

// For failure messages: the exit code and both outputs.
std::ostream& operator<<(std::ostream& os, const CliResult& result);

struct CliRun {
  QStringList args;
  std::string input;  // written to its standard input, which is then closed
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // When set, standard error goes to this file (e.g. a terminal) instead of CliResult::err.
  QString standardErrorFile;
};

// Runs cogitron-cli and waits for its end; kills it when it does not end in time.
CliResult RunCli(const CliRun& run);
CliResult RunCli(const QStringList& args, const std::string& input = {},
                 const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// The test's environment with XDG_DATA_HOME set to `dataHome`: the store is `dataHome`/cogitron.
QProcessEnvironment WithDataHome(const std::string& dataHome);

}  // namespace cli_test
