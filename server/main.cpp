// cogitron, the neural-network server.
#include <QCoreApplication>

#include "platform/application.h"
#include "protocol/protocol.h"

int main(int argc, char** argv) {
  QCoreApplication qt(argc, argv);
  platform::Application app(protocol::COGITRON_SIG);
  app.PostMessage(platform::B_QUIT_REQUESTED);
  return app.Run();
}
