/*
 * Turns an unsaved document into one string and back, and when reading insists on the writer's own
 * spelling. RecoveryText writes the header lines in a fixed order and appends the raw bytes.
 * ParseRecoveryText reads them in that same order, moving one offset past each line, and stops at
 * the first that does not fit. Fields that could be spelled in several ways are checked by
 * encoding the decoded value again and comparing.
 */
#include "editor/recovery_file.h"

#include <QByteArray>

#include <charconv>
#include <vector>

namespace editor {

namespace {

constexpr const char* kFirstLine = "scribio recovery 1";
constexpr size_t kSha256Bytes = 32;

// A line feed becomes %0A and a percent sign %25, so a path or title cannot break its header line;
// slashes and spaces stay readable.
std::string Encoded(const std::string& text) {
  return QByteArray::fromStdString(text).toPercentEncoding("/ ").toStdString();
}

platform::Status Damage(const std::string& why) {
  return platform::Status(platform::B_BAD_DATA, why);
}

// A count written as plain decimal digits (no sign, no leading zero but "0").
bool ParseCount(const std::string& text, int64_t* value) {
  // Nineteen digits are the most an int64_t can need; from_chars still refuses one that is too
  // large, such as 9999999999999999999.
  if (text.empty() || text.size() > 19 || (text.size() > 1 && text[0] == '0')) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size();
}

// A percent-encoded field: only the characters the encoding writes.
bool ParseEncoded(const std::string& text, std::string* value) {
  for (char c : text)
    if (static_cast<unsigned char>(c) <= ' ' && c != ' ') return false;
  *value = QByteArray::fromPercentEncoding(QByteArray::fromStdString(text)).toStdString();
  // Only the canonical spelling passes: %41 decodes to A, which is written back as A, so the two
  // differ and the field is refused.
  return Encoded(*value) == text;
}

// Reads the line at `*at` (without its line end) and moves past it.
bool NextLine(const std::string& text, size_t* at, std::string* line) {
  const size_t end = text.find('\n', *at);
  // A last line without its line feed counts as missing, so a header cut short fails here.
  if (end == std::string::npos) return false;
  *line = text.substr(*at, end - *at);
  *at = end + 1;
  return true;
}

// The value of a line "key value".
bool Field(const std::string& line, const char* key, std::string* value) {
  const std::string prefix = std::string(key) + " ";
  if (line.compare(0, prefix.size(), prefix) != 0) return false;
  *value = line.substr(prefix.size());
  return true;
}

bool ParseDisk(const std::string& text, std::optional<DiskVersion>* version) {
  if (text == "-") {
    version->reset();
    return true;
  }
  // For "42 1767225500123456789 <hex>" the spaces are at 2 and 22: the size is the first 2
  // characters, the time the 19 from 3, the hash everything from 23.
  const size_t first = text.find(' ');
  const size_t second = first == std::string::npos ? first : text.find(' ', first + 1);
  if (second == std::string::npos) return false;
  DiskVersion disk;
  const QByteArray hex = QByteArray::fromStdString(text.substr(second + 1));
  // fromHex skips characters that are not hex digits, so the length alone proves little; writing
  // the hash back as lower-case hex and comparing catches those and upper case.
  const QByteArray sha = QByteArray::fromHex(hex);
  if (!ParseCount(text.substr(0, first), &disk.size) ||
      !ParseCount(text.substr(first + 1, second - first - 1), &disk.modified_ns) ||
      size_t(sha.size()) != kSha256Bytes || sha.toHex() != hex)
    return false;
  disk.sha256 = sha.toStdString();
  *version = disk;
  return true;
}

}  // namespace

std::string RecoveryText(const RecoveredDocument& document) {
  std::string text = std::string(kFirstLine) + "\n";
  text += "path " + (document.path.empty() ? std::string("-") : Encoded(document.path)) + "\n";
  text += "title " + Encoded(document.title) + "\n";
  text += "changed " + std::to_string(document.changed_ms) + "\n";
  if (document.on_disk) {
    text += "disk " + std::to_string(document.on_disk->size) + " " +
            std::to_string(document.on_disk->modified_ns) + " " +
            QByteArray::fromStdString(document.on_disk->sha256).toHex().toStdString() + "\n";
  } else {
    text += "disk -\n";
  }
  text += "bytes " + std::to_string(document.bytes.size()) + "\n";
  return text + document.bytes;
}

platform::Result<RecoveredDocument> ParseRecoveryText(const std::string& text) {
  size_t at = 0;
  std::string line;
  if (!NextLine(text, &at, &line) || line != kFirstLine) return Damage("not a recovery file");
  RecoveredDocument document;
  std::string value;
  if (!NextLine(text, &at, &line) || !Field(line, "path", &value) ||
      (value != "-" && (!ParseEncoded(value, &document.path) || document.path.empty() ||
                        document.path[0] != '/')))
    return Damage("no document path");
  if (!NextLine(text, &at, &line) || !Field(line, "title", &value) ||
      !ParseEncoded(value, &document.title))
    return Damage("no title");
  if (!NextLine(text, &at, &line) || !Field(line, "changed", &value) ||
      !ParseCount(value, &document.changed_ms))
    return Damage("no time of the last change");
  if (!NextLine(text, &at, &line) || !Field(line, "disk", &value) ||
      !ParseDisk(value, &document.on_disk))
    return Damage("no version of the file on disk");
  int64_t length = 0;
  if (!NextLine(text, &at, &line) || !Field(line, "bytes", &value) || !ParseCount(value, &length))
    return Damage("no length of the document");
  // Missing and surplus bytes are both damage: after "bytes 12", 11 bytes left fail and so do 13.
  // The bytes are not searched for line ends, so a document may itself contain lines that look
  // like a header.
  if (uint64_t(text.size() - at) != uint64_t(length))
    return Damage("the document is " + std::to_string(text.size() - at) + " bytes, not " +
                  std::to_string(length));
  document.bytes = text.substr(at);
  return document;
}

}  // namespace editor
