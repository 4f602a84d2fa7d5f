// A stand-in for cogitron in the tests of cogitron-cli. It owns the server's signature and
// answers every request that waits for a reply, but never sends a later answer:
//   cli_fake_server silent   replies 'rslt' with "GetIt", as the server does
//   cli_fake_server no-ack   replies 'rslt' without "GetIt"
//   cli_fake_server mute     takes every request and never replies to it at all
// Prints "ready" once it owns the name ("taken" when another program owns it) and quits on
// B_QUIT_REQUESTED.
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bus/application.h"
#include "protocol/protocol.h"

namespace {

void Say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

class FakeServer : public platform::Application {
 public:
  explicit FakeServer(std::string mode)
      : platform::Application(protocol::COGITRON_SIG), mode_(std::move(mode)) {}

  void ReadyToRun() override {
    if (AnotherInstanceRuns()) {
      Say("taken");
      Quit();
      return;
    }
    Say("ready");
  }

  void MessageReceived(platform::Message& message) override {
    if (!message.IsSourceWaiting()) return;
    if (mode_ == "mute") {
      unanswered_.push_back(std::move(message));
      return;
    }
    platform::Message reply(protocol::MSG_ACK);
    if (mode_ == "silent") reply.AddString(protocol::FIELD_GET_IT, protocol::TEXT_GET_IT);
    message.SendReply(reply);
  }

 private:
  std::string mode_;
  std::vector<platform::Message> unanswered_;  // kept, so that their senders wait in vain
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qt(argc, argv);
  const std::string mode = argc == 2 ? argv[1] : "";
  if (mode != "silent" && mode != "no-ack" && mode != "mute") {
    std::fputs("usage: cli_fake_server silent|no-ack|mute\n", stderr);
    return 2;
  }
  FakeServer server(mode);
  return server.Run();
}
