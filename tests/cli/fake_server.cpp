// A stand-in for cogitron in the tests of cogitron-cli. It owns the server's signature and
// answers every request that waits for a reply, but never sends a later answer:
//   cli_fake_server silent   replies 'rslt' with "GetIt", as the server does
//   cli_fake_server no-ack   replies 'rslt' without "GetIt"
// Prints "ready" once it owns the name ("taken" when another program owns it) and quits on
// B_QUIT_REQUESTED.
#include <QCoreApplication>
#include <cstdio>
#include <cstring>

#include "platform/application.h"
#include "protocol/protocol.h"

namespace {

void Say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

class FakeServer : public platform::Application {
 public:
  explicit FakeServer(bool acknowledge)
      : platform::Application(protocol::COGITRON_SIG), acknowledge_(acknowledge) {}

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
    platform::Message reply(protocol::MSG_ACK);
    if (acknowledge_) reply.AddString(protocol::FIELD_GET_IT, protocol::TEXT_GET_IT);
    message.SendReply(reply);
  }

 private:
  bool acknowledge_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qt(argc, argv);
  if (argc != 2 || (std::strcmp(argv[1], "silent") != 0 && std::strcmp(argv[1], "no-ack") != 0)) {
    std::fputs("usage: cli_fake_server silent|no-ack\n", stderr);
    return 2;
  }
  FakeServer server(std::strcmp(argv[1], "silent") == 0);
  return server.Run();
}
