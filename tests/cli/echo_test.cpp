// What cogitron-cli echoes of its input, and what it prints of the store, never carries
// terminal control characters; `list` says which store it reads.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>

#include "cli_process.h"
#include "platform/core/storage.h"
#include "engine/cogitron_network.h"
#include "store/schema.h"

namespace cli_test {
namespace {

// Newlines are allowed because messages end with them. Tabs do count, so this suits error output
// but not the tab-separated listing.
bool HasControlCharacter(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for values below 0x20;
    // the cast keeps UTF-8 text from being counted.
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && u != '\n') || u == 0x7F;
  });
}

TEST(CliEcho, BadInputIsEchoedWithoutControlCharacters) {
  QTemporaryDir files;
  ASSERT_TRUE(files.isValid());
  const std::string patterns = files.filePath("patterns").toStdString();
  // The escape byte sits inside the second field, so the field is no number and the error message
  // has to quote it.
  std::ofstream(patterns) << "1\t0.5\x1b[2J\t1\n";
  const struct {
    const char* what;
    QStringList args;
    std::string input;
  } kCases[] = {
      {"a vector value", {"think"}, "0.5 \x1b]0;owned\x07\n"},
      {"a pattern value", {"learn", QString::fromStdString(patterns), "--layers", "1,1"}, ""},
      {"a command", {QString::fromLatin1("\x1b[31mred")}, ""},
      {"an option value", {"think", "--threshold", QString::fromLatin1("1\r\x1b[K")}, ""},
  };
  for (const auto& c : kCases) {
    const CliResult result = RunCli(c.args, c.input);
    // Exit code 2 marks an input error; no server is started for these cases.
    EXPECT_EQ(result.exitCode, 2) << c.what << "\n" << result;
    EXPECT_FALSE(HasControlCharacter(result.err)) << c.what << "\n" << result;
    // Each case contains an escape byte, so its visible form must appear: the byte is rewritten,
    // not dropped.
    EXPECT_NE(result.err.find("\\x1B"), std::string::npos) << c.what << "\n" << result;
  }
}

TEST(CliEcho, ListSaysWhichStoreItReadsAndPrintsOwnersWithoutControlCharacters) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  ASSERT_TRUE(QDir(home.path()).mkdir("cogitron"));
  const std::string store = home.filePath("cogitron").toStdString();
  const std::string path = store + "/1700000000";
  {
    // A whole network: the listing reads it through the engine.
    const int32_t sizes[] = {2, 3, 1};
    // The stream closes with this block, before the file is opened again for its attributes.
    std::ofstream file(path);
    Cogitron_Network(0.45, 0.9, 3, sizes).Enregistrement(file);
  }
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  const int32_t generation = 0;
  const int64_t identifier = 0;
  // An escape byte and a bell inside the owner, as a terminal title sequence would have them.
  const std::string owner = "application/x\x1b]0;owned\x07";
  platform::fs_write_attr(fd, store::ATTR_GENERATION, store::ATTR_GENERATION_TYPE, 0, &generation, 4);
  platform::fs_write_attr(fd, store::ATTR_SIGN_APP, store::ATTR_SIGN_APP_TYPE, 0, owner.c_str(), owner.size() + 1);
  platform::fs_write_attr(fd, store::ATTR_ID, store::ATTR_ID_TYPE, 0, &identifier, 8);
  ::close(fd);

  const CliResult listed = RunCli({"list"}, "", WithDataHome(home.path().toStdString()));
  EXPECT_EQ(listed.exitCode, 0) << listed;
  // Both bytes come out as four visible characters, while the tabs between columns stay real. The
  // comparison stops before the date, because the file keeps the time at which the test wrote it.
  EXPECT_EQ(listed.out.rfind("application/x\\x1B]0;owned\\x07\t0\t1700000000\t", 0), 0u) << listed;
  // The notice goes to standard error, so standard output holds nothing but rows.
  EXPECT_EQ(listed.err, "cogitron-cli: reading the store " + store + "\n");
}

}  // namespace
}  // namespace cli_test
