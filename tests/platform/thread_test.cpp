#include "platform/core/thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/core/diagnostics.h"

namespace platform {
namespace {

// Starts a detached thread named `name` and gives the name the kernel kept for it.
std::string NameSeenByTheThread(const std::string& name) {
  auto seen = std::make_shared<std::promise<std::string>>();
  auto result = seen->get_future();
  EXPECT_EQ(SpawnDetachedThread(name, [seen] {
              char buffer[64] = {};
              pthread_getname_np(pthread_self(), buffer, sizeof buffer);
              seen->set_value(buffer);
              return 0;
            }),
            B_OK);
  return result.get();
}

TEST(ThreadTest, ADetachedThreadRunsUnderItsNameCutToWhatTheKernelKeeps) {
  EXPECT_EQ(NameSeenByTheThread("LearnProcess"), "LearnProcess");
  // A job thread is named by a signature: the kernel keeps the first 15 bytes.
  EXPECT_EQ(NameSeenByTheThread("application/x-vnd.Halvane_Clavito"), "application/x-v");
  EXPECT_EQ(NameSeenByTheThread(std::string("ab\0cd", 5)), "ab");
}

TEST(ThreadTest, AThreadWithoutABodyIsRefused) {
  EXPECT_EQ(SpawnDetachedThread("nothing", nullptr), B_BAD_VALUE);
}

// A job that throws says so through the program's diagnostic sink (the server's never waits on
// its output), not straight to standard error.
TEST(ThreadTest, AThreadEndedByAnExceptionSaysSoThroughTheDiagnosticSink) {
  auto said = std::make_shared<std::promise<std::string>>();
  std::future<std::string> line = said->get_future();
  SetDiagnosticSink([said](std::string_view text) { said->set_value(std::string(text)); });
  EXPECT_EQ(SpawnDetachedThread("thrower", []() -> int32_t { throw std::runtime_error("no room"); }), B_OK);
  EXPECT_EQ(line.get(), "thread thrower ended by an exception: no room\n");
  SetDiagnosticSink(nullptr);
}

}  // namespace
}  // namespace platform
