#pragma once
// Files: the calls by which the programs change the disk, behind one small interface: every
// change the network store makes (store/), and the writes of the programs' private files
// (typing/recognition/private_file.h: the profile, the trainer's settings, the editor's login
// tries). They use SystemFiles(); tests hand them one that fails on purpose (a full disk, a
// failing fsync or setxattr, a crash after any step) to show what is left behind. Reads
// (directory listings, attribute reads, queries) do not go through it: they change nothing.
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "platform/core/status.h"
#include "platform/core/type_codes.h"

namespace platform {

class Files {
 public:
  virtual ~Files() = default;

  // Creates `path` and every missing parent (create_directory, platform/core/storage.h).
  virtual status_t MakeDirectory(const std::string& path, mode_t mode) const = 0;
  // Creates the folder `name` (no parents) in the open directory `directory_fd`; B_FILE_EXISTS
  // when the name is taken by anything, a link included.
  virtual status_t MakeSubdirectory(int directory_fd, const std::string& name,
                                              mode_t mode) const = 0;
  // Creates `path` exclusively for writing; `*fd` is the open file. B_FILE_EXISTS when the
  // name is taken.
  virtual status_t CreateFile(const std::string& path, mode_t mode, int* fd) const = 0;
  // Opens the existing file `path` for writing, to change its attributes or times; a link is
  // not followed (the open fails). `*fd` is the open file.
  virtual status_t OpenToChange(const std::string& path, int* fd) const = 0;
  // Writes all `size` bytes at the file's position (retrying short writes).
  virtual status_t Write(int fd, const void* data, size_t size) const = 0;
  // fsync of an open file, and of a directory (so that its new or removed entries last).
  virtual status_t Sync(int fd) const = 0;
  virtual status_t SyncDirectory(const std::string& path) const = 0;
  // Sets the file's modification time to now.
  virtual status_t Touch(int fd) const = 0;
  // Writes a whole typed attribute (platform::fs_write_attr at position 0).
  virtual status_t WriteAttribute(int fd, const char* name, type_code type,
                                            const void* value, size_t size) const = 0;
  // Removes the attribute `name` of the open file `fd`; B_ENTRY_NOT_FOUND when it has none.
  virtual status_t RemoveAttribute(int fd, const char* name) const = 0;
  // Removes the file `path`.
  virtual status_t Remove(const std::string& path) const = 0;
  // Removes the entry `name` (not a folder) of the open directory `directory_fd`.
  virtual status_t RemoveIn(int directory_fd, const std::string& name) const = 0;
  // Moves the entry `from` of the open directory `from_directory` to `to` in the open directory
  // `to_directory`; `to` must not exist yet (renameat2 RENAME_NOREPLACE): B_FILE_EXISTS when
  // it does.
  virtual status_t Rename(int from_directory, const std::string& from, int to_directory,
                                    const std::string& to) const = 0;
  // Renames the file `from` to `to`, replacing whatever file `to` names (rename(2)): the last
  // step of a durable write, after which `to` is either its old content or the new one.
  virtual status_t Replace(const std::string& from, const std::string& to) const = 0;
};

// The file system as it is. Never destroyed: detached jobs may use it while the process exits.
const Files& SystemFiles();

// Two steps of a durable write at the level of the C library's error numbers, for a caller
// that says in the system's words what failed (SystemFiles() is built on them). Each gives 0
// or the error number.
// Writes all `size` bytes at the file's position, retrying short and interrupted writes; a
// write that writes nothing is ENOSPC.
int WriteAllBytes(int fd, const void* data, size_t size);
// fsync of the directory `path`, so that its new, renamed or removed entries last.
int SyncDirectoryEntries(const std::string& path);

}  // namespace platform
