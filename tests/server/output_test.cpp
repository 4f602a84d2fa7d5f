// The server's diagnostic output never stops a learn: standard output a pipe whose reader
// has gone (SIGPIPE), or a full pipe whose reader never reads (a write that would wait).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "protocol/protocol.h"
#include "requests.h"
#include "server_harness.h"

namespace server_test {
namespace {

// Fills the pipe whose write end is `fd` until it takes no more.
void Fill(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  ASSERT_EQ(::fcntl(fd, F_SETFL, flags | O_NONBLOCK), 0);
  const std::vector<char> block(4096, 'x');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  ASSERT_EQ(errno, EAGAIN);
  ASSERT_EQ(::fcntl(fd, F_SETFL, flags), 0);
}

TEST(ServerOutput, ALearnIsAnsweredWhateverBecameOfStandardOutput) {
  const struct {
    const char* what;
    bool reader_gone;  // else: the reader stays and never reads
  } kCases[] = {
      {"the reader has gone", true},
      {"the pipe is full and never read", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    if (c.reader_gone) {
      ::close(ends[0]);
      ends[0] = -1;
    } else {
      Fill(ends[1]);
    }
    const int out = ends[1];
    ServerProcess server;
    server.Process().setChildProcessModifier([out] { ::dup2(out, STDOUT_FILENO); });
    ASSERT_TRUE(server.Start());
    ::close(out);

    Peer peer("application/x-vnd.Cogitron-Test-Owner");
    ASSERT_TRUE(peer.Start());
    const std::optional<platform::Message> ack =
        peer.Send(LearnRequest(peer.Signature(), {2, 2, 1}, EasyPatterns(2)));
    ASSERT_TRUE(ack.has_value());
    const std::optional<platform::Message> answer = peer.NextMessage();
    ASSERT_TRUE(answer.has_value()) << "no answer: the server died or hangs";
    EXPECT_EQ(answer->what, protocol::MSG_LEARN_OK) << Code(answer->what) << " " << ErrorText(*answer);
    EXPECT_TRUE(server.Stop());
    if (ends[0] >= 0) ::close(ends[0]);
  }
}

}  // namespace
}  // namespace server_test
