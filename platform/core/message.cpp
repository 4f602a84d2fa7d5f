/*
 * Stores named, typed items as raw bytes and reads them back as C++ values. Typed adders turn a
 * value into bytes for AddData, which checks the layout before the field appends them; typed
 * finders go through FindData, which checks name, type and index, and then copy the bytes out.
 * Fields sit in a vector in the order they were added while a hash index maps names to positions,
 * so adding or removing a field must update both. A reply channel passes along with a move, stays
 * behind on a copy and is used up by the first reply.
 */
#include "platform/core/message.h"

#include <algorithm>
#include <cstring>

#include "platform/core/message_field.h"

namespace platform {

namespace {

// Views the value's own bytes without copying them, so the value must outlive the span.
template <typename T>
std::span<const std::byte> BytesOf(const T& value) {
  return std::as_bytes(std::span<const T, 1>(&value, 1));
}

template <typename T>
T ValueFrom(std::span<const std::byte> item) {
  T value;
  // Copying avoids a misaligned read, since an item may start at any offset in the byte buffer.
  // The item must hold at least sizeof(T) bytes; for an item of several doubles this yields the
  // first.
  std::memcpy(&value, item.data(), sizeof(T));
  return value;
}

std::vector<std::byte> StringItem(std::string_view value) {
  // The extra zero byte is the terminator that ValidateItem demands, so an empty string still
  // makes a one-byte item.
  std::vector<std::byte> item(value.size() + 1, std::byte{0});
  std::memcpy(item.data(), value.data(), value.size());
  return item;
}

// A ref item is "directory\0name\0": paths hold no NUL, so the two parts stay apart.
status_t RefItem(const EntryRef& ref, std::vector<std::byte>* item) {
  if (ref.directory.find('\0') != std::string::npos || ref.name.find('\0') != std::string::npos)
    return B_BAD_VALUE;
  // The zero fill supplies both terminators. Directory "/a" with name "b" takes 2 + 1 + 2 = 5
  // bytes, with NULs at offsets 2 and 4.
  item->assign(ref.directory.size() + ref.name.size() + 2, std::byte{0});
  std::memcpy(item->data(), ref.directory.data(), ref.directory.size());
  std::memcpy(item->data() + ref.directory.size() + 1, ref.name.data(), ref.name.size());
  return B_OK;
}

// Relies on the item having exactly two NULs, the second one last, as ValidateItem requires. For
// "/a\0b\0" the split is 2 and the name gets 5 - 2 - 2 = 1 byte, "b".
EntryRef RefFrom(std::span<const std::byte> item) {
  const char* text = reinterpret_cast<const char*>(item.data());
  const std::string_view all(text, item.size());
  const size_t split = all.find('\0');
  return EntryRef{std::string(all.substr(0, split)),
                  std::string(all.substr(split + 1, all.size() - split - 2))};
}

}  // namespace

size_t FixedSizeOfType(type_code type) {
  switch (type) {
    case B_INT32_TYPE: return sizeof(int32_t);
    case B_INT64_TYPE: return sizeof(int64_t);
    case B_DOUBLE_TYPE: return sizeof(double);
    case B_FLOAT_TYPE: return sizeof(float);
    case B_BOOL_TYPE: return 1;
    case B_RECT_TYPE: return 4 * sizeof(float);
    default: return 0;
  }
}

// Gives the width of one number rather than of the item: a rect is 16 bytes but is made of 4-byte
// floats. Types without such numbers, bool and string among them, give 0.
size_t ScalarWidthOfType(type_code type) {
  switch (type) {
    case B_INT32_TYPE:
    case B_FLOAT_TYPE:
    case B_RECT_TYPE: return 4;
    case B_INT64_TYPE:
    case B_DOUBLE_TYPE: return 8;
    default: return 0;
  }
}

status_t ValidateItem(type_code type, std::span<const std::byte> item) {
  if (item.size() > kMaxItemSize) return B_BAD_VALUE;
  // A double item may be a vector: one or more doubles back to back (learning and thinking
  // requests carry each input and output vector as one item).
  if (type == B_DOUBLE_TYPE) {
    // Emptiness needs its own test because 0 is also a multiple of 8. An item of 24 bytes passes
    // as three doubles, while 12 bytes fails.
    return !item.empty() && item.size() % sizeof(double) == 0 ? B_OK : B_BAD_VALUE;
  }
  if (const size_t fixed = FixedSizeOfType(type); fixed != 0) {
    if (item.size() != fixed) return B_BAD_VALUE;
    if (type == B_BOOL_TYPE && item[0] != std::byte{0} && item[0] != std::byte{1})
      return B_BAD_VALUE;
    return B_OK;
  }
  if (type == B_STRING_TYPE) {
    // Just the last byte is checked, so a string may hold further NULs inside.
    return !item.empty() && item.back() == std::byte{0} ? B_OK : B_BAD_VALUE;
  }
  if (type == B_REF_TYPE) {
    if (item.size() < 2 || item.back() != std::byte{0}) return B_BAD_VALUE;
    // Exactly two NULs, one of them last, leave a single possible split between directory and
    // name. Two empty parts give the two-byte minimum.
    return std::count(item.begin(), item.end(), std::byte{0}) == 2 ? B_OK : B_BAD_VALUE;
  }
  return B_OK;
}

// Does no range check of its own: the index must already lie in 0 to count - 1, which FindData
// ensures.
std::span<const std::byte> Message::Field::Item(int32_t index) const {
  const size_t i = size_t(index);
  if (fixed_size) return std::span<const std::byte>(data).subspan(i * item_size, item_size);
  // An item begins where the previous one ends. With ends {3, 7}, item 1 starts at 3 and is 4
  // bytes long.
  const size_t begin = i == 0 ? 0 : ends[i - 1];
  return std::span<const std::byte>(data).subspan(begin, ends[i] - begin);
}

status_t Message::Field::Append(std::span<const std::byte> item) {
  // Refusing here also keeps the signed 32-bit count from overflowing.
  if (size_t(count) >= kMaxItemsPerField) return B_NO_MEMORY;
  if (fixed_size) {
    if (count == 0) {
      // The first item settles the size for the whole field, and a size of zero is refused. A
      // field whose first item is three doubles therefore rejects a later single double.
      if (item.empty()) return B_BAD_VALUE;
      item_size = item.size();
    } else if (item.size() != item_size) {
      return B_BAD_VALUE;
    }
  }
  data.insert(data.end(), item.begin(), item.end());
  // Must follow the insert, because the buffer's new size is the end offset of the item just
  // added.
  if (!fixed_size) ends.push_back(data.size());
  ++count;
  return B_OK;
}

status_t Message::Field::ReplaceFirst(std::span<const std::byte> item) {
  if (count == 0) return B_BAD_INDEX;
  if (fixed_size) {
    if (item.size() != item_size) return B_BAD_VALUE;
    std::copy(item.begin(), item.end(), data.begin());
    return B_OK;
  }
  // A new length moves the items behind the first, so each stored end shifts by the difference.
  // Replacing 3 bytes by 5 turns ends {3, 7} into {5, 9}. Subtracting first cannot wrap, as no end
  // is smaller than the first.
  const size_t old_size = ends[0];
  data.erase(data.begin(), data.begin() + std::ptrdiff_t(old_size));
  data.insert(data.begin(), item.begin(), item.end());
  for (size_t& end : ends) end = end - old_size + item.size();
  return B_OK;
}

Message::Message(uint32_t what_code) : what(what_code) {}

Message::Message(const Message& other)
    : what(other.what),
      fields_(other.fields_),
      index_(other.index_),
      return_address_(other.return_address_) {}

Message& Message::operator=(const Message& other) {
  // Without this guard, assigning a message to itself would drop its own reply channel.
  if (this != &other) {
    what = other.what;
    fields_ = other.fields_;
    index_ = other.index_;
    return_address_ = other.return_address_;
    // The target's fields now belong to another message, so it also gives up any reply it still
    // owed.
    reply_.reset();
  }
  return *this;
}

// Moving hands over the reply channel, so the new object is the one that can answer. These members
// are defined here because Field is still incomplete in the header.
Message::Message(Message&&) noexcept = default;
Message& Message::operator=(Message&&) noexcept = default;
Message::~Message() = default;

// The pointer refers into the field vector, so adding or removing a field can invalidate it.
Message::Field* Message::FieldNamed(std::string_view name) {
  const auto found = index_.find(name);
  return found == index_.end() ? nullptr : &fields_[found->second];
}

const Message::Field* Message::FieldNamed(std::string_view name) const {
  const auto found = index_.find(name);
  return found == index_.end() ? nullptr : &fields_[found->second];
}

void Message::AppendField(Field field) {
  // The index entry comes first: the size before the push is the new field's position, and the
  // name must be read before the field is moved from.
  index_.emplace(field.name, fields_.size());
  fields_.push_back(std::move(field));
}

size_t Message::MemoryBytes() const {
  // A node of the name index: the key's string, the position, the link to the next node and
  // the cached hash, and its bucket.
  constexpr size_t kIndexNode = sizeof(NameIndex::value_type) + 3 * sizeof(void*);
  size_t bytes = sizeof(Message) + fields_.capacity() * sizeof(Field);
  for (const Field& field : fields_) {
    // A capacity of up to 15 is counted as stored inside the string object, a larger one as a heap
    // block with room for the NUL. A capacity of 20 adds 2 * 21 = 42 bytes for the two copies.
    const size_t name_heap = field.name.capacity() > 15 ? field.name.capacity() + 1 : 0;
    bytes += 2 * name_heap + kIndexNode;  // the field's name and the index's copy
    bytes += field.data.capacity() + field.ends.capacity() * sizeof(size_t);
  }
  return bytes;
}

status_t Message::AddData(std::string_view name, type_code type, const void* data, size_t size,
                          bool fixedSize) {
  if (name.empty() || (data == nullptr && size != 0)) return B_BAD_VALUE;
  const std::span<const std::byte> item(static_cast<const std::byte*>(data), size);
  // Validation precedes the lookup, so a malformed item gives B_BAD_VALUE even when the field's
  // type differs as well.
  if (const status_t valid = ValidateItem(type, item); valid != B_OK) return valid;
  if (Field* field = FieldNamed(name)) {
    if (field->type != type) return B_BAD_TYPE;
    // The existing field keeps the layout chosen when it was created; fixedSize is ignored here.
    return field->Append(item);
  }
  Field field;
  field.name = std::string(name);
  field.type = type;
  field.fixed_size = fixedSize;
  // The field is filled before it joins the message, so a refused first item leaves no empty field
  // behind.
  if (const status_t added = field.Append(item); added != B_OK) return added;
  AppendField(std::move(field));
  return B_OK;
}

status_t Message::AddInt32(std::string_view name, int32_t value) {
  return AddData(name, B_INT32_TYPE, &value, sizeof value, true);
}
status_t Message::AddInt64(std::string_view name, int64_t value) {
  return AddData(name, B_INT64_TYPE, &value, sizeof value, true);
}
status_t Message::AddDouble(std::string_view name, double value) {
  return AddData(name, B_DOUBLE_TYPE, &value, sizeof value, true);
}
status_t Message::AddFloat(std::string_view name, float value) {
  return AddData(name, B_FLOAT_TYPE, &value, sizeof value, true);
}
status_t Message::AddBool(std::string_view name, bool value) {
  const uint8_t byte = value ? 1 : 0;
  return AddData(name, B_BOOL_TYPE, &byte, 1, true);
}
status_t Message::AddString(std::string_view name, std::string_view value) {
  const std::vector<std::byte> item = StringItem(value);
  return AddData(name, B_STRING_TYPE, item.data(), item.size(), false);
}
status_t Message::AddRect(std::string_view name, const Rect& value) {
  const float edges[4] = {value.left, value.top, value.right, value.bottom};
  return AddData(name, B_RECT_TYPE, edges, sizeof edges, true);
}
status_t Message::AddRef(std::string_view name, const EntryRef& value) {
  std::vector<std::byte> item;
  if (const status_t made = RefItem(value, &item); made != B_OK) return made;
  return AddData(name, B_REF_TYPE, item.data(), item.size(), false);
}

status_t Message::FindData(std::string_view name, type_code type, int32_t index,
                           std::span<const std::byte>* data) const {
  const Field* field = FieldNamed(name);
  if (field == nullptr) return B_NAME_NOT_FOUND;
  // The type is compared before the index, so a wrong type is reported even for an index out of
  // range.
  if (type != B_ANY_TYPE && field->type != type) return B_BAD_TYPE;
  if (index < 0 || index >= field->count) return B_BAD_INDEX;
  if (data != nullptr) *data = field->Item(index);
  return B_OK;
}

namespace {

// Reads item `index` of a fixed-layout field into a value of its C++ type.
template <typename T>
status_t FindScalar(const Message& message, std::string_view name, type_code type, int32_t index,
                    T* value) {
  std::span<const std::byte> item;
  const status_t found = message.FindData(name, type, index, &item);
  if (found != B_OK) return found;
  if (value != nullptr) *value = ValueFrom<T>(item);
  return B_OK;
}

}  // namespace

status_t Message::FindInt32(std::string_view name, int32_t index, int32_t* value) const {
  return FindScalar(*this, name, B_INT32_TYPE, index, value);
}
status_t Message::FindInt64(std::string_view name, int32_t index, int64_t* value) const {
  return FindScalar(*this, name, B_INT64_TYPE, index, value);
}
status_t Message::FindDouble(std::string_view name, int32_t index, double* value) const {
  return FindScalar(*this, name, B_DOUBLE_TYPE, index, value);
}
status_t Message::FindFloat(std::string_view name, int32_t index, float* value) const {
  return FindScalar(*this, name, B_FLOAT_TYPE, index, value);
}
status_t Message::FindBool(std::string_view name, int32_t index, bool* value) const {
  // Reads a byte rather than a bool, matching the one-byte form AddBool stores whatever the size
  // of bool.
  uint8_t byte = 0;
  const status_t found = FindScalar(*this, name, B_BOOL_TYPE, index, &byte);
  if (found == B_OK && value != nullptr) *value = byte != 0;
  return found;
}
status_t Message::FindString(std::string_view name, int32_t index, std::string* value) const {
  std::span<const std::byte> item;
  const status_t found = FindData(name, B_STRING_TYPE, index, &item);
  if (found != B_OK) return found;
  // Leaves out the terminating NUL. The subtraction needs an item of at least one byte, which
  // ValidateItem guarantees for strings.
  if (value != nullptr) value->assign(reinterpret_cast<const char*>(item.data()), item.size() - 1);
  return B_OK;
}
status_t Message::FindRect(std::string_view name, int32_t index, Rect* value) const {
  std::span<const std::byte> item;
  const status_t found = FindData(name, B_RECT_TYPE, index, &item);
  if (found != B_OK) return found;
  if (value != nullptr) {
    float edges[4];
    // The edges come back in the order AddRect wrote them: left, top, right, bottom.
    std::memcpy(edges, item.data(), sizeof edges);
    *value = Rect{edges[0], edges[1], edges[2], edges[3]};
  }
  return B_OK;
}
status_t Message::FindRef(std::string_view name, int32_t index, EntryRef* value) const {
  std::span<const std::byte> item;
  const status_t found = FindData(name, B_REF_TYPE, index, &item);
  if (found != B_OK) return found;
  if (value != nullptr) *value = RefFrom(item);
  return B_OK;
}

// Replaces the first item and keeps the rest. Unlike AddData it never creates a field, and it
// checks the type before the layout.
status_t Message::ReplaceItem(std::string_view name, type_code type,
                              std::span<const std::byte> item) {
  Field* field = FieldNamed(name);
  if (field == nullptr) return B_NAME_NOT_FOUND;
  if (field->type != type) return B_BAD_TYPE;
  if (const status_t valid = ValidateItem(type, item); valid != B_OK) return valid;
  return field->ReplaceFirst(item);
}

status_t Message::ReplaceInt32(std::string_view name, int32_t value) {
  return ReplaceItem(name, B_INT32_TYPE, BytesOf(value));
}
status_t Message::ReplaceInt64(std::string_view name, int64_t value) {
  return ReplaceItem(name, B_INT64_TYPE, BytesOf(value));
}
status_t Message::ReplaceDouble(std::string_view name, double value) {
  // In a fixed-size field whose items hold several doubles, a single value has the wrong size and
  // gives B_BAD_VALUE.
  return ReplaceItem(name, B_DOUBLE_TYPE, BytesOf(value));
}
status_t Message::ReplaceFloat(std::string_view name, float value) {
  return ReplaceItem(name, B_FLOAT_TYPE, BytesOf(value));
}
status_t Message::ReplaceBool(std::string_view name, bool value) {
  const uint8_t byte = value ? 1 : 0;
  return ReplaceItem(name, B_BOOL_TYPE, BytesOf(byte));
}
status_t Message::ReplaceString(std::string_view name, std::string_view value) {
  const std::vector<std::byte> item = StringItem(value);
  return ReplaceItem(name, B_STRING_TYPE, item);
}
status_t Message::ReplaceRect(std::string_view name, const Rect& value) {
  const float edges[4] = {value.left, value.top, value.right, value.bottom};
  return ReplaceItem(name, B_RECT_TYPE, std::as_bytes(std::span(edges)));
}
status_t Message::ReplaceRef(std::string_view name, const EntryRef& value) {
  std::vector<std::byte> item;
  if (const status_t made = RefItem(value, &item); made != B_OK) return made;
  return ReplaceItem(name, B_REF_TYPE, item);
}

// Either output pointer may be null when the caller needs just the other value.
status_t Message::GetInfo(std::string_view name, type_code* type, int32_t* count) const {
  const Field* field = FieldNamed(name);
  if (field == nullptr) return B_NAME_NOT_FOUND;
  if (type != nullptr) *type = field->type;
  if (count != nullptr) *count = field->count;
  return B_OK;
}

bool Message::HasField(std::string_view name) const { return FieldNamed(name) != nullptr; }

int32_t Message::CountFields() const { return int32_t(fields_.size()); }

std::string Message::FieldName(int32_t index) const {
  if (index < 0 || size_t(index) >= fields_.size()) return {};
  return fields_[size_t(index)].name;
}

status_t Message::RemoveField(std::string_view name) {
  const auto found = index_.find(name);
  if (found == index_.end()) return B_NAME_NOT_FOUND;
  // The position is saved first because erasing the index entry invalidates the iterator.
  const size_t position = found->second;
  index_.erase(found);
  fields_.erase(fields_.begin() + std::ptrdiff_t(position));
  // Later fields have moved down by one. Removing the field at 1 of three leaves the one from 2 at
  // position 1, and its index entry must follow or lookups would reach the wrong field.
  for (auto& [other, at] : index_)
    if (at > position) --at;
  return B_OK;
}

// The return address and reply channel stay too, so an emptied message can still be answered.
void Message::MakeEmpty() {
  fields_.clear();
  index_.clear();
}

bool Message::IsSourceWaiting() const { return reply_ != nullptr; }

status_t Message::SendReply(const Message& reply) {
  // The channel is null after a first reply, in a copy, and in a message that was never given one.
  if (reply_ == nullptr) return B_BAD_VALUE;
  // The channel is given up before sending, so that a second reply is refused even when
  // this one fails.
  const std::shared_ptr<ReplyChannel> channel = std::move(reply_);
  reply_.reset();
  return channel->Send(reply);
}

// A null reply records the sender while marking that nobody waits for an answer.
void Message::SetDelivery(team_id sender, std::shared_ptr<ReplyChannel> reply) {
  return_address_ = std::move(sender);
  reply_ = std::move(reply);
}

}  // namespace platform
