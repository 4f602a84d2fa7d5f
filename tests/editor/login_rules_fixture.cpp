/*
 * Points the query directory at a store holding a trainer network of kTimingCount inputs, or skips
 * the test.
 */
#include "login_rules_fixture.h"

#include "platform/core/query.h"
#include "tests/typing/trainer_network_file.h"
#include "typing/recognition/typing_row.h"

namespace editor_test {

void LoginRules::SetUp() {
  platform::SetQueryDirectory(store_.Path());
  if (!typing_test::StoreTrainerNetwork(store_.PathOf("1734858000"), recognition::kTimingCount))
    GTEST_SKIP() << store_.Path() << " keeps no user attributes";
}

// Runs after a skipped SetUp too.
void LoginRules::TearDown() { platform::SetQueryDirectory(""); }

}  // namespace editor_test
