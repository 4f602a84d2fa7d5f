// clavito, the typing-rhythm trainer: enrol a typing rhythm with impostor samples, have the
// server learn it, and test it.
#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstring>

#include "platform/core/query.h"
#include "platform/bus/roster.h"
#include "protocol/programs.h"
#include "protocol/protocol.h"
#include "store/schema.h"
#include "trainer/clav_app.h"
#include "trainer/clav_texts.h"
#include "trainer/relearn_app.h"
#include "typing/recognition_choice.h"
#include "typing/relearn_message.h"

namespace {

#ifdef CLAVITO_VERSION
constexpr const char* kBuildVersion = CLAVITO_VERSION;
#else
constexpr const char* kBuildVersion = trainer::kVersion;
#endif

void PrintHelp(const char* program) {
  std::printf(
      "Usage: %s [--help | --version | --relearn]\n"
      "Clavito, the typing-style trainer: type the practice words \"pinecrest\", \"riverbend\"\n"
      "and \"tangerine\" again and again, let other people type them as impostors, and have\n"
      "Cogitron learn your rhythm; then test it with one typed word.\n"
      "Clavito starts Cogitron when it does not run. Its networks are stored in\n"
      "%s.\n"
      "With \"Adaptive recognition\" (in the Window menu) Clavito keeps your recognition\n"
      "profile in %s.\n"
      "--relearn  learn the adaptive network again from the profile, without windows\n"
      "           (Scribio does this after a login); exit status 0 when a new network\n"
      "           was stored, 1 when it failed, 2 without a profile of the stored network,\n"
      "           3 when another Clavito runs, 4 when Cogitron cannot be reached.\n",
      program, store::StoreDirectory().c_str(), typing::CurrentProfilePath().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  bool relearn = false;
  // Help and version return from inside the loop, before either application object is built, so
  // they need no display. The relearn option only sets a flag, so "--relearn --help" still prints
  // the help and learns nothing.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      PrintHelp(argv[0]);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("clavito %s\n", kBuildVersion);
      return 0;
    }
    if (std::strcmp(argv[i], typing::kRelearnOption) == 0) relearn = true;
  }
  // This is decided before any Qt object exists because a process can hold only one application
  // object: QApplication needs a display, QCoreApplication does not.
  if (relearn) {
    // No window and no display: the relearn runs in the background for the editor.
    QCoreApplication core(argc, argv);
    // The program table and the query directory are set before the application object is
    // constructed, in the same order as for the windows below, so its constructor and everything
    // it starts already find them.
    platform::roster::RegisterPrograms(protocol::kPrograms);
    platform::SetQueryDirectory(store::StoreDirectory());
    trainer::RelearnApp app(typing::CurrentProfilePath());
    const int run = app.Run();
    // A failing message loop outranks whatever status the relearn recorded: a nonzero run always
    // becomes exit status 1. After a normal quit the recorded status, 0 to 4, goes to the caller,
    // and the help text documents those numbers.
    return run != 0 ? trainer::kRelearnExitFailed : app.ExitStatus();
  }
  QApplication qt(argc, argv);
  platform::roster::RegisterPrograms(protocol::kPrograms);
  platform::SetQueryDirectory(store::StoreDirectory());
  trainer::ClavApp app;
  return app.Run();
}
