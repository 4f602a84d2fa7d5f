#pragma once
// The network store: one directory of network files. Each file carries three typed attributes
// (owner signature, generation, identifier) and is found again by an attribute query on the
// volume that holds the directory. An owner keeps its five newest networks, generations 0 to -4.
//
// Locking: entering a new network (aging the owner's networks, then tagging the new file) runs
// under an exclusive lock; a lookup holds the lock shared for as long as its result lives, so
// a lookup never falls between aging and tagging and its file is not aged away while in use.
// A waiting entry goes before new lookups, so a stream of lookups cannot hold it back.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "server/entry_lock.h"

#include "platform/query.h"
#include "platform/status.h"
#include "platform/storage.h"

namespace server {

// What RetireGenerations achieved.
enum class RetireOutcome {
  kDone,           // every tagged network of the owner is one generation older
  kRefused,        // the volume refuses queries: nothing retired
  kNotStarted,     // the query did not start: nothing retired
  kRewriteFailed,  // a generation could not be rewritten; later entries were left as they were
};

// What TagNetworkFile achieved.
enum class TagOutcome { kDone, kFailed };

// What entering a new network into the store achieved.
struct EnterOutcome {
  RetireOutcome retire = RetireOutcome::kDone;
  TagOutcome tag = TagOutcome::kFailed;  // kFailed also when tagging was not tried
};

// The result of a lookup. While it lives, the store is held shared: no network is aged,
// removed or tagged, so `path` stays the network that was asked for.
struct FoundNetwork {
  std::shared_lock<EntryLock> hold;
  std::string path;              // full path of the network file, when found
  const char* error = nullptr;   // the lookup's error text (protocol ERR_*), or nullptr
  bool Found() const { return error == nullptr; }
};

// Writes a network's text into an open stream; gives false when it could not.
using NetworkWriter = std::function<bool(std::ostream&)>;

class NetworkStore {
 public:
  // A store in `directory`. `fs`, when given (tests), answers whether the volume carries
  // attributes; it must outlive the store.
  explicit NetworkStore(std::string directory,
                        const platform::AttributeFileSystem* fs = nullptr);
  NetworkStore(const NetworkStore&) = delete;
  NetworkStore& operator=(const NetworkStore&) = delete;

  // Creates the directory (0700: the networks are biometric templates), learns its device,
  // creates the three attribute indexes and points queries at the directory. Every step runs;
  // the result is the first failure (B_OK when all went well).
  platform::status_t PrepareStore();

  const std::string& Directory() const { return directory_; }
  platform::dev_t Device() const { return device_; }

  // The base name of the network file for a job started at `second` ("%ld").
  static std::string NewNetworkFileName(int64_t second);

  // Creates a new network file that no other network has, named NewNetworkFileName(second), or
  // "<second>-<n>" with the smallest free n when that name is taken; the file is created
  // exclusively with mode 0600, written by `writer`, flushed and synced. On any failure the
  // new file is removed and `*error` (when given) holds a description. Gives the file's path.
  platform::status_t WriteNetworkFile(int64_t second, const NetworkWriter& writer,
                                      std::string* path, std::string* error = nullptr);

  // Ages the owner's networks and tags `path` as its newest, as one step that no lookup and
  // no other entry falls between. Tagging is skipped when retirement was refused or failed,
  // and nothing is done for an owner that is no well-formed application signature.
  EnterOutcome EnterNetwork(const std::string& path, const std::string& owner);

  // Finds the owner's network of `generation` (0 newest, -1 the one before, down to -4).
  // A malformed owner signature has none.
  FoundNetwork FindNetworkFile(const std::string& owner, int32_t generation) const;

  // The two steps of EnterNetwork, without the lock: for EnterNetwork and for tests.
  // Makes every tagged network of the owner one generation older; removes the one past -4.
  RetireOutcome RetireGenerations(const std::string& owner) const;
  // Gives `path` generation 0, the owner and identifier 0.
  static TagOutcome TagNetworkFile(const std::string& path, const std::string& owner);

 private:
  // Sets up `query` on the store's volume; B_NOT_ALLOWED when the volume refuses queries.
  platform::status_t SetUpQuery(platform::Query& query) const;

  std::string directory_;
  platform::dev_t device_ = -1;
  const platform::AttributeFileSystem* fs_;
  mutable EntryLock entering_;
};

}  // namespace server
