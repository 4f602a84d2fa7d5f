// cogitron on a store that cannot carry extended attributes (ramfs refuses user attributes),
// or that may not change: it must not start, rather than keep networks that no query will ever
// find, and it says which of the two it is. What the start-up repair has to leave as it was,
// it names on standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/bus/roster.h"
#include "platform/core/storage.h"
#include "protocol/protocol.h"
#include "server_harness.h"
#include "store/schema.h"
#include "tests/store/file_flag.h"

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

TEST(ServerStoreVolume, AStoreDirectoryThatMayNotChangeEndsTheServerWithExitCode2AndSaysSo) {
  for (const auto& c : store_test::kUnchangeableFlags) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WaitUntilServerGone());
    ServerProcess server;
    ASSERT_TRUE(std::filesystem::create_directory(server.StoreDirectory()));
    const store_test::FileFlag flag(server.StoreDirectory(), c.flag);
    if (!flag.Set()) GTEST_SKIP() << "cannot make a folder " << c.what << " here";
    std::string errors;
    EXPECT_EQ(server.RunToEndCapturingErrors(&errors), 2);
    EXPECT_NE(errors.find("permission denied on the store directory " + server.StoreDirectory()),
              std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("ramfs"), std::string::npos) << errors;
    EXPECT_TRUE(platform::roster::GetAppList(protocol::COGITRON_SIG).empty());
  }
}

// A network cut short at generation 0 and a set-aside folder that is a link to someone's
// documents: the server serves, leaves the documents and the network where they are, and says
// so.
TEST(ServerStoreVolume, AStartThatCannotSetAsideADamagedNetworkNamesItOnStandardError) {
  ASSERT_TRUE(WaitUntilServerGone());
  ServerProcess server;
  const std::string store = server.StoreDirectory();
  ASSERT_TRUE(std::filesystem::create_directory(store));
  const std::string damaged = store + "/1700000000";
  { std::ofstream(damaged) << "20\n2\n"; }
  {
    const int fd = ::open(damaged.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const int32_t generation = 0;
    const int64_t id = 0;
    const char* owner = protocol::CLAVITO_SIG;
    platform::fs_write_attr(fd, store::ATTR_GENERATION, store::ATTR_GENERATION_TYPE, 0,
                            &generation, sizeof generation);
    platform::fs_write_attr(fd, store::ATTR_SIGN_APP, store::ATTR_SIGN_APP_TYPE, 0, owner,
                            std::strlen(owner) + 1);
    platform::fs_write_attr(fd, store::ATTR_ID, store::ATTR_ID_TYPE, 0, &id, sizeof id);
    ::close(fd);
  }
  const std::string documents = server.DataHome() + "/documents";
  ASSERT_TRUE(std::filesystem::create_directory(documents));
  for (int n = 0; n < 3; ++n) std::ofstream(documents + "/d" + std::to_string(n)) << n;
  std::filesystem::create_directory_symlink(documents, store + "/unreadable");

  server.Process().setProcessChannelMode(QProcess::SeparateChannels);
  ASSERT_TRUE(server.Start());
  EXPECT_TRUE(server.Stop());
  const std::string errors = server.Process().readAllStandardError().toStdString();
  EXPECT_NE(errors.find("the set-aside folder " + store + "/unreadable is a symbolic link"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("the network " + damaged + " cannot be read"), std::string::npos)
      << errors;
  EXPECT_TRUE(std::filesystem::exists(damaged));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(documents),
                          std::filesystem::directory_iterator()),
            3);
}

}  // namespace
}  // namespace server_test
