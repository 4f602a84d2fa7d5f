/*
 * Turns a network into text, cuts text into lines, sets link weights in bulk and keeps short-lived
 * files on disk for the engine tests.
 */
#include "network_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace engine_test {

std::string File_Text(const Neurone_Sur_Un_Reseau& network) {
  std::ostringstream out;
  network.Enregistrement(out);
  return out.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void Set_All_Weights(Base_Network& network, double w) {
  // Writes slot 0 only; whatever slot 1 of each link holds is left as it was.
  for (int k = 0; k < network.Link_Count(); ++k) network.Link_At(k)->MAJ_Valeur(w, 0);
}

Temp_File::Temp_File(const std::string& content) {
  static std::atomic<int> serial{0};
  // The process id separates test programs running at once, and the atomic counter separates
  // objects within one program.
  path_ = (std::filesystem::temp_directory_path() /
           ("engine_test_" + std::to_string(::getpid()) + "_" + std::to_string(serial++)))
              .string();
  // The unnamed stream is destroyed at the end of this statement, so the content is written out
  // before the constructor returns.
  std::ofstream(path_, std::ios::binary) << content;
}

Temp_File::~Temp_File() { std::remove(path_.c_str()); }

}  // namespace engine_test
