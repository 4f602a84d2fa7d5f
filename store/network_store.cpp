#include "store/network_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <vector>

#include "platform/core/bus_name.h"
#include "platform/core/file_descriptor.h"
#include "protocol/protocol.h"
#include "store/network_file.h"
#include "store/schema.h"
#include "store/store_query.h"
#include "store/store_scan.h"

namespace store {
namespace {

using platform::FileDescriptor;
using platform::status_t;

// How many "<second>-<n>" names are tried before giving up on a second.
constexpr int kMaxNameSuffix = 100000;
// The networks are biometric templates: only their user may read them.
constexpr mode_t kDirectoryMode = 0700;
constexpr mode_t kFileMode = 0600;
// Written to the store directory and removed again, to learn whether it carries attributes.
constexpr const char* kProbeAttribute = "COGITRON:Probe";

std::string ErrnoText(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// The files of the store directory; none when it cannot be read (then there is nothing to
// repair).
std::vector<ScannedFile> FilesOfStore(const std::string& directory) {
  platform::Result<std::vector<ScannedFile>> scanned = ScanStoreDirectory(directory);
  if (!scanned.ok()) return {};
  return std::move(scanned).value();
}

}  // namespace

NetworkStore::NetworkStore(std::string directory, const platform::AttributeFileSystem* fs,
                           const platform::Files* files)
    : directory_(std::move(directory)),
      fs_(fs),
      files_(files != nullptr ? *files : platform::SystemFiles()) {}

platform::Status NetworkStore::PrepareStore(std::vector<std::string>* repair_problems) {
  platform::Status result;
  auto fail = [&](platform::Status failure) {
    if (result.ok()) result = std::move(failure);
  };
  if (platform::Status created = MakeStoreDirectory(); !created.ok()) {
    fail(std::move(created));
  } else if (::chmod(directory_.c_str(), kDirectoryMode) != 0) {
    // An older store may have been made readable by others: it holds biometric templates.
    fail(platform::Status(platform::B_NOT_ALLOWED,
                          errno == EPERM || errno == EACCES
                              ? ErrnoText("permission denied on the store directory",
                                          directory_) +
                                    " (it cannot be made private: made immutable or "
                                    "append-only, or not this user's)"
                              : ErrnoText("cannot make private the store directory",
                                          directory_)));
  }

  device_ = platform::dev_for_path(directory_);
  if (device_ <= 0) {
    fail(platform::Status(platform::B_ENTRY_NOT_FOUND, "cannot find the volume of " + directory_));
  }

  // An index that exists already is fine; the results are not needed.
  platform::fs_create_index(device_, ATTR_GENERATION, ATTR_GENERATION_TYPE, 0);
  platform::fs_create_index(device_, ATTR_SIGN_APP, ATTR_SIGN_APP_TYPE, 0);
  platform::fs_create_index(device_, ATTR_ID, ATTR_ID_TYPE, 0);

  platform::SetQueryDirectory(directory_);
  if (result.ok()) fail(ProbeAttributes());
  if (result.ok()) {
    RepairReport repaired = RepairStore();
    if (repair_problems != nullptr) *repair_problems = std::move(repaired.problems);
  }
  return result;
}

platform::Status NetworkStore::ProbeAttributes() const {
  const std::string advice =
      ": the networks are found by their extended attributes, so the store must lie on a file "
      "system that keeps user extended attributes (ext4, XFS, Btrfs, tmpfs; not ramfs)";
  if (fs_ != nullptr && !fs_->SupportsUserAttributes(directory_)) {
    return platform::Status(platform::B_NOT_ALLOWED, "the store directory " + directory_ +
                                                         " cannot carry extended attributes" +
                                                         advice);
  }
  FileDescriptor directory(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.valid()) {
    return platform::Status(platform::B_ENTRY_NOT_FOUND,
                            ErrnoText("cannot open the store directory", directory_));
  }
  const int32_t probe = 0;
  const status_t written = files_.WriteAttribute(directory.get(), kProbeAttribute,
                                                 ATTR_GENERATION_TYPE, &probe,
                                                 sizeof probe);
  if (written == platform::B_NOT_ALLOWED) {
    // EPERM or EACCES: the file system keeps attributes, but this directory may not change.
    return platform::Status(platform::B_NOT_ALLOWED,
                            "permission denied on the store directory " + directory_ +
                                ": it cannot be changed (made immutable or append-only, or "
                                "not writable by this user), so no network can be stored there");
  }
  if (written != platform::B_OK) {
    return platform::Status(platform::B_NOT_ALLOWED,
                            "the store directory " + directory_ +
                                " cannot carry extended attributes (" +
                                platform::StatusText(written) + ")" + advice);
  }
  platform::fs_remove_attr(directory.get(), kProbeAttribute);
  return platform::Status();
}

platform::Status NetworkStore::MakeStoreDirectory() const {
  const status_t created = files_.MakeDirectory(directory_, kDirectoryMode);
  if (created == platform::B_OK) return platform::Status();
  return platform::Status(created, "cannot create the store directory " + directory_ + ": " +
                                       platform::StatusText(created));
}

bool NetworkStore::EnsureDirectory() const {
  struct stat info {};
  if (::stat(directory_.c_str(), &info) == 0) return true;
  if (errno != ENOENT) return false;
  return files_.MakeDirectory(directory_, kDirectoryMode) == platform::B_OK;
}

std::string NetworkStore::NewNetworkFileName(int64_t second) {
  char name[32];
  std::snprintf(name, sizeof name, "%" PRId64, second);
  return name;
}

platform::Result<std::string> NetworkStore::WriteNetworkFile(int64_t second,
                                                             const NetworkWriter& writer) {
  auto fail = [](status_t status, std::string text) {
    return platform::Status(status, std::move(text));
  };

  // The whole text first: the file is then written with as few calls as the disk allows.
  std::ostringstream text;
  if (!writer(text) || !text.good()) return fail(platform::B_ERROR, "cannot form the network text");
  const std::string bytes = std::move(text).str();

  if (!EnsureDirectory()) return fail(platform::B_ENTRY_NOT_FOUND, "no store directory " + directory_);
  // Exclusive creation: a name is ours only when we made the file.
  const std::string base = directory_ + "/" + NewNetworkFileName(second);
  std::string candidate;
  int fd = -1;
  status_t created = platform::B_FILE_EXISTS;
  for (int n = 0; n <= kMaxNameSuffix && created == platform::B_FILE_EXISTS; ++n) {
    candidate = n == 0 ? base : base + "-" + std::to_string(n);
    created = files_.CreateFile(candidate, kFileMode, &fd);
  }
  if (created == platform::B_FILE_EXISTS) {
    return fail(platform::B_FILE_EXISTS, "no free network file name for " + base);
  }
  if (created != platform::B_OK) {
    return fail(created, "cannot create " + candidate + ": " + platform::StatusText(created));
  }
  FileDescriptor file(fd);

  auto removeAndFail = [&](const char* what, status_t status) -> platform::Status {
    file.Close();
    files_.Remove(candidate);
    return fail(platform::B_ERROR,
                std::string(what) + " " + candidate + ": " + platform::StatusText(status));
  };
  if (status_t written = files_.Write(file.get(), bytes.data(), bytes.size());
      written != platform::B_OK) {
    return removeAndFail("cannot write", written);
  }
  if (status_t synced = files_.Sync(file.get()); synced != platform::B_OK) {
    return removeAndFail("cannot sync", synced);
  }
  if (!file.Close()) return removeAndFail("cannot close", platform::StatusFromErrno(errno));
  if (status_t synced = files_.SyncDirectory(directory_); synced != platform::B_OK) {
    return removeAndFail("cannot sync the directory of", synced);
  }
  return candidate;
}

status_t NetworkStore::SetUpQuery(platform::Query& query) const {
  query.Clear();
  status_t status = query.SetVolume(platform::Volume(device_));
  return status == platform::B_NOT_ALLOWED ? platform::B_NOT_ALLOWED : platform::B_OK;
}

namespace {
// A query that asks `fs` about attribute support when given, the real file system otherwise.
platform::Query MakeQuery(const platform::AttributeFileSystem* fs) {
  if (fs != nullptr) return platform::Query(*fs);
  return platform::Query();
}
}  // namespace

RetireOutcome NetworkStore::RetireGenerations(const std::string& owner,
                                              const std::string& except) const {
  platform::Query query = MakeQuery(fs_);
  if (SetUpQuery(query) == platform::B_NOT_ALLOWED) return RetireOutcome::kRefused;
  PushOwnerPredicate(query, owner, 0, platform::query_op::B_LE);
  if (query.Fetch() != platform::B_OK) return RetireOutcome::kNotStarted;

  // The network that falls past the oldest kept generation goes only once every other one is
  // aged: an aging that fails half-way can then be undone without a network lost.
  std::string past_oldest;
  platform::Entry entry;
  while (query.GetNextEntry(&entry) == platform::B_OK) {
    std::string path;
    if (entry.GetPath(&path) != platform::B_OK || path == except) continue;
    int fd = -1;
    const status_t opened = files_.OpenToChange(path, &fd);
    FileDescriptor file(fd);
    // Gone since the query found it: nothing to age. Any other failure (an immutable or
    // read-only file) would leave it a generation too new.
    if (opened == platform::B_ENTRY_NOT_FOUND) continue;
    if (opened != platform::B_OK) return RetireOutcome::kRewriteFailed;

    platform::attr_info info;
    int32_t generation = 0;
    if (platform::fs_stat_attr(file.get(), ATTR_GENERATION, &info) != platform::B_OK ||
        platform::fs_read_attr(file.get(), ATTR_GENERATION,
                               ATTR_GENERATION_TYPE, 0, &generation,
                               sizeof generation) != ssize_t(sizeof generation)) {
      continue;
    }
    // One generation older; the lowest int32 wraps around instead of overflowing.
    generation = int32_t(uint32_t(generation) - 1u);
    // Only the network that falls past the oldest kept generation goes; a file tagged lower
    // still by another program is aged like any other.
    if (generation == OLDEST_GENERATION - 1) {
      past_oldest = path;
      continue;
    }
    if (files_.WriteAttribute(file.get(), ATTR_GENERATION,
                              ATTR_GENERATION_TYPE, &generation,
                              sizeof generation) != platform::B_OK) {
      return RetireOutcome::kRewriteFailed;
    }
  }
  if (!past_oldest.empty()) {
    // Left in place, it would share the oldest generation with the one aged into it.
    if (files_.Remove(past_oldest) != platform::B_OK) return RetireOutcome::kRewriteFailed;
    files_.SyncDirectory(directory_);
  }
  return RetireOutcome::kDone;
}

int64_t NetworkStore::TakeEntryNumber() const {
  // The count stops at the largest entry number rather than wrap; networks entered past it
  // share it, and the repair orders those by their entry times.
  int64_t number = next_entry_number_.load();
  while (number < LARGEST_ENTRY_NUMBER &&
         !next_entry_number_.compare_exchange_weak(number, number + 1)) {
  }
  return std::min(number, LARGEST_ENTRY_NUMBER);
}

TagOutcome NetworkStore::TagNetworkFile(const std::string& path, const std::string& owner) const {
  int fd = -1;
  const status_t opened = files_.OpenToChange(path, &fd);
  FileDescriptor file(fd);
  if (opened != platform::B_OK) return TagOutcome::kFailed;
  const int32_t generation = 0;
  if (files_.WriteAttribute(file.get(), ATTR_GENERATION, ATTR_GENERATION_TYPE,
                            &generation, sizeof generation) != platform::B_OK ||
      files_.WriteAttribute(file.get(), ATTR_SIGN_APP, ATTR_SIGN_APP_TYPE,
                            owner.c_str(), owner.size() + 1) != platform::B_OK) {
    return TagOutcome::kFailed;
  }
  // The order of entries, kept by the store rather than by the clock (which may be set back).
  const int64_t entry_number = TakeEntryNumber();
  if (files_.WriteAttribute(file.get(), ATTR_ENTRY_NUMBER,
                            ATTR_ENTRY_NUMBER_TYPE, &entry_number,
                            sizeof entry_number) != platform::B_OK) {
    return TagOutcome::kFailed;
  }
  // The identifier goes last: a file is found only once it is complete.
  const int64_t id = 0;
  if (files_.WriteAttribute(file.get(), ATTR_ID, ATTR_ID_TYPE, &id,
                            sizeof id) != platform::B_OK ||
      files_.Sync(file.get()) != platform::B_OK) {
    return TagOutcome::kFailed;
  }
  return TagOutcome::kDone;
}

platform::Status NetworkStore::EnterNetwork(const std::string& path, const std::string& owner) {
  const platform::Status not_stored(platform::B_ERROR, protocol::ERR_NETWORK_NOT_STORED);
  // A malformed signature never owns a network: nothing is aged, nothing tagged.
  if (!platform::IsApplicationSignature(owner)) return not_stored;
  std::unique_lock<EntryLock> entering(entering_);
  {
    // A volume that refuses queries gets no tags; an untagged file would never be found
    // nor removed again, so it goes.
    platform::Query probe = MakeQuery(fs_);
    if (SetUpQuery(probe) == platform::B_NOT_ALLOWED) {
      files_.Remove(path);
      return platform::Status(platform::B_NOT_ALLOWED, protocol::ERR_SET_VOLUME);
    }
  }
  // The entry time orders networks whose generations a crash left equal.
  {
    int fd = -1;
    const status_t opened = files_.OpenToChange(path, &fd);
    FileDescriptor file(fd);
    if (opened != platform::B_OK || files_.Touch(file.get()) != platform::B_OK) {
      files_.Remove(path);
      return not_stored;
    }
  }
  if (TagNetworkFile(path, owner) != TagOutcome::kDone) {
    // Half-tagged files are never found; this one goes at once rather than at the next start.
    files_.Remove(path);
    return not_stored;
  }
  switch (RetireGenerations(owner, path)) {
    case RetireOutcome::kDone:
    case RetireOutcome::kNotStarted:  // tagged; the older ones keep their generations
      return platform::Status();
    case RetireOutcome::kRefused:
      // The probe above let queries in; a volume that refuses them now leaves the new
      // network tagged and the older ones as they were.
      return platform::Status(platform::B_NOT_ALLOWED, protocol::ERR_SET_VOLUME);
    case RetireOutcome::kRewriteFailed:
      break;
  }
  // Undo: the new network goes, the older ones get back their order.
  files_.Remove(path);
  RepairOwner(owner);
  return not_stored;
}

RepairReport NetworkStore::RepairStore() {
  std::unique_lock<EntryLock> entering(entering_);
  RepairReport report;
  {
    // Without attributes there is nothing to read, and nothing to repair.
    platform::Query probe = MakeQuery(fs_);
    if (SetUpQuery(probe) == platform::B_NOT_ALLOWED) return report;
  }
  // The set-aside folder is reached from the store's own directory, never by its path.
  FileDescriptor store_directory(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!store_directory.valid()) return report;  // nothing to read
  SetAsideFolder aside(store_directory.get(), directory_, files_);

  std::set<std::string> owners;
  const std::vector<ScannedFile> files = FilesOfStore(directory_);
  for (const ScannedFile& file : files) {
    // Only the store's networks count; their entry numbers are read strictly (store_scan.h).
    if (file.IsTaggedNetwork() && file.entry_number &&
        *file.entry_number >= next_entry_number_.load()) {
      next_entry_number_ = std::min(*file.entry_number + 1, LARGEST_ENTRY_NUMBER);
    }
    if (file.IsTaggedNetwork()) {
      owners.insert(*file.owner);
      if (*file.generation < OLDEST_GENERATION) {
        // Tagged below the kept generations (by hand): never found, it would age for ever.
        report.changed += files_.Remove(file.path) == platform::B_OK;
      } else if (*file.generation <= 0 && !IsReadableNetworkFile(file.path)) {
        // Cut short or damaged: every lookup would find it and fail. It is kept aside, out of
        // the queries' reach, and the owner's next networks move up.
        report.changed += PutAside(aside, file, report);
      }
    } else if (!file.has_id_attribute && IsNetworkFileName(file.name)) {
      if (file.marked_unreadable) {
        // Unreadable, and not set aside at an earlier start: it is never removed.
        report.changed += PutAside(aside, file, report);
      } else {
        // Written or half-tagged by a job that never finished entering it.
        report.changed += files_.Remove(file.path) == platform::B_OK;
      }
    }
  }
  for (const std::string& owner : owners) report.changed += RepairOwner(owner);
  // Only now, so that what this start moved is counted among the files kept.
  aside.Trim();
  if (aside.Refusal()) report.problems.insert(report.problems.begin(), *aside.Refusal());
  if (report.changed > 0) files_.SyncDirectory(directory_);
  return report;
}

bool NetworkStore::PutAside(SetAsideFolder& aside, const ScannedFile& file,
                            RepairReport& report) const {
  const platform::Status moved = aside.Take(file.name);
  if (moved.ok()) return true;
  std::string problem = "the network " + file.path + " cannot be read and was not set aside";
  // The folder's refusal is said once for all the files it kept out.
  if (!aside.Refusal()) problem += " (" + moved.message() + ")";
  bool changed = false;
  if (file.IsTaggedNetwork()) {
    const platform::Status taken = TakeOutOfGenerations(file.path);
    changed = taken.ok();
    problem += taken.ok() ? ": it stays in the store, out of its owner's generations"
                          : ": it stays in the store, and lookups may still find it (" +
                                taken.message() + ")";
  } else {
    problem += ": it stays in the store, out of its owner's generations";
  }
  report.problems.push_back(std::move(problem));
  return changed;
}

platform::Status NetworkStore::TakeOutOfGenerations(const std::string& path) const {
  int fd = -1;
  const status_t opened = files_.OpenToChange(path, &fd);
  FileDescriptor file(fd);
  if (opened != platform::B_OK) {
    return platform::Status(opened, std::string("cannot open it: ") + platform::StatusText(opened));
  }
  // The mark first: a file without its identifier and without the mark would be removed at
  // the next start as one whose entry never finished.
  const int32_t mark = 1;
  if (const status_t marked = files_.WriteAttribute(file.get(), ATTR_UNREADABLE,
                                                    platform::B_INT32_TYPE, &mark, sizeof mark);
      marked != platform::B_OK) {
    return platform::Status(marked, std::string("cannot mark it: ") + platform::StatusText(marked));
  }
  if (const status_t removed = files_.RemoveAttribute(file.get(), ATTR_ID);
      removed != platform::B_OK) {
    return platform::Status(removed, std::string("cannot remove its identifier: ") +
                                         platform::StatusText(removed));
  }
  files_.Sync(file.get());
  return platform::Status();
}

int NetworkStore::RepairOwner(const std::string& owner) const {
  std::vector<ScannedFile> networks;
  std::vector<ScannedFile> files = FilesOfStore(directory_);
  for (ScannedFile& file : files) {
    if (file.IsTaggedNetwork() && *file.owner == owner &&
        *file.generation >= OLDEST_GENERATION && *file.generation <= 0) {
      networks.push_back(std::move(file));
    }
  }
  SortNewestFirst(networks);
  int changed = 0;
  int32_t generation = 0;
  for (const ScannedFile& network : networks) {
    if (generation < OLDEST_GENERATION) {
      changed += files_.Remove(network.path) == platform::B_OK;
      continue;
    }
    if (*network.generation != generation) {
      int fd = -1;
      const status_t opened = files_.OpenToChange(network.path, &fd);
      FileDescriptor file(fd);
      if (opened == platform::B_OK &&
          files_.WriteAttribute(file.get(), ATTR_GENERATION,
                                ATTR_GENERATION_TYPE, &generation,
                                sizeof generation) == platform::B_OK) {
        ++changed;
      }
    }
    --generation;
  }
  return changed;
}

platform::Result<FoundNetwork> NetworkStore::FindNetworkFile(const std::string& owner,
                                                             int32_t generation) const {
  const platform::Status none(platform::B_ENTRY_NOT_FOUND, protocol::ERR_ENTRY_NOT_FOUND);
  if (!platform::IsApplicationSignature(owner)) return none;
  FoundNetwork found;
  found.hold = std::shared_lock<EntryLock>(entering_);
  EnsureDirectory();

  platform::Query query = MakeQuery(fs_);
  platform::Result<std::optional<std::string>> looked = LookUpNetwork(query, device_, owner,
                                                                      generation);
  if (!looked.ok()) return looked.status();
  if (!looked->has_value()) return none;
  found.path = std::move(**looked);
  return found;
}

}  // namespace store
