#pragma once
// The login's own rules without a bus: a store of this test holding a network of the trainer
// (17 inputs, tagged as the server tags one), and a folder for the count of refused logins.
// The login attempt's request goes to the test, not to a server; SaveTrainingProfile
// (training_profile.h) enrols a profile for that network.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "tests/platform/temporary_store.h"
#include "training_profile.h"

namespace editor_test {

class LoginRules : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  platform_test::TemporaryStore store_;
  // The count of refused logins of this test alone.
  QTemporaryDir tries_;
};

}  // namespace editor_test
