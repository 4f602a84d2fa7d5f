#include "server/think_process.h"

namespace server {

int32_t ThinkProcess(Job) { return -1; }

}  // namespace server
