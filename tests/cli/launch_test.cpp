// cogitron-cli and the server's process: it starts the server by name when it does not run,
// reports a server that cannot be started or does not take the request, gives up after
// --timeout, refuses to run twice at once, and draws its spinner only on a terminal.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>

#include "cli_fixture.h"
#include "cli_process.h"
#include "platform/core/bus_name.h"
#include "platform/bus/messenger.h"
#include "platform/bus/roster.h"
#include "protocol/protocol.h"
#include "server_harness.h"

namespace cli_test {
namespace {

// Each wait on a child process in the helpers below is bounded by this limit.
constexpr int kWaitMs = server_test::kWaitMs;

// Waits for a line starting with `prefix` on the standard output of `process`.
bool WaitForLine(QProcess& process, const QByteArray& prefix) {
  // One deadline covers the whole search, so a process that keeps printing other lines cannot
  // stretch the wait. Lines that do not match are consumed and are gone for a later call.
  QDeadlineTimer deadline(kWaitMs);
  while (!deadline.hasExpired()) {
    while (process.canReadLine()) {
      if (process.readLine().startsWith(prefix)) return true;
    }
    // Tested only after the buffered lines were read, so that a line printed just before the
    // process ended still counts.
    if (process.state() == QProcess::NotRunning) return false;
    // The lower bound keeps the argument positive, since QProcess takes -1 as a wait without
    // limit. The result can be ignored because the loop looks at the lines, the state and the
    // deadline again.
    process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
  }
  return false;
}

// cli_fake_server owning the server's signature while it lives.
class FakeServer {
 public:
  explicit FakeServer(const QString& mode) {
    process_.setProgram(CLI_FAKE_SERVER_EXE);
    process_.setArguments({mode});
    // Errors such as the usage text go to the test's own output, while standard output stays
    // readable for WaitForLine.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  }
  ~FakeServer() {
    // A process that was never started, or that ended after printing "taken", gets no quit
    // request: the message goes to whoever owns the signature, which would then be another
    // program.
    if (process_.state() == QProcess::NotRunning) return;
    platform::Messenger(protocol::COGITRON_SIG).SendMessage(platform::B_QUIT_REQUESTED);
    if (!process_.waitForFinished(kWaitMs)) {
      process_.kill();
      process_.waitForFinished(kWaitMs);
    }
    // The next server, in the same test or a later one, can only take the name once it is free.
    server_test::WaitUntilServerGone();
  }
  // The name must be free first, or the program prints "taken" and quits, which makes WaitForLine
  // give false. Waiting for "ready" and not just for the process matters too: a request sent
  // before the name is owned would not find this server.
  bool Start() {
    if (!server_test::WaitUntilServerGone()) return false;
    process_.start();
    return process_.waitForStarted(kWaitMs) && WaitForLine(process_, "ready");
  }

 private:
  QProcess process_;
};

// A session bus of the test's own, on which the server's name is started by `exec`.
class PrivateBus {
 public:
  explicit PrivateBus(const std::string& exec) {
    const std::string name = platform::BusNameForSignature(protocol::COGITRON_SIG).value_or("");
    QDir(folder_.path()).mkdir("services");
    // This entry lets the daemon run `exec` when a client asks for the server's name. With
    // "/bin/false" the program ends without ever owning the name, so the start fails.
    Write("services/" + name + ".service",
          "[D-BUS Service]\nName=" + name + "\nExec=" + exec + "\n");
    // The test's folder is the only service directory, so an installed server cannot be started on
    // this bus. The daemon picks its own socket below /tmp, which is why its address has to be
    // read from its output.
    Write("bus.conf",
          "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
          "<busconfig>\n  <type>session</type>\n  <listen>unix:tmpdir=/tmp</listen>\n"
          "  <auth>EXTERNAL</auth>\n  <servicedir>" + folder_.filePath("services").toStdString() +
          "</servicedir>\n  <policy context=\"default\">\n"
          "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n    <allow eavesdrop=\"true\"/>\n"
          "    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n");
    daemon_.setProgram("dbus-daemon");
    // With --nofork the daemon stays the process that QProcess started, so that the destructor's
    // terminate and kill reach it.
    daemon_.setArguments({"--config-file=" + folder_.filePath("bus.conf"), "--nofork", "--print-address"});
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  }
  ~PrivateBus() {
    daemon_.terminate();
    if (!daemon_.waitForFinished(kWaitMs)) {
      daemon_.kill();
      daemon_.waitForFinished(kWaitMs);
    }
  }
  // Starts the daemon; gives its address (empty when it did not start).
  QString Start() {
    daemon_.start();
    if (!daemon_.waitForStarted(kWaitMs)) return {};
    QDeadlineTimer deadline(kWaitMs);
    // Waits for a complete line, so that half an address is never returned.
    while (!daemon_.canReadLine()) {
      if (deadline.hasExpired() || daemon_.state() == QProcess::NotRunning) return {};
      daemon_.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    return QString::fromUtf8(daemon_.readLine()).trimmed();
  }

 private:
  void Write(const std::string& name, const std::string& content) {
    QFile file(folder_.filePath(QString::fromStdString(name)));
    // ASSERT_TRUE needs a function that returns void. A failure marks the test as failed but
    // leaves only Write, not the constructor that called it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content.data(), qint64(content.size()));
  }

  QTemporaryDir folder_;
  QProcess daemon_;
};

// A pseudo-terminal to give cogitron-cli as its standard error.
class Terminal {
 public:
  Terminal() {
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test program.
    // The other end can be opened only after grantpt and unlockpt; when a step fails, slave_ stays
    // -1 and Valid gives false.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    name_ = QString::fromLocal8Bit(::ptsname(master_));
    // Held open here too, so that what was written stays readable after the program ended.
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~Terminal() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  bool Valid() const { return slave_ >= 0; }
  const QString& Name() const { return name_; }
  // Everything written to the terminal so far.
  std::string Drawn() {
    // The master end is non-blocking, so the loop ends with a failed read once nothing is left
    // instead of hanging. Reading takes the text out of the terminal: a second call gives only
    // what came since.
    std::string text;
    char chunk[4096];
    ssize_t got;
    while ((got = ::read(master_, chunk, sizeof chunk)) > 0) text.append(chunk, size_t(got));
    return text;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  QString name_;
};

// Starts no server itself; each test decides who owns the server's name, if anyone. The exit codes
// the tests expect are 1 for an error the server answered with, 3 when the bus or the server
// cannot be reached, started or made to take the request, 4 for a timeout and 5 when another CLI
// runs.
class CliLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // The file object closes at the end of SetUp, which flushes the patterns before a test runs
    // the CLI on them.
    QFile patterns(folder_.filePath("p.txt"));
    ASSERT_TRUE(patterns.open(QIODevice::WriteOnly));
    patterns.write(cli_test::PatternText(server_test::SmallPatterns()).c_str());
    // Every test starts without a server and leaves none behind.
    ASSERT_TRUE(server_test::WaitUntilServerGone());
  }
  void TearDown() override {
    // A server started by name outlives the CLI that caused it, so it is asked to quit here. Fake
    // servers are locals of their tests and are already gone by now.
    if (!platform::roster::GetAppList(protocol::COGITRON_SIG).empty()) {
      platform::Messenger(protocol::COGITRON_SIG).SendMessage(platform::B_QUIT_REQUESTED);
    }
    EXPECT_TRUE(server_test::WaitUntilServerGone());
  }

  // `more` goes last, so a timeout passed here is the list's last element, which the timeout test
  // relies on.
  QStringList Learn(const QStringList& more = {}) const {
    return QStringList{"learn", folder_.filePath("p.txt"), "--layers", "2,3,1", "--tolerance", "0.1"} + more;
  }

  QTemporaryDir folder_;
};

TEST_F(CliLaunch, StartsTheServerByNameWhenItDoesNotRun) {
  ASSERT_TRUE(platform::roster::GetAppList(protocol::COGITRON_SIG).empty());
  // An owner nobody has used: the server that was started answers that it has no network.
  const CliResult result =
      RunCli({"think", "--owner", "application/x-vnd.Cogitron-CliTest-Nobody"}, "0.5 0.5\n");
  ASSERT_TRUE(result.finished) << result;
  EXPECT_EQ(result.exitCode, 1) << result;
  EXPECT_EQ(result.err, std::string("cogitron-cli: ") + protocol::ERR_ENTRY_NOT_FOUND + "\n");
  EXPECT_FALSE(platform::roster::GetAppList(protocol::COGITRON_SIG).empty()) << "the server runs on";
}

TEST_F(CliLaunch, ReportsAServerThatCannotBeStarted) {
  PrivateBus bus("/bin/false");
  const QString address = bus.Start();
  ASSERT_FALSE(address.isEmpty());
  // Only the CLI gets the other bus. The test program stays on its own, where the fixture looks
  // for servers.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DBUS_SESSION_BUS_ADDRESS", address);
  const CliResult result = RunCli(Learn(), "", environment);
  ASSERT_TRUE(result.finished) << result;
  EXPECT_EQ(result.exitCode, 3) << result;
  // Finding the text at position 0 makes this a test of the beginning; the reason in the
  // parentheses is left open.
  EXPECT_EQ(result.err.rfind("cogitron-cli: cannot start the server (", 0), 0u) << result;
}

TEST_F(CliLaunch, ReportsABusThatCannotBeReached) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Nothing creates a socket at this path in the fresh folder, so the connection itself fails
  // before any server matters.
  environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder_.filePath("no-bus"));
  const CliResult result = RunCli(Learn(), "", environment);
  ASSERT_TRUE(result.finished) << result;
  EXPECT_EQ(result.exitCode, 3) << result;
  EXPECT_NE(result.err.find("cogitron-cli: cannot reach the session bus"), std::string::npos) << result;
}

TEST_F(CliLaunch, ReportsAServerThatDoesNotTakeTheRequest) {
  {
    SCOPED_TRACE("a program that drops the request without a reply");
    server_test::Peer dropping(protocol::COGITRON_SIG);
    ASSERT_TRUE(dropping.Start());
    const CliResult result = RunCli(Learn());
    EXPECT_EQ(result.exitCode, 3) << result;
    EXPECT_EQ(result.err.rfind("cogitron-cli: the server did not take the request (", 0), 0u) << result;
    // Shows that the failure came after delivery, not from a server that could not be found.
    ASSERT_TRUE(dropping.NextMessage().has_value()) << "the request reached it";
  }
  ASSERT_TRUE(server_test::WaitUntilServerGone());
  {
    SCOPED_TRACE("a program that replies without the acknowledgement");
    FakeServer server("no-ack");
    ASSERT_TRUE(server.Start());
    const CliResult result = RunCli(Learn());
    EXPECT_EQ(result.exitCode, 3) << result;
    EXPECT_EQ(result.err, "cogitron-cli: invalid reply from the server: no acknowledgement\n");
  }
}

TEST_F(CliLaunch, GivesUpWhenNoAnswerComesWithinTheTimeout) {
  // "silent" acknowledges and never answers later; "mute" takes the call and never even
  // acknowledges it.
  for (const char* mode : {"silent", "mute"}) {
    SCOPED_TRACE(mode);
    FakeServer server(mode);
    ASSERT_TRUE(server.Start());
    for (const QStringList& args : {Learn({"--timeout", "1s"}), QStringList{"think", "--timeout", "1.5s"}}) {
      SCOPED_TRACE(args.join(' ').toStdString());
      const CliResult result = RunCli(args, "0.5 0.5\n");
      ASSERT_TRUE(result.finished) << result;
      EXPECT_EQ(result.exitCode, 4) << result;
      EXPECT_EQ(result.out, "");
      // The message must repeat the timeout as it was typed: "1.5s" comes back as "1.5s", neither
      // rounded nor converted to another unit.
      EXPECT_EQ(result.err, "cogitron-cli: no answer from the server within " +
                                args.last().toStdString() + "\n");
    }
  }
}

TEST_F(CliLaunch, DrawsTheSpinnerOnlyOnATerminal) {
  FakeServer server("silent");
  ASSERT_TRUE(server.Start());
  const struct {
    QStringList args;
    const char* label;
  } cases[] = {{Learn({"--timeout", "1s"}), "learning"}, {{"think", "--timeout", "1s"}, "thinking"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Terminal terminal;
    ASSERT_TRUE(terminal.Valid());
    CliRun run;
    run.args = c.args;
    run.input = "0.5 0.5\n";
    // Only standard error is a terminal here. The tests that compare the captured standard error
    // as a whole cover the other half: a spinner drawn there would make them fail.
    run.standardErrorFile = terminal.Name();
    const CliResult result = RunCli(run);
    EXPECT_EQ(result.exitCode, 4) << result;
    const std::string drawn = terminal.Drawn();
    // A frame returns to the start of the line, erases it to its end, then draws the spinner's
    // "|", the label and the seconds so far. The first frame therefore reads "| learning 0s".
    EXPECT_NE(drawn.find(std::string("\r\033[K| ") + c.label + " 0s"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("\r\033[Kcogitron-cli: no answer from the server within 1s"), std::string::npos)
        << "the spinner's line is cleared before the message: " << drawn;
  }
}

TEST_F(CliLaunch, RefusesToRunWhileAnotherCliOwnsItsSignature) {
  // Holds the CLI's signature through both runs, so each of them finds it taken.
  server_test::Peer other(protocol::COGITRON_CLI_SIG);
  ASSERT_TRUE(other.Start());
  for (const QStringList& args : {Learn(), QStringList{"think"}}) {
    const CliResult result = RunCli(args, "0.5 0.5\n");
    EXPECT_EQ(result.exitCode, 5) << result;
    EXPECT_EQ(result.err,
              "cogitron-cli: another cogitron-cli is running; only one at a time can speak to the server\n");
  }
  // The refusal has to come before the server is started by name, or a server would be left
  // running here.
  EXPECT_TRUE(platform::roster::GetAppList(protocol::COGITRON_SIG).empty()) << "no server was started";
}

}  // namespace
}  // namespace cli_test
