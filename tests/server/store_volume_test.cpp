// cogitron on a store that cannot carry extended attributes (ramfs refuses user attributes):
// it must not start, rather than keep networks that no query will ever find.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <string>

#include "platform/bus/roster.h"
#include "protocol/protocol.h"
#include "server_harness.h"

namespace server_test {
namespace {

TEST(ServerStoreVolume, AStoreWithoutExtendedAttributesEndsTheServerWithExitCode2) {
  ASSERT_TRUE(WaitUntilServerGone());
  ServerProcess server;
  const std::string data = server.DataHome();
  if (::mount("ramfs", data.c_str(), "ramfs", 0, nullptr) != 0) {
    GTEST_SKIP() << "cannot mount a ramfs here (not permitted)";
  }
  std::string errors;
  const std::optional<int> exit_code = server.RunToEndCapturingErrors(&errors);
  const bool made = std::filesystem::exists(server.StoreDirectory());
  const bool empty = made && std::filesystem::is_empty(server.StoreDirectory());
  EXPECT_EQ(::umount2(data.c_str(), MNT_DETACH), 0);

  EXPECT_EQ(exit_code, 2);
  EXPECT_NE(errors.find("cogitron cannot prepare its network store"), std::string::npos) << errors;
  EXPECT_NE(errors.find("cannot carry extended attributes"), std::string::npos) << errors;
  EXPECT_TRUE(!made || empty);
  EXPECT_TRUE(platform::roster::GetAppList(protocol::COGITRON_SIG).empty());
}

}  // namespace
}  // namespace server_test
