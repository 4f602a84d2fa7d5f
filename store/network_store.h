#pragma once
// The network store: one directory of network files. Each file carries three typed attributes
// (owner signature, generation, identifier) and is found again by an attribute query on the
// volume that holds the directory. An owner keeps its five newest networks, generations 0 to -4.
//
// Locking: entering a new network (aging the owner's networks, then tagging the new file) runs
// under an exclusive lock; a lookup holds the lock shared for as long as its result lives, so
// a lookup never falls between aging and tagging and its file is not aged away while in use.
// A waiting entry goes before new lookups, so a stream of lookups cannot hold it back.
//
// Crash consistency (docs/store.md): a network file is written whole and synced under its own
// name before it carries any attribute; its identifier is written last, so that no query finds
// it before it is complete. Entering it stamps its modification time, tags it and only then
// ages the owner's older networks; the one that falls past -4 is removed last. A crash at any
// point leaves a store that RepairStore, run at start-up, puts right.
#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "store/entry_lock.h"
#include "store/set_aside_folder.h"
#include "platform/core/files.h"

#include "platform/core/query.h"
#include "platform/core/result.h"
#include "platform/core/status.h"
#include "platform/core/storage.h"

namespace store {

struct ScannedFile;

// What RetireGenerations achieved.
enum class RetireOutcome {
  kDone,           // every tagged network of the owner is one generation older
  kRefused,        // the volume refuses queries: nothing retired
  kNotStarted,     // the query did not start: nothing retired
  kRewriteFailed,  // a generation could not be rewritten; later entries were left as they were
};

// What TagNetworkFile achieved.
enum class TagOutcome { kDone, kFailed };

// What RepairStore did, and what it found and had to leave as it was.
struct RepairReport {
  int changed = 0;                    // files removed, moved or retagged
  std::vector<std::string> problems;  // one sentence each, naming the file or folder
};

// A network found by a lookup. While it lives, the store is held shared: no network is aged,
// removed or tagged, so `path` stays the network that was asked for.
struct FoundNetwork {
  std::shared_lock<EntryLock> hold;
  std::string path;  // full path of the network file
};

// Writes a network's text into an open stream; gives false when it could not.
using NetworkWriter = std::function<bool(std::ostream&)>;

class NetworkStore {
 public:
  // A store in `directory`. `fs`, when given (tests), answers whether the volume carries
  // attributes; it must outlive the store.
  // `files`, when given (tests), makes every change to the disk; it must outlive the store.
  explicit NetworkStore(std::string directory,
                        const platform::AttributeFileSystem* fs = nullptr,
                        const platform::Files* files = nullptr);
  NetworkStore(const NetworkStore&) = delete;
  NetworkStore& operator=(const NetworkStore&) = delete;

  // Creates the directory (0700: the networks are biometric templates), learns its device,
  // creates the three attribute indexes, points queries at the directory, checks that its
  // files can carry attributes (by writing one to the directory) and repairs what a crash may
  // have left (RepairStore). The result is the first failure, with words that say what
  // failed; a store without attributes, or one this user may not change, is B_NOT_ALLOWED and
  // is not repaired. What the repair had to leave as it was goes to `repair_problems` when
  // given (RepairReport::problems).
  platform::Status PrepareStore(std::vector<std::string>* repair_problems = nullptr);
  // Only the first step of PrepareStore: creates the directory (0700) when it is missing.
  platform::Status MakeStoreDirectory() const;
  // The attribute check of PrepareStore: success when the store directory carries an
  // attribute written to it (and removed again), B_NOT_ALLOWED when it does not, saying why:
  // the file system keeps no attributes, or this user may not change the directory (made
  // immutable or append-only, or not writable by the user).
  platform::Status ProbeAttributes() const;

  // Puts the store right after a crash: removes the untagged and half-tagged network files of
  // the store's own naming and the networks tagged below -4, moves tagged networks that the
  // engine cannot read into the subfolder kSetAsideFolder, and gives each owner's networks
  // the generations 0, -1, ... by age (generation, then entry number, then entry time),
  // without duplicates or gaps, removing those beyond the fifth. Files of other programs (an
  // identifier other than 0, another name) are left alone. An unreadable network that cannot
  // be set aside (the folder is refused: SetAsideFolder) stays where it is, out of its owner's
  // generations (marked ATTR_UNREADABLE, its identifier removed), and is named in a problem;
  // it is never removed, and set aside at a later start when the folder takes it. Once the
  // moves are done, files set aside are removed once older than kSetAsideDays, or beyond the
  // kSetAsideKept newest. The next entry number is one above the highest that a tagged
  // network carries (ScannedFile::entry_number).
  RepairReport RepairStore();

  // The subfolder (0700) of the store where unreadable networks are set aside, and how long
  // and how many of them are kept there.
  static constexpr const char* kSetAsideFolder = kSetAsideFolderName;
  static constexpr int kSetAsideDays = store::kSetAsideDays;
  static constexpr size_t kSetAsideKept = store::kSetAsideKept;

  const std::string& Directory() const { return directory_; }
  platform::dev_t Device() const { return device_; }

  // The base name of the network file for a job started at `second` ("%ld").
  static std::string NewNetworkFileName(int64_t second);

  // Creates a new network file that no other network has, named NewNetworkFileName(second), or
  // "<second>-<n>" with the smallest free n when that name is taken; the file is created
  // exclusively with mode 0600, written by `writer`, and synced with its directory. A store
  // directory deleted since start-up is made again. Gives the file's path; on any failure the
  // new file is removed and the Status describes what failed.
  platform::Result<std::string> WriteNetworkFile(int64_t second, const NetworkWriter& writer);

  // Tags `path` as the owner's newest network and ages its older ones, as one step that no
  // lookup and no other entry falls between. Nothing is tagged when the volume refuses
  // queries, nor for an owner that is no well-formed application signature. When the volume
  // refuses queries or tagging fails the new file is removed; when aging fails the new file
  // is removed and the owner's older networks get back their generations, so that a failed
  // entry changes nothing and leaves no untagged file. A volume whose queries do not start
  // keeps the new network tagged, without aging the others: that is success. A failure
  // carries the server's words (protocol ERR_*): B_NOT_ALLOWED with ERR_SET_VOLUME when the
  // volume refuses queries, ERR_NETWORK_NOT_STORED when tagging or aging failed or the owner
  // is malformed.
  platform::Status EnterNetwork(const std::string& path, const std::string& owner);

  // Finds the owner's network of `generation` (0 newest, -1 the one before, down to -4).
  // A malformed owner signature has none. A failure carries the lookup's error text
  // (protocol ERR_*); no such network is B_ENTRY_NOT_FOUND with ERR_ENTRY_NOT_FOUND.
  platform::Result<FoundNetwork> FindNetworkFile(const std::string& owner,
                                                 int32_t generation) const;

  // The two steps of EnterNetwork, without the lock: for EnterNetwork and for tests.
  // Makes every tagged network of the owner but `except` one generation older; removes the
  // one past -4 once all others are aged. A network that cannot be opened, rewritten or (the
  // one past -4) removed stops the aging with kRewriteFailed.
  RetireOutcome RetireGenerations(const std::string& owner, const std::string& except = {}) const;
  // Gives `path` generation 0, the owner, the next entry number (which stops at
  // LARGEST_ENTRY_NUMBER) and identifier 0 (written last), and syncs it.
  TagOutcome TagNetworkFile(const std::string& path, const std::string& owner) const;

 private:
  // Makes the store directory again when it has gone; false when it cannot be made.
  bool EnsureDirectory() const;
  // Gives the owner's networks generations 0, -1, ... by age and removes those beyond the
  // fifth; the number of files changed.
  int RepairOwner(const std::string& owner) const;
  // Sets up `query` on the store's volume; B_NOT_ALLOWED when the volume refuses queries.
  platform::status_t SetUpQuery(platform::Query& query) const;
  // Moves the unreadable `file` into `aside`; when it cannot, takes it out of its owner's
  // generations where it lies and says so in `report`. True when the file changed.
  bool PutAside(SetAsideFolder& aside, const ScannedFile& file,
                RepairReport& report) const;
  // Marks `path` ATTR_UNREADABLE and removes its identifier, so that no query finds it.
  platform::Status TakeOutOfGenerations(const std::string& path) const;
  // The entry number of the network entered now.
  int64_t TakeEntryNumber() const;

  std::string directory_;
  platform::dev_t device_ = -1;
  const platform::AttributeFileSystem* fs_;
  const platform::Files& files_;
  mutable EntryLock entering_;
  // The entry number of the next network entered: one above the highest in the store, at most
  // LARGEST_ENTRY_NUMBER.
  mutable std::atomic<int64_t> next_entry_number_{1};
};

}  // namespace store
