#pragma once
// The executables of this system's signatures, for starting them where no bus service file
// is installed. Programs that launch another one register each with
// platform::roster::RegisterProgram at start-up.
#include <array>

#include "protocol/protocol.h"

namespace protocol {

struct Program {
  const char* signature;
  const char* executable;
};

inline constexpr std::array<Program, 4> kPrograms = {{
    {COGITRON_SIG, "cogitron"},
    {CLAVITO_SIG, "clavito"},
    {SCRIBIO_SIG, "scribio"},
    {COGITRON_CLI_SIG, "cogitron-cli"},
}};

}  // namespace protocol
