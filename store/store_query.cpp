#include "store/store_query.h"

#include <filesystem>

#include "store/schema.h"

namespace store {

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

Lookup LookUpNetwork(platform::Query& query, platform::dev_t device, const std::string& owner,
                     int32_t generation, std::string* path) {
  query.Clear();
  if (query.SetVolume(platform::Volume(device)) == platform::B_NOT_ALLOWED) {
    return Lookup::kVolumeRefused;
  }
  PushOwnerPredicate(query, owner, generation, platform::query_op::B_EQ);
  if (query.Fetch() != platform::B_OK) return Lookup::kNotFetched;
  platform::Entry entry;
  if (query.GetNextEntry(&entry) == platform::B_ENTRY_NOT_FOUND) return Lookup::kNoEntry;
  std::string full;
  if (entry.GetPath(&full) != platform::B_OK) return Lookup::kNoPath;
  const std::filesystem::path parent = std::filesystem::path(full).parent_path();
  if (parent.empty()) return Lookup::kNoFolder;
  std::string name;
  if (entry.GetName(&name) != platform::B_OK || name.empty()) return Lookup::kNoName;
  *path = (parent / name).string();
  return Lookup::kFound;
}

Lookup LookUpNetwork(const std::string& owner, int32_t generation, std::string* path) {
  // The queries of this program scan the store folder; a program that set another folder
  // (a test) keeps it.
  if (platform::QueryDirectory().empty()) platform::SetQueryDirectory(StoreDirectory());
  const platform::dev_t device = platform::dev_for_path(platform::QueryDirectory());
  if (device < 0) return Lookup::kNoEntry;  // no store folder yet
  platform::Query query;
  return LookUpNetwork(query, device, owner, generation, path);
}

}  // namespace store
