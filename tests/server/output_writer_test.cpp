// The server's output writer never makes a caller wait: with its descriptor a full pipe or a
// terminal paused as by Ctrl-S, writes return at once, what does not fit in the queue is
// dropped, and once the descriptor takes output again the queue comes out in order, then the
// count of the dropped bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <QtGlobal>

#include "server/diagnostic_output.h"

namespace {

using server::OutputWriter;

// Reads `fd` until `size` bytes came or nothing came for 30 s.
std::string ReadBytes(int fd, size_t size) {
  std::string got;
  char buffer[4096];
  while (got.size() < size) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 30000) <= 0) break;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(buffer, size_t(n));
  }
  return got;
}

// A descriptor that takes no output until Resume(), and the end its output is read from.
struct StoppedOutput {
  int write_end = -1;
  int read_end = -1;
  std::function<void()> resume;
  std::string filler;  // what lay in the descriptor before the writer wrote (read first)
};

// A pipe filled until it takes no more.
StoppedOutput FullPipe() {
  int ends[2];
  EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  StoppedOutput out{ends[1], ends[0], [] {}, {}};
  const int flags = ::fcntl(ends[1], F_GETFL);
  ::fcntl(ends[1], F_SETFL, flags | O_NONBLOCK);
  const std::string block(4096, 'x');
  ssize_t n;
  while ((n = ::write(ends[1], block.data(), block.size())) > 0) out.filler.append(block, 0, size_t(n));
  ::fcntl(ends[1], F_SETFL, flags);
  return out;
}

// A terminal with flow control on (IXON), its output stopped as Ctrl-S stops it.
StoppedOutput PausedTerminal() {
  int master = -1;
  int slave = -1;
  termios settings{};
  ::cfmakeraw(&settings);
  settings.c_iflag |= IXON;
  EXPECT_EQ(::openpty(&master, &slave, nullptr, &settings, nullptr), 0);
  EXPECT_EQ(::tcflow(slave, TCOOFF), 0);
  return {slave, master, [slave] { ::tcflow(slave, TCOON); }, {}};
}

TEST(OutputWriter, WritesNeverWaitOnAStoppedDescriptorAndTheDroppedBytesAreCounted) {
  const struct {
    const char* what;
    StoppedOutput (*make)();
  } kCases[] = {
      {"a full pipe that is not read", &FullPipe},
      {"a terminal paused with XOFF", &PausedTerminal},
  };
  constexpr size_t kPiece = 1024;
  constexpr int kPieces = 200;
  constexpr int kFitting = int(OutputWriter::kMaxQueuedBytes / kPiece);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    StoppedOutput out = c.make();
    ASSERT_GE(out.write_end, 0);
    std::string expected;
    {
      OutputWriter writer;
      // Each write returns while the descriptor takes nothing: a write that waited would
      // never return here.
      for (int n = 0; n < kPieces; ++n) {
        const std::string piece(kPiece, char('a' + n % 26));
        writer.Write(out.write_end, piece);
        if (n < kFitting) expected += piece;
      }
      expected += OutputWriter::DroppedText(size_t(kPieces - kFitting) * kPiece);
      out.resume();
      const std::string got = ReadBytes(out.read_end, out.filler.size() + expected.size());
      ASSERT_EQ(got.substr(0, out.filler.size()), out.filler);
      EXPECT_EQ(got.substr(out.filler.size()), expected);
      // Room again: later text follows at once.
      writer.Write(out.write_end, "after\n");
      EXPECT_EQ(ReadBytes(out.read_end, 6), "after\n");
    }
    ::close(out.write_end);
    ::close(out.read_end);
  }
}

TEST(OutputWriter, WhatWasDroppedIsToldBeforeTheNextTextThatFits) {
  StoppedOutput out = PausedTerminal();
  OutputWriter writer;
  const std::string most(OutputWriter::kMaxQueuedBytes - 1024, 'q');
  writer.Write(out.write_end, most);
  writer.Write(out.write_end, std::string(2048, 'x'));  // does not fit
  writer.Write(out.write_end, "later\n");                // fits
  const std::string expected = most + OutputWriter::DroppedText(2048) + "later\n";
  out.resume();
  EXPECT_EQ(ReadBytes(out.read_end, expected.size()), expected);
  EXPECT_TRUE(writer.Flush(std::chrono::seconds(30)));
  ::close(out.write_end);
  ::close(out.read_end);
}

}  // namespace

namespace {

// Qt's warnings (the bus library's among them) go through the process's writer: with standard
// error a paused terminal, a burst of them returns at once, and they come out once it resumes.
TEST(OutputWriter, QtWarningsGoThroughTheProcessWriter) {
  StoppedOutput out = PausedTerminal();
  const int saved = ::dup(STDERR_FILENO);
  ASSERT_GE(saved, 0);
  ASSERT_EQ(::dup2(out.write_end, STDERR_FILENO), STDERR_FILENO);
  server::SendQtMessagesThroughWriter();
  constexpr int kWarnings = 4000;
  for (int n = 0; n < kWarnings; ++n) qWarning("a warning of the bus library");
  const std::string line = "a warning of the bus library\n";
  const size_t fitting = OutputWriter::kMaxQueuedBytes / line.size();
  std::string expected;
  for (size_t n = 0; n < fitting; ++n) expected += line;
  expected += OutputWriter::DroppedText((kWarnings - fitting) * line.size());
  out.resume();
  const std::string got = ReadBytes(out.read_end, expected.size());
  server::FlushOutput(std::chrono::seconds(30));
  qInstallMessageHandler(nullptr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  EXPECT_EQ(got, expected);
  ::close(out.write_end);
  ::close(out.read_end);
}

}  // namespace
