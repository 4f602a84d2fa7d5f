#pragma once
// A fixture with one peer owning kPeerA, ready before each test and ended after it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "peer_codes.h"
#include "peer_process.h"

namespace bus_test {

class PeerATest : public ::testing::Test {
 protected:
  void SetUp() override {
    peer_ = std::make_unique<PeerProcess>(kPeerA);
    peer_name_ = peer_->WaitUntilReady();
    ASSERT_FALSE(peer_name_.empty()) << "bus_peer did not claim " << kPeerA;
  }

  std::unique_ptr<PeerProcess> peer_;
  std::string peer_name_;  // its unique name on the bus
};

}  // namespace bus_test
