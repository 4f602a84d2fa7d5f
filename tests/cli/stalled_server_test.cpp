// cogitron-cli and a real server that stops answering: it gives up at its timeout when the
// server was stopped (SIGSTOP) while it waited, waits for a stopped server's acknowledgement
// as long as its timeout allows (not only the platform's usual wait), and it says so at once
// when the server it waits on leaves the bus during a long learn, killed or asked to quit.
#include <signal.h>

#include <QDeadlineTimer>
#include <QProcess>

#include "cli_fixture.h"
#include "platform/bus/messenger.h"
#include "platform/core/bigtime.h"
#include "protocol/protocol.h"

namespace cli_test {
namespace {

using CliStalledServerTest = CliServerTest;

// Patterns that are never all met: the job trains until its pass limit, far longer than the test.
std::string EndlessPatterns() {
  std::vector<Pattern> patterns;
  for (int k = 0; k < 500; ++k) {
    patterns.push_back({{0.5, 0.5}, {0.0}});
    patterns.push_back({{0.5, 0.5}, {1.0}});
  }
  return PatternText(patterns);
}

TEST_F(CliStalledServerTest, GivesUpAtItsTimeoutWhileTheServerIsStopped) {
  const pid_t pid = pid_t(server_.Process().processId());
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  const CliResult stalled = Cli({"think", "--timeout", "1s"}, "0.5 0.5\n");
  ASSERT_EQ(::kill(pid, SIGCONT), 0);
  ASSERT_TRUE(stalled.finished) << stalled;
  EXPECT_EQ(stalled.exitCode, 4) << stalled;
  EXPECT_EQ(stalled.err, "cogitron-cli: no answer from the server within 1s\n");

  // Resumed, the server serves the next request as usual.
  const CliResult answered = Cli({"think"}, "0.5 0.5\n");
  EXPECT_EQ(answered.exitCode, 1) << answered;
  EXPECT_EQ(answered.err, std::string("cogitron-cli: ") + protocol::ERR_ENTRY_NOT_FOUND + "\n");
}

TEST_F(CliStalledServerTest, WaitsForAStoppedServersAcknowledgementAsLongAsItsTimeoutAllows) {
  const pid_t pid = pid_t(server_.Process().processId());
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  QProcess cli;
  cli.setProgram(COGITRON_CLI_EXE);
  cli.setArguments({"think", "--timeout", "60s"});
  cli.setProcessEnvironment(WithDataHome(server_.DataHome()));
  cli.start();
  ASSERT_TRUE(cli.waitForStarted(kRunWaitMs));
  cli.write("0.5 0.5\n");
  cli.closeWriteChannel();
  // Past the wait a send is given by default, the request is still the stopped server's.
  const int usualWaitMs = int(platform::kDefaultReplyTimeout / 1000);
  const bool endedEarly = cli.waitForFinished(usualWaitMs + 1000);
  ASSERT_EQ(::kill(pid, SIGCONT), 0);
  ASSERT_FALSE(endedEarly) << "gave up before its timeout: "
                           << cli.readAllStandardError().toStdString();

  // Resumed, the server acknowledges and answers it (no network is stored).
  ASSERT_TRUE(cli.waitForFinished(kRunWaitMs)) << "cogitron-cli still waits";
  EXPECT_EQ(cli.exitCode(), 1);
  EXPECT_EQ(cli.readAllStandardError().toStdString(),
            std::string("cogitron-cli: ") + protocol::ERR_ENTRY_NOT_FOUND + "\n");
}

TEST_F(CliStalledServerTest, SaysAtOnceWhenTheServerLeavesTheBusMidLearn) {
  const QString patterns = WriteFile("endless.txt", EndlessPatterns());
  const struct {
    const char* label;
    bool kill;
  } cases[] = {{"the server is killed", true}, {"the server is asked to quit", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (server_.Process().state() == QProcess::NotRunning) {
      ASSERT_TRUE(server_.Start());
    }
    const size_t jobsBefore = server_.StandardOutput().size();

    QProcess cli;
    cli.setProgram(COGITRON_CLI_EXE);
    cli.setArguments({"learn", patterns, "--layers", "2,8,1", "--tolerance", "0.000001",
                      "--timeout", "10m"});
    cli.setProcessEnvironment(WithDataHome(server_.DataHome()));
    cli.start();
    ASSERT_TRUE(cli.waitForStarted(kRunWaitMs));
    cli.closeWriteChannel();

    // The learning job writes an empty line as it starts: the CLI waits for its late answer.
    QDeadlineTimer deadline(kRunWaitMs);
    while (server_.StandardOutput().size() == jobsBefore && !deadline.hasExpired()) {
      server_.Process().waitForReadyRead(100);
    }
    ASSERT_GT(server_.StandardOutput().size(), jobsBefore) << "the learning job did not start";

    if (c.kill) {
      server_.Process().kill();
      ASSERT_TRUE(server_.Process().waitForFinished(kRunWaitMs));
    } else {
      ASSERT_EQ(platform::Messenger(protocol::COGITRON_SIG).SendMessage(platform::B_QUIT_REQUESTED),
                platform::B_OK);
      ASSERT_TRUE(server_.Process().waitForFinished(kRunWaitMs));
    }
    ASSERT_TRUE(cli.waitForFinished(kRunWaitMs)) << "cogitron-cli still waits";
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 3);
    EXPECT_EQ(cli.readAllStandardError().toStdString(),
              "cogitron-cli: the server left the session bus before it answered\n");
    EXPECT_EQ(cli.readAllStandardOutput().toStdString(), "");
    ASSERT_TRUE(server_test::WaitUntilServerGone());
  }
  ASSERT_TRUE(server_.Start());  // for the fixture's end
}

}  // namespace
}  // namespace cli_test
