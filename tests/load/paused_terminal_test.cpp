// The real server with its standard output and error on a terminal paused by Ctrl-S (XOFF),
// from its start or after a first learn: learns, a burst of thinks whose marks overflow the
// output queue, and a login's think are all answered while the terminal stays paused. Once the
// terminal resumes, the server says how much of its output it dropped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "../server/requests.h"
#include "server_harness.h"
#include "load_peer.h"
#include "protocol/protocol.h"

namespace load_test {
namespace {

using server_test::EasyPatterns;
using server_test::LearnRequest;
using server_test::ThinkRequest;
using server_test::Vector;

constexpr int kWaitMs = 120000;
constexpr int kThinks = 20;
// Two spaces of output per vector: 20 thinks of 2000 vectors pass the output queue's bound.
constexpr int kVectorsPerThink = 2000;
constexpr char kCtrlS = 0x13;
constexpr char kCtrlQ = 0x11;

// A terminal with flow control on (IXON), as a user's terminal is.
class Terminal {
 public:
  Terminal() {
    EXPECT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    termios settings{};
    ::tcgetattr(slave_, &settings);
    settings.c_iflag |= IXON;
    ::tcsetattr(slave_, TCSANOW, &settings);
  }
  ~Terminal() {
    ::close(master_);
    ::close(slave_);
  }
  int Slave() const { return slave_; }

  // Types Ctrl-S at the terminal, and waits until its output is stopped.
  bool Pause() { return Type(kCtrlS) && WaitUntilStopped(); }
  // Types Ctrl-Q: what waited comes out as the terminal is read.
  bool Resume() { return Type(kCtrlQ); }

  // What reached the terminal so far, read without waiting.
  std::string Read() {
    std::string got;
    char buffer[4096];
    const int flags = ::fcntl(master_, F_GETFL);
    ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    ssize_t n;
    while ((n = ::read(master_, buffer, sizeof buffer)) > 0) got.append(buffer, size_t(n));
    ::fcntl(master_, F_SETFL, flags);
    return got;
  }

  // Reads what reaches the terminal until `text` came or nothing came for 30 s.
  std::string ReadUntil(const std::string& text) {
    std::string got;
    for (int quiet = 0; got.find(text) == std::string::npos && quiet < 3000; ++quiet) {
      const std::string more = Read();
      if (!more.empty()) quiet = 0;
      got += more;
      if (more.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return got;
  }

 private:
  bool Type(char c) { return ::write(master_, &c, 1) == 1; }

  // True once a write that does not wait is refused: the line discipline handles typed
  // characters on its own time.
  bool WaitUntilStopped() {
    const int probe = ::open(::ptsname(master_), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) return false;
    bool reached = false;
    for (int tries = 0; !reached && tries < 1000; ++tries) {
      reached = ::write(probe, ".", 1) < 0 && errno == EAGAIN;
      if (!reached) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(probe);
    return reached;
  }

  int master_ = -1;
  int slave_ = -1;
};

std::string Signature(const std::string& name) { return "application/x-vnd.Cogitron-Paused-" + name; }

size_t Count(const std::vector<platform::Message>& messages, uint32_t what) {
  size_t n = 0;
  for (const platform::Message& message : messages) n += message.what == what ? 1 : 0;
  return n;
}

TEST(PausedTerminalTest, EveryRequestIsAnsweredWhileTheServersTerminalIsPaused) {
  const struct {
    const char* what;
    bool from_start;  // else: after the first learn
  } kCases[] = {
      {"paused from the start", true},
      {"paused after the first learn", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Terminal terminal;
    if (c.from_start) {
      ASSERT_TRUE(terminal.Pause());
    }
    server_test::ServerProcess server;
    const int slave = terminal.Slave();
    server.Process().setChildProcessModifier([slave] {
      ::dup2(slave, STDOUT_FILENO);
      ::dup2(slave, STDERR_FILENO);
    });
    ASSERT_TRUE(server.Start());
    LoadPeer owner(Signature("Owner"));
    LoadPeer login(Signature("Login"));
    owner.Start();
    login.Start();
    ASSERT_TRUE(RunUntil([&] { return owner.Ready() && login.Ready(); }, kWaitMs));
    QElapsedTimer clock;
    clock.start();

    owner.Send(LearnRequest(owner.Signature(), {2, 2, 1}, EasyPatterns(2)));
    ASSERT_TRUE(RunUntil([&] { return owner.Messages().size() == 1; }, kWaitMs))
        << "the first learn was not answered";
    EXPECT_EQ(owner.Messages().front().what, protocol::MSG_LEARN_OK);
    if (!c.from_start) {
      terminal.Read();
      ASSERT_TRUE(terminal.Pause());
    }
    login.Send(LearnRequest(login.Signature(), {2, 2, 1}, EasyPatterns(2)));
    ASSERT_TRUE(RunUntil([&] { return login.Messages().size() == 1; }, kWaitMs))
        << "the login's learn was not answered";
    const std::vector<Vector> vectors(size_t(kVectorsPerThink), Vector{0.5, 0.5});
    for (int n = 0; n < kThinks; ++n) owner.Send(ThinkRequest(owner.Signature(), vectors));
    RunUntil([&] { return owner.Messages().size() == size_t(1 + kThinks); }, kWaitMs);
    login.Send(ThinkRequest(login.Signature(), {{0.5, 0.5}}));
    RunUntil([&] { return login.Messages().size() == 2; }, kWaitMs);
    const size_t thinks_answered = Count(owner.Messages(), protocol::MSG_THINK_OK);
    const size_t login_answered = Count(login.Messages(), protocol::MSG_THINK_OK);
    std::printf("terminal %s: %zu of %d thinks and %zu of 1 login think answered in %lld ms\n",
                c.what, thinks_answered, kThinks, login_answered, (long long)clock.elapsed());
    EXPECT_EQ(thinks_answered, size_t(kThinks));
    EXPECT_EQ(login_answered, 1u);

    // Resumed, the terminal gets what the queue held, then the count of what was dropped.
    ASSERT_TRUE(terminal.Resume());
    const std::string shown = terminal.ReadUntil("bytes of output dropped");
    const size_t note = shown.find("cogitron: ");
    std::printf("terminal %s, resumed: %zu bytes shown, then \"%s\"\n", c.what, shown.size(),
                note == std::string::npos ? "" : shown.substr(note, shown.find('\n', note) - note).c_str());
    EXPECT_NE(shown.find("bytes of output dropped"), std::string::npos);
    EXPECT_TRUE(server.Stop());
  }
}

}  // namespace
}  // namespace load_test
