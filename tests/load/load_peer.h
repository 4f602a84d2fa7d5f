#pragma once
// A client program (server_test_peer) driven without waiting: any number of requests are
// handed to it at once, it sends them one after the other (each waits for its acknowledgement
// only), and the acknowledgements and the messages that reach it are gathered as they arrive,
// while the test's event loop runs (RunUntil).
#include <QProcess>
#include <QByteArray>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/message.h"

namespace load_test {

class LoadPeer {
 public:
  explicit LoadPeer(std::string signature);
  ~LoadPeer();
  LoadPeer(const LoadPeer&) = delete;
  LoadPeer& operator=(const LoadPeer&) = delete;

  // Starts the program; Ready() tells when it owns its signature.
  void Start();
  bool Ready() const { return ready_; }
  bool Running() const { return process_.state() != QProcess::NotRunning; }
  const std::string& Signature() const { return signature_; }

  // Hands a request over to be sent, waiting for its acknowledgement.
  void Send(const platform::Message& request);
  int Sent() const { return sent_; }
  // Hands a request over to be posted (one-way) `times` times as fast as the bus takes them;
  // Posted() counts the posts the bus took, once they are all done.
  void PostTimes(const platform::Message& request, int times);
  int Posted() const { return posted_; }
  bool PostsDone() const { return posts_done_; }

  // Replies to the requests sent so far: acknowledgements, and how many sends failed.
  const std::vector<platform::Message>& Replies() const { return replies_; }
  int FailedSends() const { return failed_sends_; }
  // Messages that reached the peer's application, in arrival order.
  const std::vector<platform::Message>& Messages() const { return messages_; }
  // True when every request sent has its reply.
  bool AllReplied() const { return int(replies_.size()) + failed_sends_ == sent_; }

 private:
  void ReadLines();
  void Obey(const QByteArray& line);

  std::string signature_;
  QProcess process_;
  QByteArray pending_;
  bool ready_ = false;
  int sent_ = 0;
  int failed_sends_ = 0;
  int posted_ = 0;
  bool posts_done_ = false;
  std::vector<platform::Message> replies_;
  std::vector<platform::Message> messages_;
};

// Runs this thread's event loop until `done` holds (checked after every event) or
// `timeoutMs` passed; true when it held.
bool RunUntil(const std::function<bool()>& done, int timeoutMs);

}  // namespace load_test
