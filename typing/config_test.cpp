#include "typing/config_test.h"

#include "platform/query.h"
#include "platform/storage.h"
#include "protocol/protocol.h"

namespace typing {

bool ConfigTest() {
  const std::string store = protocol::StoreDirectory();
  // The queries of this program scan the store folder; a program that set another folder
  // (a test) keeps it.
  if (platform::QueryDirectory().empty()) platform::SetQueryDirectory(store);
  const platform::dev_t device = platform::dev_for_path(platform::QueryDirectory());
  if (device < 0) return false;  // no store folder yet: nothing was ever stored

  platform::Query query;
  if (query.SetVolume(platform::Volume(device)) == platform::B_NOT_ALLOWED) return false;
  query.PushAttr(protocol::ATTR_GENERATION);
  query.PushInt32(0);
  query.PushOp(platform::query_op::B_EQ);
  query.PushAttr(protocol::ATTR_ID);
  query.PushInt64(0);
  query.PushOp(platform::query_op::B_EQ);
  query.PushOp(platform::query_op::B_AND);
  query.PushAttr(protocol::ATTR_SIGN_APP);
  query.PushString(protocol::CLAVITO_SIG);
  query.PushOp(platform::query_op::B_EQ);
  query.PushOp(platform::query_op::B_AND);
  if (query.Fetch() != platform::B_OK) return false;
  platform::Entry entry;
  return query.GetNextEntry(&entry) != platform::B_ENTRY_NOT_FOUND;
}

}  // namespace typing
