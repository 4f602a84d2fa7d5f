#pragma once
// Message: a 32-bit code and named fields. Each field has one type code and an ordered list of
// items; items keep the order in which they were added. A message received from another
// program or looper also knows who sent it and whether that sender waits for a reply.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/entry_ref.h"
#include "platform/core/rect.h"
#include "platform/core/status.h"
#include "platform/core/type_codes.h"

namespace platform {

// The identity of a running program on the bus (its unique connection name, ":1.42").
using team_id = std::string;

// Where the one reply to a waiting sender goes; set by the transport that delivered the message.
class ReplyChannel {
 public:
  virtual ~ReplyChannel() = default;
  // Sends the reply; called at most once.
  virtual status_t Send(const class Message& reply) = 0;
};

class Message {
 public:
  explicit Message(uint32_t what = 0);
  // Copies the code, the fields and the return address; a copy is never waited for
  // (the one reply belongs to the original).
  Message(const Message& other);
  Message& operator=(const Message& other);
  Message(Message&&) noexcept;
  Message& operator=(Message&&) noexcept;
  ~Message();

  uint32_t what = 0;

  // Appends one item; a field that exists with another type gives B_BAD_TYPE.
  status_t AddInt32(std::string_view name, int32_t value);
  status_t AddInt64(std::string_view name, int64_t value);
  status_t AddDouble(std::string_view name, double value);
  status_t AddFloat(std::string_view name, float value);
  status_t AddBool(std::string_view name, bool value);
  status_t AddString(std::string_view name, std::string_view value);
  status_t AddRect(std::string_view name, const Rect& value);
  status_t AddRef(std::string_view name, const EntryRef& value);
  // Appends one raw item of `size` bytes under `type`. With fixedSize, every item of the field
  // must have the size of its first item (B_BAD_VALUE otherwise).
  status_t AddData(std::string_view name, type_code type, const void* data, size_t size,
                   bool fixedSize = true);

  // Reads item `index`: B_NAME_NOT_FOUND when the field is missing, B_BAD_TYPE when it has
  // another type, B_BAD_INDEX when the item does not exist. `*value` is untouched on error.
  status_t FindInt32(std::string_view name, int32_t* value) const { return FindInt32(name, 0, value); }
  status_t FindInt32(std::string_view name, int32_t index, int32_t* value) const;
  status_t FindInt64(std::string_view name, int64_t* value) const { return FindInt64(name, 0, value); }
  status_t FindInt64(std::string_view name, int32_t index, int64_t* value) const;
  status_t FindDouble(std::string_view name, double* value) const { return FindDouble(name, 0, value); }
  status_t FindDouble(std::string_view name, int32_t index, double* value) const;
  status_t FindFloat(std::string_view name, float* value) const { return FindFloat(name, 0, value); }
  status_t FindFloat(std::string_view name, int32_t index, float* value) const;
  status_t FindBool(std::string_view name, bool* value) const { return FindBool(name, 0, value); }
  status_t FindBool(std::string_view name, int32_t index, bool* value) const;
  status_t FindString(std::string_view name, std::string* value) const { return FindString(name, 0, value); }
  status_t FindString(std::string_view name, int32_t index, std::string* value) const;
  status_t FindRect(std::string_view name, Rect* value) const { return FindRect(name, 0, value); }
  status_t FindRect(std::string_view name, int32_t index, Rect* value) const;
  status_t FindRef(std::string_view name, EntryRef* value) const { return FindRef(name, 0, value); }
  status_t FindRef(std::string_view name, int32_t index, EntryRef* value) const;
  // The bytes of item `index` of a field of type `type` (B_ANY_TYPE matches every type).
  // The span stays valid until the message is changed or destroyed.
  status_t FindData(std::string_view name, type_code type, int32_t index,
                    std::span<const std::byte>* data) const;

  // Overwrites item 0; fails (B_NAME_NOT_FOUND / B_BAD_TYPE) when there is no such item.
  status_t ReplaceInt32(std::string_view name, int32_t value);
  status_t ReplaceInt64(std::string_view name, int64_t value);
  status_t ReplaceDouble(std::string_view name, double value);
  status_t ReplaceFloat(std::string_view name, float value);
  status_t ReplaceBool(std::string_view name, bool value);
  status_t ReplaceString(std::string_view name, std::string_view value);
  status_t ReplaceRect(std::string_view name, const Rect& value);
  status_t ReplaceRef(std::string_view name, const EntryRef& value);

  // Type and item count of a field; B_NAME_NOT_FOUND when it is missing.
  status_t GetInfo(std::string_view name, type_code* type, int32_t* count) const;
  bool HasField(std::string_view name) const;
  int32_t CountFields() const;
  // Name of field `index` in the order fields were first added; empty when out of range.
  std::string FieldName(int32_t index) const;
  status_t RemoveField(std::string_view name);
  void MakeEmpty();  // removes every field; keeps the code

  // Binary form (docs/wire-format.md). Unflatten never reads past `bytes`, never trusts a
  // count beyond what the input can hold, and gives B_BAD_DATA for malformed input.
  std::vector<std::byte> Flatten() const;
  static status_t Unflatten(std::span<const std::byte> bytes, Message* out);
  // The number of fields the header of a flattened message announces, read without reading
  // the rest; nullopt when `bytes` do not start with a header of this format.
  static std::optional<uint32_t> FlattenedFieldCount(std::span<const std::byte> bytes);
  // The flattened layout's arithmetic, which Flatten itself uses: the bytes of the header, and
  // of a field named `name` of `count` items that hold `itemBytes` bytes in all (fixed-size:
  // count x the one item size; variable-size: the sum of the items' sizes).
  static constexpr size_t kFlattenedHeaderSize = 16;
  static size_t FlattenedFieldSize(std::string_view name, int64_t count, size_t itemBytes,
                                   bool fixedSize);

  // The bytes this message holds in memory: its fields and their bookkeeping (the index of
  // names, the end of every item of a variable-size field), names and items. Linear in the
  // number of fields.
  size_t MemoryBytes() const;

  // Delivery: set by the transport on a received message.
  bool IsSourceWaiting() const;
  // Sends the one reply to a waiting sender; B_BAD_VALUE when nobody waits or it was sent.
  status_t SendReply(const Message& reply);
  status_t SendReply(uint32_t what) { return SendReply(Message(what)); }
  // The sending program (empty for a message made in this program).
  const team_id& ReturnAddress() const { return return_address_; }
  // For transports: marks this message as received from `sender`, waited for through `reply`.
  void SetDelivery(team_id sender, std::shared_ptr<ReplyChannel> reply);

 private:
  struct Field;
  // Names hash to their field, so that a lookup costs the same whatever the field count.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  using NameIndex = std::unordered_map<std::string, size_t, NameHash, std::equal_to<>>;
  Field* FieldNamed(std::string_view name);
  const Field* FieldNamed(std::string_view name) const;
  // Appends `field`, whose name no field has yet.
  void AppendField(Field field);
  status_t ReplaceItem(std::string_view name, type_code type, std::span<const std::byte> item);

  std::vector<Field> fields_;  // in the order they were first added (the flattened order)
  NameIndex index_;            // name -> position in fields_
  team_id return_address_;
  std::shared_ptr<ReplyChannel> reply_;
};

}  // namespace platform
