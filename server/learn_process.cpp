#include "server/learn_process.h"

namespace server {

int32_t LearnProcess(Job) { return -1; }

}  // namespace server
