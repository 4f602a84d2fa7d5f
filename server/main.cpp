// cogitron, the neural-network server: a windowless program that trains and runs networks
// for the other programs of the session bus.
#include <QCoreApplication>
#include <cstdio>
#include <cstring>

#include "build_info.h"
#include "server/cogitron_app.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("cogitron " COGITRON_SERVER_VERSION);
    return 0;
  }
  QCoreApplication qt(argc, argv);
  QCoreApplication::setApplicationVersion(COGITRON_SERVER_VERSION);
  server::CogitronApp app;
  // A store that cannot be made ends the server before it takes its name on the bus: a
  // program that started it by name then learns that the start failed.
  if (!app.MakeStoreBeforeJoining()) return server::CogitronApp::kStoreNotPrepared;
  const int run = app.Run();
  return run != 0 ? run : app.ExitCode();
}
