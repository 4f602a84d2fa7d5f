// The binary form of a message; docs/wire-format.md describes the layout byte by byte.
#include <algorithm>
#include <bit>
#include <string_view>

#include "platform/core/message.h"
#include "platform/core/message_field.h"

namespace platform {

namespace {

constexpr std::byte kMagic[4] = {std::byte{'C'}, std::byte{'G'}, std::byte{'M'}, std::byte{'S'}};
constexpr uint16_t kVersion = 1;
constexpr size_t kHeaderSize = Message::kFlattenedHeaderSize;
constexpr uint8_t kFixedSizeFlag = 0x01;
// The smallest a field can be: name length, a one-byte name, type, flags, item count, and
// one item size (fixed-size fields) or the size of the first item (variable-size fields).
constexpr size_t kMinFieldSize = 4 + 1 + 4 + 1 + 4 + 4;

// Shifting works on the value, not on its memory, so the bytes come out lowest first on any host:
// 0x01020304 is stored as 04 03 02 01.
void PutU32(std::vector<std::byte>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(std::byte((value >> shift) & 0xff));
}

void PutU16(std::vector<std::byte>& out, uint16_t value) {
  out.push_back(std::byte(value & 0xff));
  out.push_back(std::byte(value >> 8));
}

// Items of numeric types are kept in host order in memory and travel little-endian.
// Puts the numbers of an item of `type` between host order and little-endian order (the
// same operation both ways); nothing to do on a little-endian host.
void SwapToOrFromLittleEndian(type_code type, std::span<std::byte> bytes) {
  if constexpr (std::endian::native == std::endian::big) {
    const size_t width = ScalarWidthOfType(type);
    // A width of 0 would keep the loop from advancing, and a width of 1 leaves nothing to reverse.
    if (width > 1)
      for (size_t at = 0; at + width <= bytes.size(); at += width)
        std::reverse(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + width));
  } else {
    (void)type;
    (void)bytes;
  }
}

// The bytes are appended first and swapped inside `out`, so the field they come from stays in host
// order. `bytes` must not point into `out`, because the insert may move its storage.
void PutItems(std::vector<std::byte>& out, type_code type, std::span<const std::byte> bytes) {
  const size_t first = out.size();
  out.insert(out.end(), bytes.begin(), bytes.end());
  SwapToOrFromLittleEndian(type, std::span<std::byte>(out).subspan(first));
}

// Reads the input front to back; every read checks the bytes that are left first.
class Reader {
 public:
  // Keeps only a view: the input must outlive the reader and the spans that Take hands out.
  explicit Reader(std::span<const std::byte> bytes) : bytes_(bytes) {}
  size_t Left() const { return bytes_.size() - pos_; }

  // Like the other reads, a failing one leaves both the position and the caller's value as they
  // were.
  bool U8(uint8_t* value) {
    if (Left() < 1) return false;
    *value = uint8_t(bytes_[pos_++]);
    return true;
  }
  bool U16(uint16_t* value) {
    if (Left() < 2) return false;
    *value = uint16_t(uint16_t(bytes_[pos_]) | uint16_t(bytes_[pos_ + 1]) << 8);
    pos_ += 2;
    return true;
  }
  bool U32(uint32_t* value) {
    if (Left() < 4) return false;
    uint32_t result = 0;
    // Goes from the highest byte down, so 04 03 02 01 in the input gives 0x01020304.
    for (int i = 3; i >= 0; --i) result = (result << 8) | uint32_t(bytes_[pos_ + size_t(i)]);
    *value = result;
    pos_ += 4;
    return true;
  }
  bool Take(size_t size, std::span<const std::byte>* out) {
    // Compares with what is left instead of adding `size` to the position, a sum that could wrap
    // around for a huge size.
    if (Left() < size) return false;
    *out = bytes_.subspan(pos_, size);
    pos_ += size;
    return true;
  }

 private:
  std::span<const std::byte> bytes_;
  size_t pos_ = 0;
};

}  // namespace

size_t Message::FlattenedFieldSize(std::string_view name, int64_t count, size_t itemBytes,
                                   bool fixedSize) {
  // Name length, name, type, flags, item count; then one item size (fixed-size) or one size
  // per item (variable-size), then the items.
  const size_t sizes = fixedSize ? 4 : 4 * size_t(std::max<int64_t>(count, 0));
  return 4 + name.size() + 4 + 1 + 4 + sizes + itemBytes;
}

std::vector<std::byte> Message::Flatten() const {
  size_t total = kHeaderSize;
  for (const Field& field : fields_) {
    total += FlattenedFieldSize(field.name, field.count, field.data.size(), field.fixed_size);
  }
  std::vector<std::byte> out;
  out.reserve(total);
  out.insert(out.end(), std::begin(kMagic), std::end(kMagic));
  PutU16(out, kVersion);
  PutU16(out, 0);
  PutU32(out, what);
  PutU32(out, uint32_t(fields_.size()));
  for (const Field& field : fields_) {
    PutU32(out, uint32_t(field.name.size()));
    const auto* name = reinterpret_cast<const std::byte*>(field.name.data());
    out.insert(out.end(), name, name + field.name.size());
    PutU32(out, field.type);
    out.push_back(std::byte(field.fixed_size ? kFixedSizeFlag : 0));
    PutU32(out, uint32_t(field.count));
    if (field.fixed_size) {
      PutU32(out, uint32_t(field.item_size));
      PutItems(out, field.type, field.data);
    } else {
      for (int32_t i = 0; i < field.count; ++i) {
        const std::span<const std::byte> item = field.Item(i);
        PutU32(out, uint32_t(item.size()));
        PutItems(out, field.type, item);
      }
    }
  }
  return out;
}

// Reads the header alone. The number is what the header claims and is not compared with the bytes
// that follow.
std::optional<uint32_t> Message::FlattenedFieldCount(std::span<const std::byte> bytes) {
  Reader in(bytes);
  std::span<const std::byte> magic;
  uint16_t version = 0, reserved = 0;
  uint32_t what_code = 0, field_count = 0;
  if (!in.Take(4, &magic) || !std::equal(magic.begin(), magic.end(), std::begin(kMagic)) ||
      !in.U16(&version) || version != kVersion || !in.U16(&reserved) || !in.U32(&what_code) ||
      !in.U32(&field_count))
    return std::nullopt;
  return field_count;
}

// Builds a local message and moves it to `out` only after the last byte is accounted for, so a
// failure leaves `*out` untouched.
status_t Message::Unflatten(std::span<const std::byte> bytes, Message* out) {
  if (out == nullptr) return B_BAD_VALUE;
  Reader in(bytes);
  std::span<const std::byte> magic;
  uint16_t version = 0, reserved = 0;
  uint32_t what_code = 0, field_count = 0;
  // Each read advances the reader, so the order of this chain is the order of the header's parts.
  if (!in.Take(4, &magic) || !std::equal(magic.begin(), magic.end(), std::begin(kMagic)) ||
      !in.U16(&version) || version != kVersion || !in.U16(&reserved) || reserved != 0 ||
      !in.U32(&what_code) || !in.U32(&field_count))
    return B_BAD_DATA;
  // Must come before the reserves, so that a short input cannot ask for a huge allocation. A field
  // takes at least 18 bytes: with 100 bytes left, a count above 5 is refused.
  if (field_count > in.Left() / kMinFieldSize) return B_BAD_DATA;

  Message message(what_code);
  message.fields_.reserve(field_count);
  message.index_.reserve(field_count);
  for (uint32_t f = 0; f < field_count; ++f) {
    uint32_t name_size = 0, type = 0, count = 0;
    uint8_t flags = 0;
    std::span<const std::byte> name;
    // Empty names and fields without items are refused, as kMinFieldSize assumes, and so is any
    // flag bit other than kFixedSizeFlag.
    if (!in.U32(&name_size) || name_size == 0 || !in.Take(name_size, &name) || !in.U32(&type) ||
        !in.U8(&flags) || (flags & ~kFixedSizeFlag) != 0 || !in.U32(&count) || count == 0 ||
        count > kMaxItemsPerField)
      return B_BAD_DATA;
    const std::string_view name_text(reinterpret_cast<const char*>(name.data()), name.size());
    // The index stores the position this field will get when it is pushed at the end of the loop.
    // A name seen before makes the insertion fail and the input bad.
    if (!message.index_.try_emplace(std::string(name_text), message.fields_.size()).second)
      return B_BAD_DATA;

    Field field;
    field.name = std::string(name_text);
    field.type = type;
    field.fixed_size = (flags & kFixedSizeFlag) != 0;
    field.count = int32_t(count);
    if (field.fixed_size) {
      uint32_t item_size = 0;
      std::span<const std::byte> items;
      // The zero check has to precede the division. Dividing avoids a product that could overflow:
      // with 10 bytes left and items of 4, a count above 2 fails.
      if (!in.U32(&item_size) || item_size == 0 || count > in.Left() / item_size ||
          !in.Take(size_t(count) * item_size, &items))
        return B_BAD_DATA;
      field.item_size = item_size;
      field.data.assign(items.begin(), items.end());
      // Swapped before the checks below, which therefore see the items in host order.
      SwapToOrFromLittleEndian(type, field.data);
      const bool needs_check = FixedSizeOfType(type) != 0 || type == B_STRING_TYPE ||
                               type == B_REF_TYPE;
      for (uint32_t i = 0; needs_check && i < count; ++i)
        if (ValidateItem(type, field.Item(int32_t(i))) != B_OK) return B_BAD_DATA;
    } else {
      // Every item brings at least its 4-byte size, which bounds what the count may claim.
      if (count > in.Left() / 4) return B_BAD_DATA;
      field.ends.reserve(count);
      for (uint32_t i = 0; i < count; ++i) {
        uint32_t item_size = 0;
        std::span<const std::byte> item;
        if (!in.U32(&item_size) || !in.Take(item_size, &item)) return B_BAD_DATA;
        // Remembered as an offset because the insert may move the data; the span over the new
        // bytes is taken only afterwards.
        const size_t begin = field.data.size();
        field.data.insert(field.data.end(), item.begin(), item.end());
        const std::span<std::byte> stored = std::span<std::byte>(field.data).subspan(begin);
        SwapToOrFromLittleEndian(type, stored);
        if (ValidateItem(type, stored) != B_OK) return B_BAD_DATA;
        // Holds where each item stops, so items of 3 and 5 bytes leave 3 and 8, and an item starts
        // where the one before it ended.
        field.ends.push_back(field.data.size());
      }
      // The items grew one by one; what they hold is kept at its size, no more.
      field.data.shrink_to_fit();
    }
    message.fields_.push_back(std::move(field));  // indexed above
  }
  // Bytes after the last field make the whole input bad.
  if (in.Left() != 0) return B_BAD_DATA;
  *out = std::move(message);
  return B_OK;
}

}  // namespace platform
