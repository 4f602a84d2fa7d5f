// Writes the binary seeds of the fuzz corpora: flattened requests as the clients build them,
// other messages, and network files as the learning job writes them. The text seeds are
// written by hand. Run after a change of the wire format or of the network file:
//   build-fuzz/seed_writer tests/fuzz/corpus
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/cogitron_network.h"
#include "platform/core/message.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"

namespace {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& path, const std::vector<std::byte>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

platform::Message Learn(std::vector<int32_t> layers, int patterns, double tolerance) {
  protocol::LearnRequest learning;
  learning.learning_rate = 0.45;
  learning.momentum_term = 0.9;
  learning.tolerance = tolerance;
  learning.owner = protocol::CLAVITO_SIG;
  learning.layers = layers;
  for (int k = 0; k < patterns; ++k) {
    std::vector<double> in(size_t(layers.front()));
    for (size_t i = 0; i < in.size(); ++i) in[i] = double((k + int(i)) % 3) / 2.0;
    learning.inputs.push_back(in);
    learning.outputs.push_back(std::vector<double>(size_t(layers.back()), k % 2));
  }
  // Its own requests are well formed: a failure here is a fault of the program.
  platform::Result<platform::Message> encoded = protocol::EncodeLearnRequest(learning);
  if (!encoded.ok()) std::abort();
  platform::Message message = std::move(encoded).value();
  return message;
}

platform::Message Think(int vectors, bool addressed) {
  protocol::ThinkRequest thinking;
  thinking.owner = protocol::CLAVITO_SIG;
  if (addressed) {
    thinking.receiver = protocol::SCRIBIO_SIG;
    thinking.generation = -2;
  } else {
    thinking.generation.reset();
  }
  for (int k = 0; k < vectors; ++k) thinking.inputs.push_back(std::vector<double>{0.25 * k, 0.5, 1.0});
  // Its own requests are well formed: a failure here is a fault of the program.
  platform::Result<platform::Message> encoded = protocol::EncodeThinkRequest(thinking);
  if (!encoded.ok()) std::abort();
  platform::Message message = std::move(encoded).value();
  return message;
}

platform::Message EveryType() {
  platform::Message message(platform::FourCC("seed"));
  message.AddInt32("int32", -7);
  message.AddInt64("int64", int64_t(1) << 40);
  message.AddDouble("double", 0.125);
  message.AddFloat("float", -2.5f);
  message.AddBool("bool", true);
  message.AddString("string", "application/x-vnd.Halvane_Clavito");
  message.AddString("string", "");
  message.AddRect("rect", platform::Rect{1, 2, 30, 40});
  message.AddRef("ref", platform::EntryRef{"/tmp", "file.txt"});
  const unsigned char raw[3] = {1, 2, 3};
  message.AddData("raw", platform::B_RAW_TYPE, raw, 3, false);
  message.AddData("raw", platform::B_RAW_TYPE, raw, 1, false);
  return message;
}

void WriteNetwork(const fs::path& path, std::vector<int32_t> layers) {
  std::srand(1);
  Cogitron_Network network(0.45, 0.9, int32_t(layers.size()), layers.data());
  fs::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::trunc);
  network.Enregistrement(file);
}

}  // namespace

// A wide message with a long field of empty items, under 1 MB: the shapes that cost the
// reader most per byte (a field's bookkeeping, an item's end offset).
platform::Message ManyFieldsAndEmptyItems() {
  platform::Message message(protocol::MSG_THINK);
  for (int f = 0; f < 4000; ++f) message.AddBool("f" + std::to_string(f), f % 2 == 0);
  for (int i = 0; i < 200000; ++i) message.AddData("empty", platform::B_RAW_TYPE, "", 0, false);
  return message;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: seed_writer CORPUS_DIR\n", stderr);
    return 2;
  }
  const fs::path corpus = argv[1];
  const std::vector<std::pair<std::string, platform::Message>> requests = {
      {"learn-3-2-1", Learn({3, 2, 1}, 4, 0.25)},
      {"learn-2-2-2-1", Learn({2, 2, 2, 1}, 2, 0.1)},
      {"think-one", Think(1, false)},
      {"think-addressed", Think(3, true)},
      {"acknowledgement", protocol::EncodeAcknowledgement()},
      {"error", protocol::EncodeError(protocol::ERR_TOLERANCE)},
  };
  for (const auto& [name, message] : requests) {
    WriteBytes(corpus / "request" / name, message.Flatten());
    WriteBytes(corpus / "message_unflatten" / name, message.Flatten());
  }
  WriteBytes(corpus / "message_unflatten" / "every-type", EveryType().Flatten());
  WriteBytes(corpus / "message_unflatten" / "many-fields-and-empty-items",
             ManyFieldsAndEmptyItems().Flatten());
  WriteNetwork(corpus / "network_file" / "network-3-2-1", {3, 2, 1});
  WriteNetwork(corpus / "network_file" / "network-4-3-2-1", {4, 3, 2, 1});
  return 0;
}
