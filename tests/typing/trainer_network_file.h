#pragma once
// A trained-looking network of `inputs`-8-1 written at `path` and tagged as the trainer's
// `generation` (0 the newest), as the server stores one: for tests that need a stored network
// without running the server. False when the file system keeps no user attributes (the test
// skips).
#include <cstdint>
#include <string>

namespace typing_test {

bool StoreTrainerNetwork(const std::string& path, int32_t inputs, int32_t generation = 0);

}  // namespace typing_test
