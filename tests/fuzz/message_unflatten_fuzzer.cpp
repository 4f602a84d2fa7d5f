// Message::Unflatten on any bytes. A message that reads must flatten back to exactly the bytes
// it was read from (the format has one form per message), and that form must read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/core/message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  platform::Message message;
  if (platform::Message::Unflatten(bytes, &message) != platform::B_OK) return 0;

  const std::vector<std::byte> flat = message.Flatten();
  if (flat.size() != size || !std::equal(flat.begin(), flat.end(), bytes.begin())) {
    std::fprintf(stderr, "a message read from %zu bytes flattens to %zu other bytes\n", size,
                 flat.size());
    std::abort();
  }
  platform::Message again;
  if (platform::Message::Unflatten(flat, &again) != platform::B_OK) {
    std::fputs("a flattened message does not read back\n", stderr);
    std::abort();
  }
  // Every field's items are reachable through the ordinary readers.
  for (int32_t f = 0; f < message.CountFields(); ++f) {
    platform::type_code type = 0;
    int32_t count = 0;
    const std::string name = message.FieldName(f);
    if (message.GetInfo(name, &type, &count) != platform::B_OK || count < 1) std::abort();
    std::span<const std::byte> item;
    if (message.FindData(name, type, count - 1, &item) != platform::B_OK) std::abort();
  }
  return 0;
}
