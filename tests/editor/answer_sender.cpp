// A program for the editor's tests that is not the server: it owns a signature of its own
// and sends the editor one 'thok' whose first "IThink" value is 1.0, then ends. Prints
// "sent <status>".
#include <QCoreApplication>
#include <cstdio>

#include "platform/bus/application.h"
#include "platform/bus/messenger.h"
#include "protocol/protocol.h"

namespace {

class AnswerSender : public platform::Application {
 public:
  AnswerSender() : platform::Application("application/x-vnd.Halvane_EditorTestSender") {}
  void ReadyToRun() override {
    platform::Message answer(protocol::MSG_THINK_OK);
    answer.AddDouble(protocol::FIELD_YOU_SEND, 0.5);
    answer.AddDouble(protocol::FIELD_I_THINK, 1.0);
    answer.AddInt32(protocol::FIELD_NUMBER_SCHEME, 1);
    answer.AddInt32(protocol::FIELD_INPUT_NEURONS, 17);
    answer.AddInt32(protocol::FIELD_OUTPUT_NEURONS, 1);
    const platform::status_t status = platform::Messenger(protocol::SCRIBIO_SIG).SendMessage(answer);
    std::printf("sent %d\n", int(status));
    std::fflush(stdout);
    Quit();
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qt(argc, argv);
  AnswerSender app;
  return app.Run();
}
