// The process-wide values of the platform outlive the destruction of static objects: a
// detached worker thread (a job of the server) may still use them while the process exits.
// This program uses them from an exit handler that runs after every static object made in
// main has been destroyed; under AddressSanitizer a destroyed value is reported at once.
#include <cstdlib>
#include <cstdio>
#include <string>

#include "platform/core/query.h"
#include "platform/core/storage.h"

namespace {

const std::string kDirectory = "/a/directory/name/longer/than/any/short/string/keeps";
constexpr platform::dev_t kDevice = 7;
constexpr const char* kIndex = "ExitTest:Index";

void UseThePlatformDuringExit() {
  platform::type_code type = 0;
  const bool fine = platform::QueryDirectory() == kDirectory &&
                    platform::fs_stat_index(kDevice, kIndex, &type) == platform::B_OK &&
                    type == platform::B_INT32_TYPE;
  (void)platform::SystemAttributeFileSystem().SupportsUserAttributes("/");
  if (!fine) std::fprintf(stderr, "a process-wide value was lost during exit\n");
  std::_Exit(fine ? 0 : 1);
}

}  // namespace

int main() {
  // Registered before the values are first made, so it runs after they would be destroyed.
  std::atexit(UseThePlatformDuringExit);
  platform::SetQueryDirectory(kDirectory);
  if (platform::fs_create_index(kDevice, kIndex, platform::B_INT32_TYPE, 0) != platform::B_OK)
    return 1;
  (void)platform::SystemAttributeFileSystem();
  return 0;
}
