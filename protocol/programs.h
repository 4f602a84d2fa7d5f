#pragma once
// The executables of this system's signatures, for starting them where no bus service file
// is installed. Programs that launch another one call RegisterPrograms at start-up; they
// link the platform library.
#include "platform/bus/roster.h"
#include "protocol/protocol.h"

namespace protocol {

inline void RegisterPrograms() {
  platform::roster::RegisterProgram(COGITRON_SIG, "cogitron");
  platform::roster::RegisterProgram(CLAVITO_SIG, "clavito");
  platform::roster::RegisterProgram(SCRIBIO_SIG, "scribio");
  platform::roster::RegisterProgram(COGITRON_CLI_SIG, "cogitron-cli");
}

}  // namespace protocol
