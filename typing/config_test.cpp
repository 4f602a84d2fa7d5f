#include "typing/config_test.h"

#include <optional>
#include <string>

#include "typing/stored_network.h"

namespace typing {

bool ConfigTest() {
  // A store that cannot be asked holds no network the trainer could test with.
  const platform::Result<std::optional<std::string>> path = StoredNetworkPath();
  return path.ok() && path->has_value();
}

}  // namespace typing
