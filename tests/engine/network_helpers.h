#pragma once
// Small helpers shared by the engine tests.
#include <string>
#include <vector>

#include "engine/base_network.h"

namespace engine_test {

// The network's file text (its Enregistrement).
std::string File_Text(const Neurone_Sur_Un_Reseau& network);
// The text split at new lines (the last, empty piece after a final new line is dropped).
std::vector<std::string> Lines(const std::string& text);
// Sets every link weight of the network to w.
void Set_All_Weights(Base_Network& network, double w);

// A file in the test's temporary directory, removed with the object.
class Temp_File {
 public:
  explicit Temp_File(const std::string& content);
  ~Temp_File();
  Temp_File(const Temp_File&) = delete;
  Temp_File& operator=(const Temp_File&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace engine_test
