#pragma once
// Internal to the message implementation: how one field keeps its items, and which item
// layouts the standard types require. Not for use outside platform/.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/message.h"

namespace platform {

// The most items a field can hold, and the largest item: counts and sizes travel as 32 bits.
inline constexpr size_t kMaxItemsPerField = INT32_MAX;
inline constexpr size_t kMaxItemSize = UINT32_MAX;

// A field's items live back to back in one buffer. A fixed-size field knows its item size;
// a variable-size field keeps the end offset of every item.
struct Message::Field {
  std::string name;
  type_code type = 0;
  bool fixed_size = false;
  size_t item_size = 0;          // fixed-size fields only
  std::vector<std::byte> data;   // every item, in order
  std::vector<size_t> ends;      // variable-size fields only: end of item i in `data`
  int32_t count = 0;

  std::span<const std::byte> Item(int32_t index) const;
  // Appends one item; B_BAD_VALUE when a fixed-size field gets another size.
  status_t Append(std::span<const std::byte> item);
  // Overwrites item 0 (the field has at least one item).
  status_t ReplaceFirst(std::span<const std::byte> item);
};

// The byte size that items of a standard fixed-layout type must have; 0 for types whose
// items may have any size (strings, refs, raw data).
size_t FixedSizeOfType(type_code type);
// B_OK when `item` is a well-formed item of `type` (for example a string item ends in NUL,
// a double item holds one or more doubles); B_BAD_VALUE otherwise. Raw and unknown types
// accept any bytes.
status_t ValidateItem(type_code type, std::span<const std::byte> item);
// The width of the numbers an item of `type` is made of (4 for int32, float and rect,
// 8 for int64 and double), so that they can be put into little-endian order; 0 for bytes.
size_t ScalarWidthOfType(type_code type);

}  // namespace platform
