#include "tests/typing/trainer_network_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "engine/cogitron_network.h"
#include "platform/core/storage.h"
#include "protocol/protocol.h"
#include "store/schema.h"

namespace typing_test {

bool StoreTrainerNetwork(const std::string& path, int32_t inputs, int32_t generation) {
  {
    const int32_t sizes[] = {inputs, 8, 1};
    Cogitron_Network network(0.45, 0.9, 3, sizes);
    if (!network.Construction_Error().empty()) return false;
    std::ofstream file(path);
    network.Enregistrement(file);
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const int64_t id = 0;
  const std::string owner = protocol::CLAVITO_SIG;
  const bool tagged =
      platform::fs_write_attr(fd, store::ATTR_GENERATION, store::ATTR_GENERATION_TYPE, 0,
                              &generation, 4) == 4 &&
      platform::fs_write_attr(fd, store::ATTR_SIGN_APP, store::ATTR_SIGN_APP_TYPE, 0,
                              owner.c_str(), owner.size() + 1) == ssize_t(owner.size() + 1) &&
      platform::fs_write_attr(fd, store::ATTR_ID, store::ATTR_ID_TYPE, 0, &id, 8) == 8;
  ::close(fd);
  return tagged;
}

}  // namespace typing_test
