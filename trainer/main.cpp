// clavito, the typing-rhythm trainer: enrol a typing rhythm with impostor samples, have the
// server learn it, and test it.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "platform/query.h"
#include "protocol/programs.h"
#include "protocol/protocol.h"
#include "trainer/clav_app.h"
#include "trainer/clav_texts.h"

namespace {

#ifdef CLAVITO_VERSION
constexpr const char* kBuildVersion = CLAVITO_VERSION;
#else
constexpr const char* kBuildVersion = trainer::kVersion;
#endif

void PrintHelp(const char* program) {
  std::printf(
      "Usage: %s [--help | --version]\n"
      "Clavito, the typing-style trainer: type the practice words \"pinecrest\", \"riverbend\"\n"
      "and \"tangerine\" again and again, let other people type them as impostors, and have\n"
      "Cogitron learn your rhythm; then test it with one typed word.\n"
      "Clavito starts Cogitron when it does not run. Its networks are stored in\n"
      "%s.\n",
      program, protocol::StoreDirectory().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      PrintHelp(argv[0]);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("clavito %s\n", kBuildVersion);
      return 0;
    }
  }
  QApplication qt(argc, argv);
  protocol::RegisterPrograms();
  platform::SetQueryDirectory(protocol::StoreDirectory());
  trainer::ClavApp app;
  return app.Run();
}
