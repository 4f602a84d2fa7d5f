// A stand-in for the trainer, for looking at scribio by hand and for the e2e tests: it owns
// the trainer's signature, has the server learn the synthetic typist's network
// (synthetic_typist.h) and ends: 0 once the network is stored, 1 otherwise. A learning that
// does not converge is launched again, as the server's text asks a person to, up to
// kMostLearnings times. The server must be running.
#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "platform/bus/application.h"
#include "platform/bus/messenger.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "synthetic_typist.h"

namespace {

constexpr uint32_t kAcknowledged = platform::FourCC("tACK");
constexpr int kMostLearnings = 5;

// Milliseconds until the wall clock's next second: the server draws a learning's first
// weights from the second it starts, so a learning launched again within the same second
// would start from the same weights.
int MillisecondsToNextSecond() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  return int(1000 - ms % 1000) + 10;
}

class TrainerStandIn : public platform::Application {
 public:
  TrainerStandIn() : platform::Application(protocol::CLAVITO_SIG) {}
  int result = 1;

  void ReadyToRun() override {
    if (AnotherInstanceRuns()) {
      std::fputs("another trainer runs\n", stderr);
      Quit();
      return;
    }
    Learn();
  }

  void Learn() {
    ++learnings_;
    platform::Message request;
    if (editor_test::TrainingRequest(&request) != platform::B_OK ||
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
      const std::string error = protocol::ErrorText(message);
      std::fprintf(stderr, "%s\n", error.c_str());
      if (error == protocol::ERR_NOT_CONVERGED && learnings_ < kMostLearnings)
        QTimer::singleShot(MillisecondsToNextSecond(), [this] { Learn(); });
      else
        Quit();
    }
  }

 private:
  int learnings_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qt(argc, argv);
  TrainerStandIn app;
  app.Run();
  return app.result;
}
