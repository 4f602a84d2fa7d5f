#pragma once
// Internal to the window layer: a document's bytes as the characters a text editor holds, and
// the editor's characters back as bytes that differ from the document's only where the
// characters do. The editor keeps every line end as one paragraph separator (U+2029) and
// cannot tell CR LF from LF or CR; this keeps the bytes, so that a document opened and saved
// without an edit is written back byte for byte, and an edit changes only what was edited.
#include <QString>
#include <string>

namespace platform::gui {

class DocumentBytes {
 public:
  DocumentBytes() = default;
  // The bytes are UTF-8 when they are valid UTF-8 (a leading byte-order mark is kept aside),
  // otherwise Latin-1: each byte one character. The document's line end is its first one
  // (CR LF, CR or LF; LF when it has none).
  explicit DocumentBytes(std::string bytes);

  // The characters, every line end (CR LF, CR, LF) one U+2029; what the editor is given.
  const QString& Characters() const { return characters_; }
  // What the editor made of Characters() (Qt turns some characters into paragraph
  // separators): these are then the characters that stand for the unchanged bytes.
  void Held(const QString& held);

  // The bytes for `characters` (in the form of Characters()): the document's own bytes for
  // the unchanged beginning and end, and between them the changed characters in the
  // document's encoding, each U+2029 and U+2028 (Shift+Return) as the document's line end.
  // A Latin-1 document given characters that Latin-1 cannot hold goes out whole as UTF-8.
  std::string BytesFor(const QString& characters) const;

 private:
  // The byte offset `count` characters (of Characters()) after the byte offset `at`.
  size_t Advance(size_t at, qsizetype count) const;
  // `characters` in the document's encoding (UTF-8 when `utf8`), with its line end.
  std::string Encode(QStringView characters, bool utf8) const;

  std::string bytes_;
  size_t text_start_ = 0;  // where the characters begin: after a UTF-8 byte-order mark
  bool latin1_ = false;
  QString line_end_ = QStringLiteral("\n");
  QString characters_;
  bool mapped_ = true;  // each character of characters_ stands at its place in bytes_
};

}  // namespace platform::gui
