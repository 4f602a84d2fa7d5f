/*
 * Keeps networks as files in one directory and finds them by their attributes, not by name.
 * PrepareStore comes first, because queries run on the device_ it learns. WriteNetworkFile then
 * makes a synced file without attributes, which no lookup can match until EnterNetwork has aged
 * the owner's older files and tagged this one under the exclusive lock. FindNetworkFile runs its
 * query under the shared lock and hands that lock to the caller with the path. Aging and lookup
 * share one predicate and differ in the generation and operator they pass.
 */
#include "server/network_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/bus_name.h"
#include "platform/file_descriptor.h"
#include "protocol/protocol.h"

namespace server {
namespace {

using platform::FileDescriptor;
using platform::status_t;

// How many "<second>-<n>" names are tried before giving up on a second.
constexpr int kMaxNameSuffix = 100000;

// Pushes "generation <op> g and Id == 0 and SignApp == owner".
void PushOwnerPredicate(platform::Query& query, const std::string& owner, int32_t generation,
                        platform::query_op generationOp) {
  // Operands go before their operator, so the order of pushes is the expression: two tests, B_AND,
  // a third test, B_AND. With generation -2 and B_EQ it selects the owner's network tagged exactly
  // -2.
  query.PushAttr(protocol::ATTR_GENERATION);
  query.PushInt32(generation);
  query.PushOp(generationOp);
  // TagNetworkFile writes this attribute last, so the test leaves out a file whose tagging is
  // still under way or was broken off.
  query.PushAttr(protocol::ATTR_ID);
  query.PushInt64(0);
  query.PushOp(platform::query_op::B_EQ);
  query.PushOp(platform::query_op::B_AND);
  query.PushAttr(protocol::ATTR_SIGN_APP);
  query.PushString(owner, false);
  query.PushOp(platform::query_op::B_EQ);
  query.PushOp(platform::query_op::B_AND);
}

// Syncs the directory so that a newly created entry survives a crash.
void SyncDirectory(const std::string& directory) {
  FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
}

// Reads errno, so it must run before any call that can change it. In removeAndFail(ErrnoText(...))
// the argument is evaluated first, ahead of the close and unlink inside.
std::string ErrnoText(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

}  // namespace

NetworkStore::NetworkStore(std::string directory, const platform::AttributeFileSystem* fs)
    : directory_(std::move(directory)), fs_(fs) {}

status_t NetworkStore::PrepareStore() {
  status_t result = platform::B_OK;
  status_t created = platform::create_directory(directory_, 0700);
  if (created != platform::B_OK) {
    result = created;
  } else if (::chmod(directory_.c_str(), 0700) != 0) {
    // An older store may have been made readable by others: it holds biometric templates.
    result = platform::B_NOT_ALLOWED;
  }

  device_ = platform::dev_for_path(directory_);
  // An earlier failure is kept, since the caller is given the first one; a device of 0 or below
  // counts as not found.
  if (device_ <= 0 && result == platform::B_OK) result = platform::B_ENTRY_NOT_FOUND;

  // An index that exists already is fine; the results are not needed.
  platform::fs_create_index(device_, protocol::ATTR_GENERATION, protocol::ATTR_GENERATION_TYPE, 0);
  platform::fs_create_index(device_, protocol::ATTR_SIGN_APP, protocol::ATTR_SIGN_APP_TYPE, 0);
  platform::fs_create_index(device_, protocol::ATTR_ID, protocol::ATTR_ID_TYPE, 0);

  platform::SetQueryDirectory(directory_);
  return result;
}

std::string NetworkStore::NewNetworkFileName(int64_t second) {
  char name[32];
  // The longest int64_t, -9223372036854775808, takes 20 characters and a terminating null, which
  // fits in 32.
  std::snprintf(name, sizeof name, "%" PRId64, second);
  return name;
}

status_t NetworkStore::WriteNetworkFile(int64_t second, const NetworkWriter& writer,
                                        std::string* path, std::string* error) {
  auto fail = [&](status_t status, std::string text) {
    if (error != nullptr) *error = std::move(text);
    return status;
  };

  // Exclusive creation: a name is ours only when we made the file.
  const std::string base = directory_ + "/" + NewNetworkFileName(second);
  std::string candidate;
  int fd = -1;
  // A taken name (EEXIST) leads to the next suffix: with 1700 and 1700-1 present, the third try
  // makes 1700-2. Other errors end the search at once, since another suffix would not cure, say, a
  // missing directory.
  for (int n = 0; n <= kMaxNameSuffix && fd < 0; ++n) {
    candidate = n == 0 ? base : base + "-" + std::to_string(n);
    fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) {
      return fail(platform::B_ERROR, ErrnoText("cannot create", candidate));
    }
  }
  if (fd < 0) return fail(platform::B_FILE_EXISTS, "no free network file name for " + base);
  FileDescriptor created(fd);

  auto removeAndFail = [&](std::string text) {
    created.Close();
    ::unlink(candidate.c_str());
    return fail(platform::B_ERROR, std::move(text));
  };

  {
    // The stream opens the same file a second time by name, because a standard stream has no
    // portable way to adopt a descriptor; created stays open beside it for the fsync below.
    std::ofstream stream(candidate, std::ios::out | std::ios::trunc);
    if (!stream.is_open()) return removeAndFail(ErrnoText("cannot open", candidate));
    bool written = writer(stream);
    stream.flush();
    if (!written || !stream.good()) return removeAndFail("cannot write " + candidate);
    stream.close();
    if (stream.fail()) return removeAndFail("cannot close " + candidate);
  }
  // fsync covers the file, not just one descriptor's writes, so it also reaches what the stream
  // wrote, provided the stream has passed on its buffer first.
  if (::fsync(created.get()) != 0) return removeAndFail(ErrnoText("cannot sync", candidate));
  if (!created.Close()) return removeAndFail(ErrnoText("cannot close", candidate));
  SyncDirectory(directory_);
  *path = candidate;
  return platform::B_OK;
}

status_t NetworkStore::SetUpQuery(platform::Query& query) const {
  query.Clear();
  status_t status = query.SetVolume(platform::Volume(device_));
  // Of SetVolume's failures just B_NOT_ALLOWED is passed on; after others the callers go on and
  // check the result of Fetch.
  return status == platform::B_NOT_ALLOWED ? platform::B_NOT_ALLOWED : platform::B_OK;
}

namespace {
// A query that asks `fs` about attribute support when given, the real file system otherwise.
platform::Query MakeQuery(const platform::AttributeFileSystem* fs) {
  if (fs != nullptr) return platform::Query(*fs);
  return platform::Query();
}
}  // namespace

RetireOutcome NetworkStore::RetireGenerations(const std::string& owner) const {
  platform::Query query = MakeQuery(fs_);
  if (SetUpQuery(query) == platform::B_NOT_ALLOWED) return RetireOutcome::kRefused;
  // Zero or below takes in the kept generations, 0 to -4, and lower tags; a file with a positive
  // generation is not aged.
  PushOwnerPredicate(query, owner, 0, platform::query_op::B_LE);
  if (query.Fetch() != platform::B_OK) return RetireOutcome::kNotStarted;

  platform::Entry entry;
  while (query.GetNextEntry(&entry) == platform::B_OK) {
    std::string path;
    if (entry.GetPath(&path) != platform::B_OK) continue;
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (!file.valid()) continue;  // a file that cannot be opened is skipped

    platform::attr_info info;
    int32_t generation = 0;
    if (platform::fs_stat_attr(file.get(), protocol::ATTR_GENERATION, &info) != platform::B_OK ||
        platform::fs_read_attr(file.get(), protocol::ATTR_GENERATION,
                               protocol::ATTR_GENERATION_TYPE, 0, &generation,
                               sizeof generation) != ssize_t(sizeof generation)) {
      continue;
    }
    // One generation older; the lowest int32 wraps around instead of overflowing.
    generation = int32_t(uint32_t(generation) - 1u);
    // Only the network that falls past the oldest kept generation goes; a file tagged lower
    // still by another program is aged like any other.
    if (generation == protocol::OLDEST_GENERATION - 1) {
      // With OLDEST_GENERATION at -4, a file read as -4 becomes -5 and is removed here, while one
      // read as -7 becomes -8 and is written back below.
      file.Close();
      ::unlink(path.c_str());
      continue;
    }
    ssize_t written = platform::fs_write_attr(file.get(), protocol::ATTR_GENERATION,
                                              protocol::ATTR_GENERATION_TYPE, 0, &generation,
                                              sizeof generation);
    // The cast keeps the comparison signed: a negative error result would otherwise turn into a
    // huge unsigned number and pass for a full write.
    if (written < ssize_t(sizeof generation)) return RetireOutcome::kRewriteFailed;
  }
  return RetireOutcome::kDone;
}

TagOutcome NetworkStore::TagNetworkFile(const std::string& path, const std::string& owner) {
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
  if (!file.valid()) return TagOutcome::kFailed;
  const int32_t generation = 0;
  if (platform::fs_write_attr(file.get(), protocol::ATTR_GENERATION,
                              protocol::ATTR_GENERATION_TYPE, 0, &generation,
                              sizeof generation) != ssize_t(sizeof generation)) {
    return TagOutcome::kFailed;
  }
  platform::fs_write_attr(file.get(), protocol::ATTR_SIGN_APP, protocol::ATTR_SIGN_APP_TYPE, 0,
                          owner.c_str(), owner.size() + 1);
  // The identifier goes last: a file is found only once it is complete.
  const int64_t id = 0;
  if (platform::fs_write_attr(file.get(), protocol::ATTR_ID, protocol::ATTR_ID_TYPE, 0, &id,
                              sizeof id) != ssize_t(sizeof id)) {
    return TagOutcome::kFailed;
  }
  return TagOutcome::kDone;
}

EnterOutcome NetworkStore::EnterNetwork(const std::string& path, const std::string& owner) {
  EnterOutcome outcome;
  // A malformed signature never owns a network: nothing is aged, nothing tagged.
  if (!platform::IsApplicationSignature(owner)) return outcome;
  std::unique_lock<EntryLock> entering(entering_);
  // Aging comes before tagging: a new file already tagged 0 would match the query for generations
  // up to 0 and be aged to -1 at once.
  outcome.retire = RetireGenerations(owner);
  if (outcome.retire == RetireOutcome::kRefused ||
      outcome.retire == RetireOutcome::kRewriteFailed) {
    return outcome;
  }
  outcome.tag = TagNetworkFile(path, owner);
  return outcome;
}

FoundNetwork NetworkStore::FindNetworkFile(const std::string& owner, int32_t generation) const {
  FoundNetwork found;
  if (!platform::IsApplicationSignature(owner)) {
    found.error = protocol::ERR_ENTRY_NOT_FOUND;
    return found;
  }
  // Taken before the query and moved out with the result, so the lock outlives this function. A
  // caller that keeps the result alive keeps EnterNetwork waiting.
  found.hold = std::shared_lock<EntryLock>(entering_);

  platform::Query query = MakeQuery(fs_);
  if (SetUpQuery(query) == platform::B_NOT_ALLOWED) {
    found.error = protocol::ERR_QUERY_SET_VOLUME;
    return found;
  }
  PushOwnerPredicate(query, owner, generation, platform::query_op::B_EQ);
  if (query.Fetch() != platform::B_OK) {
    found.error = protocol::ERR_FETCH_QUERY;
    return found;
  }
  platform::Entry entry;
  if (query.GetNextEntry(&entry) == platform::B_ENTRY_NOT_FOUND) {
    found.error = protocol::ERR_ENTRY_NOT_FOUND;
    return found;
  }
  std::string path;
  if (entry.GetPath(&path) != platform::B_OK) {
    found.error = protocol::ERR_PATH_NOT_FOUND;
    return found;
  }
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A path with no folder part, such as a bare 1700, has an empty parent and ends the lookup here.
  if (parent.empty()) {
    found.error = protocol::ERR_CANT_LOCATE;
    return found;
  }
  std::string name;
  if (entry.GetName(&name) != platform::B_OK || name.empty()) {
    found.error = protocol::ERR_NETWORK_FILE_NOT_FOUND;
    return found;
  }
  found.path = (parent / name).string();
  return found;
}

}  // namespace server
