#pragma once
// Connections of this test process to the session bus, each owning a signature of its own and
// taking messages as an application does: a flood from many connections of ONE process. Each
// connection sends its requests to cogitron one after the other, the next once the previous
// one is acknowledged, and counts the acknowledgements and the answers that reach it. The
// connections' objects live in the thread that owns the bus connections, where every message
// they get is released (platform/bus/bus_thread.h); the counts are read from any thread.
#include <QByteArray>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace load_test {

class FloodConnections {
 public:
  // `count` connections owning `prefix` + their index.
  FloodConnections(const std::string& prefix, int count);
  ~FloodConnections();
  FloodConnections(const FloodConnections&) = delete;
  FloodConnections& operator=(const FloodConnections&) = delete;

  // Connects and claims the names; false when one of them failed.
  bool Open();
  int Count() const { return int(links_.size()); }
  const std::string& Signature(int i) const;

  // Queues a request to be sent to cogitron from connection `i`: `make` gives its flattened
  // bytes when its turn comes, so that only the requests on their way are held.
  using MakeBytes = std::function<QByteArray()>;
  void Send(int i, MakeBytes make);

  struct Counts {
    int sent = 0;
    int acknowledged = 0;
    int refused = 0;           // sends answered with an error
    int answers = 0;           // messages that reached the connections
    int think_answers = 0;     // of them 'thok'
    int errors = 0;            // of them 'boko'
    qint64 last_answer_ms = -1;  // since the first send
  };
  Counts Totals() const;

 private:
  class Inbox;
  struct Link;
  void SendNext(Link& link);

  std::vector<std::unique_ptr<Link>> links_;
  mutable std::mutex mutex_;
  Counts counts_;
  QElapsedTimer clock_;
  friend class Inbox;
};

}  // namespace load_test
