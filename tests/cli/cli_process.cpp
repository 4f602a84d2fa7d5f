/*
 * Starts the program at COGITRON_CLI_EXE, feeds it its input, waits within a limit and collects
 * exit code and output. The overload with separate arguments fills a CliRun and leaves the work to
 * the other one.
 */
#include "cli_process.h"

#include <QProcess>

namespace cli_test {

std::ostream& operator<<(std::ostream& os, const CliResult& result) {
  os << (result.finished ? "exit " + std::to_string(result.exitCode) : std::string("did not end"))
     << "\n--- stdout\n" << result.out << "--- stderr\n" << result.err << "---";
  return os;
}

CliResult RunCli(const CliRun& run) {
  QProcess process;
  process.setProgram(COGITRON_CLI_EXE);
  process.setArguments(run.args);
  process.setProcessEnvironment(run.environment);
  if (!run.standardErrorFile.isEmpty()) process.setStandardErrorFile(run.standardErrorFile);
  process.start();
  CliResult result;
  // A program that cannot start leaves the defaults: not finished, exit code -1.
  if (!process.waitForStarted(kRunWaitMs)) return result;
  process.write(run.input.data(), qint64(run.input.size()));
  // This is the end of file for the child; without it a command that reads standard input would
  // wait until the limit.
  process.closeWriteChannel();
  if (!process.waitForFinished(kRunWaitMs)) {
    // After a kill, finished stays false, but the output so far is still collected.
    process.kill();
    process.waitForFinished(kRunWaitMs);
  } else {
    result.finished = process.exitStatus() == QProcess::NormalExit;
  }
  result.exitCode = process.exitCode();
  result.out = process.readAllStandardOutput().toStdString();
  result.err = process.readAllStandardError().toStdString();
  return result;
}

CliResult RunCli(const QStringList& args, const std::string& input,
                 const QProcessEnvironment& environment) {
  CliRun run;
  run.args = args;
  run.input = input;
  run.environment = environment;
  return RunCli(run);
}

QProcessEnvironment WithDataHome(const std::string& dataHome) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_DATA_HOME", QString::fromStdString(dataHome));
  return environment;
}

}  // namespace cli_test
