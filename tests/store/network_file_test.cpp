/*
 * Puts a table of short network texts through one temporary file and compares the layer sizes read
 * from each with the expected list, which is empty for a text that is refused.
 */
#include "store/network_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(LayerSizes, ComeFromTheHeaderOrNotAtAll) {
  std::string directory = (std::filesystem::temp_directory_path() / "layer-sizes-XXXXXX").string();
  ASSERT_NE(::mkdtemp(directory.data()), nullptr);
  const struct {
    const char* content;
    std::vector<int32_t> layers;
  } cases[] = {
      {"0\n3\n17\n8\n1\n26\n144\n", {17, 8, 1}},
      {"12  2\t\n4\n\n2\n", {4, 2}},
      {"0\n3\n2\n2\n", {}},   // ends early
      {"0\n1\n2\n", {}},      // one layer
      {"0\n3\n2\n0\n1\n", {}},  // empty layer
      {"0\n3\n2\nx\n1\n", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    const std::string path = directory + "/n";
    // The unnamed stream closes at the end of this statement, so the text is flushed before it is
    // read.
    std::ofstream(path, std::ios::trunc) << c.content;
    EXPECT_EQ(store::ReadLayerSizes(path), c.layers) << c.content;
  }
  std::filesystem::remove_all(directory);
}

}  // namespace
