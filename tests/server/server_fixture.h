#pragma once
// A fixture that starts cogitron with a store of its own and lets tests start client peers.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "requests.h"
#include "server_harness.h"

namespace server_test {

inline constexpr const char* kOwnerA = "application/x-vnd.Cogitron-Test-Owner";
inline constexpr const char* kOwnerB = "application/x-vnd.Cogitron-Test-Other";
// kOwnerA with one letter in another case: another owner.
inline constexpr const char* kOwnerACase = "application/x-vnd.Cogitron-Test-owner";

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts a peer owning `signature`; it lives until the test ends.
  Peer& StartPeer(const std::string& signature);
  // Sends `request` from `peer`, checks the 'rslt' acknowledgement and gives the message that
  // answers it (code 0 when none came).
  platform::Message Ask(Peer& peer, const platform::Message& request);
  // Sends and checks only the acknowledgement.
  void ExpectAcknowledged(Peer& peer, const platform::Message& request);

  // Network files in the store directory (tagged or not), sorted by name.
  std::vector<std::string> NetworkFiles() const;
  // The "CORTEXA:Generation" of a file, when it has one.
  static std::optional<int32_t> Generation(const std::string& path);
  // The input layer size written in a network file.
  static int32_t InputSize(const std::string& path);

  ServerProcess server_;
  std::vector<std::unique_ptr<Peer>> peers_;
};

}  // namespace server_test
