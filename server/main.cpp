// cogitron, the neural-network server: a windowless program that trains and runs networks
// for the other programs of the session bus.
#include <QCoreApplication>

#include "server/cogitron_app.h"

int main(int argc, char** argv) {
  QCoreApplication qt(argc, argv);
  server::CogitronApp app;
  const int run = app.Run();
  return run != 0 ? run : app.ExitCode();
}
