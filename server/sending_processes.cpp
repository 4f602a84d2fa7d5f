/*
 * Maps a connection to a queue key and runs the callbacks that need it. WhenKnown runs a callback
 * at once on a remembered key, else parks it. Answered then settles the key, stores it and runs
 * those parked.
 */
#include "server/sending_processes.h"

#include <utility>

namespace server {
namespace {

std::string ProcessKey(uint32_t pid) { return "process " + std::to_string(pid); }
std::string ConnectionKey(const std::string& connection) { return "connection " + connection; }

}  // namespace

SendingProcesses::SendingProcesses(Ask ask, size_t remembered)
    : ask_(std::move(ask)), remembered_(remembered < 1 ? 1 : remembered) {}

void SendingProcesses::WhenKnown(const std::string& connection, Run run) {
  if (const auto known = keys_.find(connection); known != keys_.end()) {
    run(known->second);
    return;
  }
  auto [entry, isNew] = waiting_.try_emplace(connection);
  entry->second.push_back(std::move(run));
  // The callback is parked already, so a refused question runs it here under the connection's own
  // key.
  if (isNew && !ask_(connection)) Answered(connection, std::nullopt);
}

void SendingProcesses::Answered(const std::string& connection, std::optional<uint32_t> pid) {
  const auto entry = waiting_.find(connection);
  if (entry == waiting_.end()) return;  // answered already
  // Emptied before the loop, so a callback may call WhenKnown again without disturbing it.
  std::vector<Run> runs = std::move(entry->second);
  waiting_.erase(entry);
  const std::string key = pid ? ProcessKey(*pid) : ConnectionKey(connection);
  Remember(connection, key);
  for (Run& run : runs) run(key);
}

void SendingProcesses::Remember(const std::string& connection, std::string key) {
  // Only a new key joins order_, keeping one entry per connection; with a bound of 1, adding B
  // after A forgets A.
  if (keys_.insert_or_assign(connection, std::move(key)).second) order_.push_back(connection);
  while (order_.size() > remembered_) {
    keys_.erase(order_.front());
    order_.pop_front();
  }
}

}  // namespace server
