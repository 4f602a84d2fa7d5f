// The network file reader, as the thinking job uses it: the server's network is built from a
// file of any content. A file that reads must run, and must write out a text that reads again
// into a network that writes the very same text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/cogitron_network.h"

namespace {

// One scratch file for the whole run, removed at exit. It lives in memory when it can: a
// file truncated and written again on a disk is flushed at every close.
std::string ScratchFolder() {
  if (const char* tmp = std::getenv("FUZZ_SCRATCH"); tmp != nullptr && tmp[0] != '\0') return tmp;
  if (::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
}

const std::string& ScratchPath() {
  static const std::string path = [] {
    std::string pattern = ScratchFolder() + "/cogitron-network-fuzz.XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) std::abort();
    ::close(fd);
    std::atexit([] { ::unlink(ScratchPath().c_str()); });
    return pattern;
  }();
  return path;
}

void WriteScratch(const char* data, size_t size) {
  std::ofstream file(ScratchPath(), std::ios::binary | std::ios::trunc);
  file.write(data, std::streamsize(size));
}

std::string TextOf(const Cogitron_Network& network) {
  std::ostringstream text;
  network.Enregistrement(text);
  return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteScratch(reinterpret_cast<const char*>(data), size);
  Cogitron_Network network(ScratchPath());
  if (!network.Construction_Error().empty()) return 0;
  const int layers = network.Recup_Nombre_Couche();
  if (layers < 2) return 0;

  // One forward run over inputs of 0.5, as a thinking request does.
  const int inputs = network.Recup_NombreNeur_Dans_Couche(0);
  const int outputs = network.Recup_NombreNeur_Dans_Couche(layers - 1);
  for (int i = 0; i < inputs; ++i) network.MAJ_Valeur(0.5, i);
  network.Run(0);
  for (int j = 0; j < outputs; ++j) (void)network.Recup_Valeur(j);

  const std::string text = TextOf(network);
  WriteScratch(text.data(), text.size());
  Cogitron_Network again(ScratchPath());
  if (!again.Construction_Error().empty()) {
    std::fprintf(stderr, "a network's own file does not read back: %s\n",
                 again.Construction_Error().c_str());
    std::abort();
  }
  if (TextOf(again) != text) {
    std::fputs("a network read from its own file writes another file\n", stderr);
    std::abort();
  }
  return 0;
}
