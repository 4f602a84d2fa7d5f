// clavito, the typing-rhythm trainer.
#include <QApplication>

#include "platform/application.h"
#include "protocol/protocol.h"

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  platform::Application app(protocol::CLAVITO_SIG);
  app.PostMessage(platform::B_QUIT_REQUESTED);
  return app.Run();
}
