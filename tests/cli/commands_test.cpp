// The real cogitron-cli for what needs no server: --help, --version, usage errors, and `list`
// reading a store of its own.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "cli_process.h"
#include "platform/core/storage.h"
#include "engine/cogitron_network.h"
#include "store/schema.h"

namespace cli_test {
namespace {

// Four spellings must give the same help, the last one after a command name.
TEST(CliCommands, HelpAndVersionGoToStandardOutputWithExitCodeZero) {
  for (const QStringList& args : {QStringList{"--help"}, QStringList{"-h"}, QStringList{"help"},
                                  QStringList{"think", "--help"}}) {
    const CliResult help = RunCli(args);
    EXPECT_EQ(help.exitCode, 0) << help;
    // rfind from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(help.out.rfind("Usage: cogitron-cli COMMAND [OPTIONS]\n", 0), 0u) << help;
    EXPECT_NE(help.out.find("--timeout D"), std::string::npos);
    EXPECT_NE(help.out.find("(default 10m)"), std::string::npos);
    EXPECT_EQ(help.err, "");
  }
  for (const QStringList& args : {QStringList{"--version"}, QStringList{"-V"}}) {
    const CliResult version = RunCli(args);
    EXPECT_EQ(version.exitCode, 0) << version;
    // The macro is joined to its neighbours as a string literal, so it has to be defined with
    // quotes.
    EXPECT_EQ(version.out, "cogitron-cli " COGITRON_VERSION "\n");
  }
}

TEST(CliCommands, UsageErrorsGiveExitCodeTwoAndPointToHelp) {
  const struct {
    QStringList args;
    const char* error;
  } cases[] = {
      {{}, "no command given (learn, think or list)"},
      {{"train"}, "unknown command 'train' (learn, think or list)"},
      {{"learn"}, "learn: give the PATTERNS file (or - for standard input)"},
      {{"think", "--generation", "-5"}, "--generation: '-5' is not a generation (0 is the newest, -4 the oldest)"},
      {{"learn", "p", "--timeout", "0"}, "--timeout: the timeout must be longer than zero"},
      {{"list", "--timeout", "1s"}, "unknown option '--timeout' for list"},
  };
  for (const auto& c : cases) {
    const CliResult result = RunCli(c.args);
    EXPECT_EQ(result.exitCode, 2) << result;
    EXPECT_EQ(result.out, "");
    // All of standard error is compared, so an extra line would fail the case too.
    EXPECT_EQ(result.err, std::string("cogitron-cli: ") + c.error + "\nTry 'cogitron-cli --help'.\n");
  }
}

// Takes one store through four states: absent, one whole network, the same file cut in half, and a
// folder without permissions. Each later step uses the file and attributes left by the one before,
// so the order matters.
TEST(CliCommands, ListReadsTheStoreOfXdgDataHome) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const CliResult absent = RunCli({"list", "--json"}, "", WithDataHome(home.path().toStdString()));
  EXPECT_EQ(absent.exitCode, 0) << absent;
  // A missing store folder counts as an empty store: an empty JSON array and exit code 0.
  EXPECT_EQ(absent.out, "[\n]\n");

  ASSERT_TRUE(QDir(home.path()).mkdir("cogitron"));
  const std::string path = home.filePath("cogitron/1700000000").toStdString();
  const int32_t sizes[] = {2, 3, 1};
  // Kept in memory because its length decides later where the file is cut.
  std::string network;
  {
    std::ostringstream text;
    Cogitron_Network(0.45, 0.9, 3, sizes).Enregistrement(text);
    network = text.str();
  }
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the attributes and times are set.
  std::ofstream(path) << network;
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  // The only network in the store has generation -2, which shows that the listing prints the
  // attribute and does not count files.
  const int32_t generation = -2;
  const int64_t identifier = 0;
  const std::string owner = "application/x-vnd.Cogitron-CliTest-Owner";
  platform::fs_write_attr(fd, store::ATTR_GENERATION, store::ATTR_GENERATION_TYPE, 0, &generation, 4);
  // The extra byte stores the terminating NUL with the string.
  platform::fs_write_attr(fd, store::ATTR_SIGN_APP, store::ATTR_SIGN_APP_TYPE, 0, owner.c_str(), owner.size() + 1);
  platform::fs_write_attr(fd, store::ATTR_ID, store::ATTR_ID_TYPE, 0, &identifier, 8);
  ::close(fd);
  // Set after the writes, which would otherwise leave the current time. 1700000000 seconds is
  // 2023-11-14T22:13:20Z, so the expected line does not depend on the clock.
  const struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

  const CliResult listed = RunCli({"list"}, "", WithDataHome(home.path().toStdString()));
  EXPECT_EQ(listed.exitCode, 0) << listed;
  EXPECT_EQ(listed.out, owner + "\t-2\t1700000000\t2023-11-14T22:13:20Z\t2,3,1\n");

  // Cut short by a power loss: still listed, marked, named on standard error, exit code 6.
  ASSERT_EQ(::truncate(path.c_str(), off_t(network.size() / 2)), 0);
  // Truncating changed the modification time, so it is put back to keep the date column the same.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  const CliResult torn = RunCli({"list"}, "", WithDataHome(home.path().toStdString()));
  EXPECT_EQ(torn.exitCode, 6) << torn;
  // The layer sizes are still expected from the half that remains; only the last column is new.
  EXPECT_EQ(torn.out, owner + "\t-2\t1700000000\t2023-11-14T22:13:20Z\t2,3,1\tunreadable\n");
  EXPECT_NE(torn.err.find("cogitron-cli: 1 network file cannot be read"), std::string::npos) << torn;
  EXPECT_NE(torn.err.find(path), std::string::npos) << torn;

  // A store that cannot be read is an error of its own.
  ASSERT_EQ(::chmod(home.filePath("cogitron").toLocal8Bit().constData(), 0), 0);
  // Root passes the access check whatever the mode, so there would be no refusal to see. The mode
  // is restored afterwards so that QTemporaryDir can remove the folder.
  if (::access(home.filePath("cogitron").toLocal8Bit().constData(), R_OK) != 0) {  // not as root
    const CliResult refused = RunCli({"list"}, "", WithDataHome(home.path().toStdString()));
    EXPECT_EQ(refused.exitCode, 1) << refused;
    EXPECT_EQ(refused.err.rfind("cogitron-cli: cannot read the store " + home.filePath("cogitron").toStdString(), 0), 0u)
        << refused;
  }
  ::chmod(home.filePath("cogitron").toLocal8Bit().constData(), 0700);
}

}  // namespace
}  // namespace cli_test
