/*
 * Splits a path at its last slash and joins the halves again, with the root and bare names as
 * special cases.
 */
#include "platform/core/entry_ref.h"

namespace platform {

EntryRef EntryRef::FromPath(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  if (trimmed == "/") return EntryRef{"/", ""};
  const size_t slash = trimmed.rfind('/');
  if (slash == std::string::npos) return EntryRef{"", trimmed};
  std::string directory = slash == 0 ? "/" : trimmed.substr(0, slash);
  return EntryRef{std::move(directory), trimmed.substr(slash + 1)};
}

std::string EntryRef::Path() const {
  if (directory.empty()) return name;
  if (name.empty()) return directory;
  // FromPath gives "/a" the directory "/", so adding another slash here would yield "//a".
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

}  // namespace platform
