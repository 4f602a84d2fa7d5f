// cogitron, the neural-network server: a windowless program that trains and runs networks
// for the other programs of the session bus.
#include <QCoreApplication>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "build_info.h"
#include "engine/engine_output.h"
#include "platform/core/diagnostics.h"
#include "server/cogitron_app.h"
#include "server/command_line.h"
#include "server/diagnostic_output.h"

namespace {

int RunServer(int argc, char** argv) {
  QCoreApplication qt(argc, argv);
  QCoreApplication::setApplicationVersion(COGITRON_SERVER_VERSION);
  server::CogitronApp app;
  // A store that cannot be made ends the server before it takes its name on the bus: a
  // program that started it by name then learns that the start failed.
  if (!app.MakeStoreBeforeJoining()) return server::CogitronApp::kStoreNotPrepared;
  const int run = app.Run();
  return run != 0 ? run : app.ExitCode();
}

}  // namespace

int main(int argc, char** argv) {
  // A reader of standard output or error that has gone must not end the server.
  server::IgnoreBrokenPipes();
  // Read before the bus is reached: --help or a wrong argument starts no server.
  const server::CommandLine line = server::ParseCommandLine({argv + 1, argv + argc});
  if (!line.error.empty()) {
    std::fprintf(stderr, "cogitron: %s\nTry 'cogitron --help' for more information.\n",
                 line.error.c_str());
    return server::kExitUsage;
  }
  if (line.help) {
    std::fputs(server::UsageText().c_str(), stdout);
    return 0;
  }
  if (line.version) {
    std::puts("cogitron " COGITRON_SERVER_VERSION);
    return 0;
  }
  // From here no thread waits on the server's output: the engine's messages, Qt's and the bus
  // library's warnings and the platform's own go through the one writer, as the jobs' marks do.
  engine_output::SetSink([](std::string_view text) { server::WriteWithoutWaiting(STDOUT_FILENO, text); });
  server::SendQtMessagesThroughWriter();
  platform::SetDiagnosticSink([](std::string_view line) { server::WriteWithoutWaiting(STDERR_FILENO, line); });
  const int code = RunServer(argc, argv);
  // What was said last (why the server ends) gets a moment to be written.
  server::FlushOutput(std::chrono::seconds(1));
  return code;
}
