/*
 * Checks network files in two ways: the engine parses a whole network, while ReadLayerSizes reads
 * the numbers at the front itself.
 */
#include "store/network_file.h"

#include <fstream>
#include <sstream>

#include "engine/cogitron_network.h"
#include "engine/reseau_backpropagation.h"

namespace store {
namespace {

// More layers than any plausible network: a header claiming more is damage.
constexpr int32_t kMostLayers = 1000;

}  // namespace

bool IsReadableNetworkFile(const std::string& path) {
  const Cogitron_Network network(path);
  return network.Construction_Error().empty() && network.Recup_Nombre_Couche() >= 2;
}

std::vector<int32_t> ReadLayerSizes(const std::string& path) {
  std::ifstream file(path);
  int64_t identifier = 0;
  int32_t count = 0;
  // The count is bounded before it sizes the vector, since a negative one would become huge as
  // size_t. A header of 0 3 4 5 2 gives the sizes 4, 5 and 2.
  if (!(file >> identifier >> count) || count < 2 || count > kMostLayers) return {};
  std::vector<int32_t> layers(size_t(count), 0);
  for (int32_t& size : layers) {
    if (!(file >> size) || size < 1) return {};
  }
  return layers;
}

int32_t InputLayerSize(const std::string& content) {
  Reseau_Backpropagation engine;
  std::istringstream file(content);
  engine.Lecture(file);
  if (!engine.Construction_Error().empty()) return 0;
  return engine.Recup_NombreNeur_Dans_Couche(0);
}

}  // namespace store
