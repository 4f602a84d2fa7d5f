#pragma once
// Drives the real cogitron and client peers (server_test_peer) on the session bus.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/message.h"

namespace server_test {

// How long a test waits for something that should happen (generous for sanitizer builds).
inline constexpr int kWaitMs = 60000;

// A cogitron process with a store of its own under a temporary XDG_DATA_HOME.
class ServerProcess {
 public:
  ServerProcess();
  ~ServerProcess();

  // Starts cogitron and waits until it owns its bus name; false when it did not.
  bool Start();
  // Starts cogitron while another instance runs and waits for it to end by itself; true when
  // it ended with exit code 0.
  bool RunToEnd();
  // Starts cogitron and waits for it to end by itself, keeping its standard error in
  // `*errors`; its exit code, or nullopt when it did not end normally.
  std::optional<int> RunToEndCapturingErrors(std::string* errors);
  // Asks it to quit and waits for its end (killing it when it does not end); true when it
  // ended on its own with exit code 0.
  bool Stop();
  // Ends it with SIGKILL, as a crash would, and waits until its bus name is gone.
  void Kill();

  std::string StoreDirectory() const;
  std::string DataHome() const;
  // What it wrote to standard output so far.
  std::string StandardOutput();
  // Called before Start: its standard error is kept (StandardError) instead of shown.
  void KeepStandardError();
  // What it wrote to standard error so far (once KeepStandardError was called).
  std::string StandardError();
  QProcess& Process() { return process_; }

 private:
  QTemporaryDir data_;
  QProcess process_;
  std::string stdout_;
  std::string stderr_;
};

// Waits until nobody owns cogitron's bus name.
bool WaitUntilServerGone();

// A client program owning one signature.
class Peer {
 public:
  explicit Peer(std::string signature);
  ~Peer();

  // Starts the peer and waits until it owns its signature.
  bool Start();
  const std::string& Signature() const { return signature_; }

  // Sends to cogitron and waits for the synchronous reply (nullopt when the peer failed).
  std::optional<platform::Message> Send(const platform::Message& request);
  // Sends one-way; gives the send status.
  platform::status_t Post(const platform::Message& request);
  // The next message that reached the peer's application, waiting up to `timeoutMs`.
  std::optional<platform::Message> NextMessage(int timeoutMs = kWaitMs);
  // Messages that reached the peer and were not taken yet, without waiting for more.
  size_t PendingMessages();

 private:
  // Reads available output into lines; waits up to `timeoutMs` for more when asked.
  bool ReadSome(int timeoutMs);
  // The next line starting with `prefix` (other than "message" lines, which are queued).
  std::optional<std::string> WaitForLine(const std::string& prefix, int timeoutMs = kWaitMs);

  std::string signature_;
  QProcess process_;
  std::string buffer_;
  std::deque<std::string> lines_;
  std::deque<platform::Message> messages_;
};

// How many times LearnAgainUntilConverged sends a learning.
inline constexpr int kMostLearnings = 5;

// Has `peer` send the learning `request`, acknowledged, and gives the server's answer. The
// server draws a learning's first weights from the second its job starts, and from a rare
// second data such as typings do not converge: such a learning is sent again in a later
// second, as the server's text tells a person to, up to kMostLearnings times. Nullopt when an
// acknowledgement or an answer did not come.
std::optional<platform::Message> LearnAgainUntilConverged(Peer& peer,
                                                          const platform::Message& request);

}  // namespace server_test
