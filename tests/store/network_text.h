#pragma once
// Network files for the store tests: the text of a real (small, untrained) network, which the
// start-up repair reads as a network, followed by a marker that tells the files apart.
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/cogitron_network.h"

namespace store_test {

// The file text of a 2-1 network, then "\n#" and `marker`. The engine's reader stops at the
// end of the network and never reads the marker.
inline std::string NetworkText(const std::string& marker) {
  const int32_t sizes[] = {2, 1};
  Cogitron_Network network(0.45, 0.9, 2, sizes);
  std::ostringstream text;
  network.Enregistrement(text);
  text << "\n#" << marker;
  return text.str();
}

// The marker of a text written by NetworkText; any other text whole.
inline std::string MarkerOf(const std::string& text) {
  const size_t mark = text.rfind("\n#");
  return mark == std::string::npos ? text : text.substr(mark + 2);
}

}  // namespace store_test
