#pragma once
// A bus_peer process started by a test: waits for its lines, and ends it when the test ends.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace bus_test {

using namespace std::chrono_literals;

class PeerProcess {
 public:
  // Starts bus_peer owning `signature` (no argument when empty) in `environment`.
  explicit PeerProcess(const std::string& signature,
                       const QProcessEnvironment& environment =
                           QProcessEnvironment::systemEnvironment());
  ~PeerProcess();  // kills the peer when it still runs
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // The first line not yet taken that starts with `prefix` (earlier lines are skipped);
  // nullopt when none comes within `timeout` or the peer ends.
  std::optional<std::string> WaitForLine(const std::string& prefix,
                                         std::chrono::milliseconds timeout = 10s);
  // Waits for "ready <unique name>" and gives the unique name (empty on failure).
  std::string WaitUntilReady();
  // Waits for the process to end; its exit code, or nullopt when it still runs.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = 10s);

 private:
  // The first complete line read so far that starts with `prefix`, dropping earlier ones.
  std::optional<std::string> TakeLine(const std::string& prefix);

  QProcess process_;
  std::string buffer_;
};

// The pid of the connection `uniqueName` on the session bus (0 when unknown).
unsigned ProcessIdOf(const std::string& uniqueName);
// Waits until `pid` has ended (gone, or a zombie nobody reaps).
bool WaitForProcessEnd(unsigned pid, std::chrono::milliseconds timeout);
// Waits until the bus name of `signature` has an owner (or, with `owned` false, has none).
bool WaitForOwner(const std::string& signature, bool owned, std::chrono::milliseconds timeout);

}  // namespace bus_test
