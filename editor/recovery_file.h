#pragma once
// The text of a recovery file: an unsaved document kept on disk until it is saved, closed
// without saving or offered again after the editor ended without either. A header of short
// lines names the document and the length of its bytes; the bytes follow, exactly that many:
//
//   scribio recovery 1
//   path /home/ann/notes.txt        (percent-encoded; "-" for a document that has no file)
//   title notes.txt                 (percent-encoded)
//   changed 1767225600000           (the last change, milliseconds since the epoch)
//   disk 42 1767225500123456789 <sha-256 in hex>   (the own file as last read or saved; "-")
//   bytes 12
//   <12 bytes>
//
// A text that is not exactly this is damage: it is never opened.
#include <cstdint>
#include <optional>
#include <string>

#include "editor/document_file.h"
#include "platform/core/result.h"

namespace editor {

struct RecoveredDocument {
  std::string path;   // the document's own file; empty when it has none
  std::string title;  // the window's title
  int64_t changed_ms = 0;
  std::optional<DiskVersion> on_disk;  // what its own file was when last read or saved
  std::string bytes;
};

std::string RecoveryText(const RecoveredDocument& document);
// B_BAD_DATA, saying what is wrong, for a text that is not a recovery file's.
platform::Result<RecoveredDocument> ParseRecoveryText(const std::string& text);

}  // namespace editor
