#pragma once
// SendingProcesses: which process sent a request, so that the job queues share their slots
// between processes rather than between bus connections: a program that opens more
// connections gets no more slots. The bus daemon is asked once per new connection, without
// waiting; until it has answered, that connection's requests wait here. A connection whose
// question failed is counted on its own. Used in the application's thread only.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace server {

class SendingProcesses {
 public:
  // Starts the question about `connection`; its answer must come back through Answered.
  // False when it could not be asked: the connection is then counted on its own.
  using Ask = std::function<bool(const std::string& connection)>;
  // At most `remembered` connections are remembered; the oldest is forgotten first (asked
  // again if it sends again).
  explicit SendingProcesses(Ask ask, size_t remembered = kRemembered);

  // What is run once the process of a connection is known: `key` names it for the queues.
  using Run = std::function<void(const std::string& key)>;
  // Runs `run` now when the process of `connection` is known, otherwise once it is answered.
  void WhenKnown(const std::string& connection, Run run);
  // The daemon's answer about `connection`: its process id, or nullopt when the question
  // failed. Runs what waited for it.
  void Answered(const std::string& connection, std::optional<uint32_t> pid);

  static constexpr size_t kRemembered = 4096;

 private:
  void Remember(const std::string& connection, std::string key);

  Ask ask_;
  size_t remembered_;
  std::map<std::string, std::string> keys_;        // connection -> key of its process
  std::deque<std::string> order_;                   // connections, oldest first
  std::map<std::string, std::vector<Run>> waiting_; // connections asked about, not answered
};

}  // namespace server
