#pragma once
// A reference to a file: the directory that holds it and its leaf name.
#include <string>

namespace platform {

struct EntryRef {
  std::string directory;
  std::string name;

  // Builds a reference from a path ("/a/b/c" -> directory "/a/b", name "c").
  static EntryRef FromPath(const std::string& path);
  // The full path: directory joined with name; empty when the reference is empty.
  std::string Path() const;
  bool operator==(const EntryRef&) const = default;
};

}  // namespace platform
