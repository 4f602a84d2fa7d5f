/*
 * Finds one network of an owner by an attribute query and rebuilds its full path. The short
 * overload chooses the folder and device and makes a query; the long one runs the lookup on a
 * query the caller supplies. A failure travels as a Status with protocol error text, while a
 * lookup that matches nothing succeeds with an empty optional.
 */
#include "store/store_query.h"

#include <filesystem>

#include "protocol/protocol.h"
#include "store/schema.h"

namespace store {

// The predicate is pushed in postfix order, each operator after its two operands. For generation
// -1 with B_EQ it reads: generation == -1 and identifier == 0, and owner equal. The caller picks
// the generation operator, so the same predicate can also select a range.
void PushOwnerPredicate(platform::Query& query, const std::string& owner, int32_t generation,
                        platform::query_op generationOp) {
  query.PushAttr(ATTR_GENERATION);
  query.PushInt32(generation);
  query.PushOp(generationOp);
  query.PushAttr(ATTR_ID);
  query.PushInt64(0);
  query.PushOp(platform::query_op::B_EQ);
  query.PushOp(platform::query_op::B_AND);
  query.PushAttr(ATTR_SIGN_APP);
  query.PushString(owner, false);
  query.PushOp(platform::query_op::B_EQ);
  query.PushOp(platform::query_op::B_AND);
}

platform::Result<std::optional<std::string>> LookUpNetwork(platform::Query& query,
                                                           platform::dev_t device,
                                                           const std::string& owner,
                                                           int32_t generation) {
  using platform::Status;
  // The query may have been used before; clearing it keeps an earlier predicate out of this one.
  query.Clear();
  if (query.SetVolume(platform::Volume(device)) == platform::B_NOT_ALLOWED) {
    return Status(platform::B_NOT_ALLOWED, protocol::ERR_QUERY_SET_VOLUME);
  }
  PushOwnerPredicate(query, owner, generation, platform::query_op::B_EQ);
  if (const platform::status_t fetched = query.Fetch(); fetched != platform::B_OK) {
    return Status(fetched, protocol::ERR_FETCH_QUERY);
  }
  // Only the first match is taken, even if several files carry the same owner and generation.
  platform::Entry entry;
  if (query.GetNextEntry(&entry) == platform::B_ENTRY_NOT_FOUND) return std::optional<std::string>();
  std::string full;
  if (entry.GetPath(&full) != platform::B_OK) {
    return Status(platform::B_ENTRY_NOT_FOUND, protocol::ERR_PATH_NOT_FOUND);
  }
  const std::filesystem::path parent = std::filesystem::path(full).parent_path();
  if (parent.empty()) return Status(platform::B_ENTRY_NOT_FOUND, protocol::ERR_CANT_LOCATE);
  std::string name;
  if (entry.GetName(&name) != platform::B_OK || name.empty()) {
    return Status(platform::B_ENTRY_NOT_FOUND, protocol::ERR_NETWORK_FILE_NOT_FOUND);
  }
  return std::optional<std::string>((parent / name).string());
}

platform::Result<std::optional<std::string>> LookUpNetwork(const std::string& owner,
                                                           int32_t generation) {
  // The queries of this program scan the store folder; a program that set another folder
  // (a test) keeps it.
  if (platform::QueryDirectory().empty()) platform::SetQueryDirectory(StoreDirectory());
  // The device comes from the query directory, so it has to be set before this.
  const platform::dev_t device = platform::dev_for_path(platform::QueryDirectory());
  if (device < 0) return std::optional<std::string>();  // no store folder yet
  platform::Query query;
  return LookUpNetwork(query, device, owner, generation);
}

}  // namespace store
