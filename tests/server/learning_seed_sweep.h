#pragma once
// The server's learning of one request, as its learning job runs it (the codec's decoding, the
// server's patterns and pass bound, the engine's training), from each of many seeds of the
// initial weights: the server seeds them with the second its job starts, so a test that learns
// through the server meets any of them. Data that a test expects to be learned must converge
// from every seed.
#include <vector>

#include "platform/core/message.h"

namespace server_test {

// The seeds the sweeps draw: `count` consecutive seconds from a fixed second of 2027.
std::vector<unsigned> SweepSeeds(int count = 300);

// Of `seeds`, those from which the learning of the 'less' `request` does not converge (or is
// refused).
std::vector<unsigned> SeedsThatDoNotConverge(const platform::Message& request,
                                             const std::vector<unsigned>& seeds);

}  // namespace server_test
