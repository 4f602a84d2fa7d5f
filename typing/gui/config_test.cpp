/*
 * Reports whether StoredNetworkPath succeeds, and discards the path it fills in.
 */
#include "typing/gui/config_test.h"

#include <string>

#include "typing/stored_network.h"

namespace typing {

bool ConfigTest() {
  std::string path;
  return StoredNetworkPath(&path) == platform::B_OK;
}

}  // namespace typing
