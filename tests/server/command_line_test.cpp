// cogitron's command line: --help and --version answer and end; an argument the server does
// not take ends it with a usage error. None of them starts a server: the store directory,
// made before the server takes its bus name, is never made.
#include <gtest/gtest.h>

#include <QStringList>
#include <filesystem>

#include "platform/bus/roster.h"
#include "protocol/protocol.h"
#include "server_harness.h"

namespace server_test {
namespace {

TEST(ServerCommandLine, AnswersOrRefusesWithoutStartingAServer) {
  const struct {
    QStringList arguments;
    int exit_code;
    const char* output;  // what standard output starts with
    const char* errors;  // what standard error holds
  } kCases[] = {
      {{"--help"}, 0, "Usage: cogitron [--help] [--version]\n", ""},
      {{"-h"}, 0, "Usage: cogitron [--help] [--version]\n", ""},
      {{"--version"}, 0, "cogitron ", ""},
      {{"--frobnicate"}, 64, "",
       "cogitron: unknown option '--frobnicate'\nTry 'cogitron --help' for more information.\n"},
      {{"--help", "--bogus"}, 64, "", "cogitron: unknown option '--bogus'\n"},
      {{"store"}, 64, "", "cogitron: unexpected argument 'store'\n"},
  };
  ASSERT_TRUE(WaitUntilServerGone());
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    ServerProcess server;
    server.Process().setArguments(c.arguments);
    std::string errors;
    EXPECT_EQ(server.RunToEndCapturingErrors(&errors), c.exit_code);
    const std::string output = server.StandardOutput();
    if (*c.output == '\0') {
      EXPECT_EQ(output, "");
    } else {
      EXPECT_EQ(output.rfind(c.output, 0), 0u) << output;
    }
    if (*c.errors == '\0') {
      EXPECT_EQ(errors, "");
    } else {
      EXPECT_EQ(errors.rfind(c.errors, 0), 0u) << errors;
    }
    EXPECT_FALSE(std::filesystem::exists(server.StoreDirectory()));
    EXPECT_TRUE(platform::roster::GetAppList(protocol::COGITRON_SIG).empty());
  }
}

}  // namespace
}  // namespace server_test
