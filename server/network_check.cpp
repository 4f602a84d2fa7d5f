/*
 * Judges a network file by having the engine load it, keeping only the verdict.
 */
#include "server/network_check.h"

#include "engine/cogitron_network.h"

namespace server {

bool IsReadableNetworkFile(const std::string& path) {
  const Cogitron_Network network(path);
  return network.Construction_Error().empty() && network.Recup_Nombre_Couche() >= 2;
}

}  // namespace server
