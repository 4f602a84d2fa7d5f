#pragma once
// The cogitron a server benchmark runs against: started with its store in a folder of the
// benchmark's own, on the benchmark's session bus, and asked to quit at the end.
#include <QProcess>
#include <QString>

namespace bench {

class BenchServer {
 public:
  // Starts COGITRON_EXE with XDG_DATA_HOME = `dataHome` and waits until it owns its name.
  // False when it does not start or ends first.
  bool Start(const QString& dataHome);
  // Asks it to quit; kills it when it has not ended within `waitMs`.
  void Stop(int waitMs);

 private:
  QProcess process_;
};

// True when a cogitron owns its name on this bus already.
bool ServerRuns();

}  // namespace bench
