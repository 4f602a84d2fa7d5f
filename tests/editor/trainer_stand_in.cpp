// A stand-in for the trainer, for looking at scribio by hand: it owns the trainer's
// signature, has the server learn the synthetic typist's network (synthetic_typist.h) and
// ends: 0 once the network is stored, 1 otherwise. The server must be running.
#include <QCoreApplication>
#include <cstdio>

#include "platform/bus/application.h"
#include "platform/bus/messenger.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "synthetic_typist.h"

namespace {

constexpr uint32_t kAcknowledged = platform::FourCC("tACK");

class TrainerStandIn : public platform::Application {
 public:
  TrainerStandIn() : platform::Application(protocol::CLAVITO_SIG) {}
  int result = 1;

  void ReadyToRun() override {
    platform::Message request;
    if (AnotherInstanceRuns() || editor_test::TrainingRequest(&request) != platform::B_OK ||
        platform::Messenger(protocol::COGITRON_SIG)
                .SendMessageAsync(request, platform::Messenger(this), kAcknowledged) !=
            platform::B_OK) {
      std::fputs("cannot send the learning request\n", stderr);
      Quit();
    }
  }
  void MessageReceived(platform::Message& message) override {
    if (message.what == kAcknowledged && !protocol::IsAcknowledged(message)) {
      std::fputs("the server did not acknowledge\n", stderr);
      Quit();
    } else if (message.what == protocol::MSG_LEARN_OK) {
      result = 0;
      Quit();
    } else if (message.what == protocol::MSG_ERROR) {
      std::fprintf(stderr, "%s\n", protocol::ErrorText(message).c_str());
      Quit();
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qt(argc, argv);
  TrainerStandIn app;
  app.Run();
  return app.result;
}
