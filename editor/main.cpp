// scribio, the plain-text editor behind a typing-rhythm login.
#include <QApplication>
#include <QFileInfo>
#include <cstdio>

#include "editor/command_line.h"
#include "editor/text_app.h"
#include "platform/core/type_codes.h"
#include "platform/bus/roster.h"
#include "protocol/programs.h"

int main(int argc, char** argv) {
  // Read before the window system is reached, so that --help works without a display.
  const editor::CommandLine line = editor::ParseCommandLine({argv + 1, argv + argc});
  if (!line.error.empty()) {
    std::fprintf(stderr, "scribio: %s\n%s", line.error.c_str(), editor::UsageText().c_str());
    return 2;
  }
  if (line.help) {
    std::fputs(editor::UsageText().c_str(), stdout);
    return 0;
  }
  if (line.version) {
    std::printf("scribio %s\n", SCRIBIO_VERSION);
    return 0;
  }

  QApplication qt(argc, argv);
  platform::roster::RegisterPrograms(protocol::kPrograms);
  editor::TextApp app;
  app.SetLog([](const std::string& line) { std::fprintf(stderr, "scribio: %s\n", line.c_str()); });
  if (line.lock_after_minutes) app.SetLockAfterMinutes(*line.lock_after_minutes);
  // Files named on the command line arrive as documents handed to the program do (or go to
  // the instance that runs already).
  if (!line.files.empty()) {
    platform::Message refs(platform::B_REFS_RECEIVED);
    for (const std::string& file : line.files)
      refs.AddRef("refs", platform::EntryRef::FromPath(
                              QFileInfo(QString::fromStdString(file)).absoluteFilePath().toStdString()));
    app.HandOverAtStart(std::move(refs));
  }
  return app.Run();
}
