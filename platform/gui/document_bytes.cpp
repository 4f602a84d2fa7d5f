/*
 * Decodes a document once, keeps its bytes beside the characters, and rebuilds bytes after an
 * edit. BytesFor finds the beginning and end that the new characters share with characters_,
 * Advance turns those places into byte offsets, and Encode writes only what lies between. If the
 * editor altered the characters it was given, Held has to be called before BytesFor, because the
 * comparison is against characters_.
 */
#include "platform/gui/document_bytes.h"

#include <QStringDecoder>
#include <algorithm>

namespace platform::gui {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr QChar kParagraphSeparator(0x2029);
constexpr QChar kLineSeparator(0x2028);

// Whether Latin-1 holds every character; the separators are written as line ends.
bool FitsLatin1(QStringView characters) {
  return std::all_of(characters.begin(), characters.end(), [](QChar c) {
    return c.unicode() < 0x100 || c == kParagraphSeparator || c == kLineSeparator;
  });
}

}  // namespace

DocumentBytes::DocumentBytes(std::string bytes) : bytes_(std::move(bytes)) {
  if (std::string_view(bytes_).substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text_start_ = kByteOrderMark.size();
  // A second byte-order mark is a character of the text, so that no byte goes unshown.
  QStringDecoder utf8(QStringDecoder::Utf8,
                      QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  QString decoded = utf8(QByteArrayView(bytes_.data() + text_start_,
                                        qsizetype(bytes_.size() - text_start_)));
  latin1_ = utf8.hasError();
  if (latin1_) {
    // As Latin-1 the three bytes of a mark are ordinary characters, so the text starts at byte 0
    // and BytesFor puts no separate mark in front.
    text_start_ = 0;
    decoded = QString::fromLatin1(bytes_.data(), qsizetype(bytes_.size()));
  }

  characters_.reserve(decoded.size());
  bool lineEndSeen = false;
  for (qsizetype i = 0; i < decoded.size(); ++i) {
    const QChar c = decoded[i];
    if (c != u'\r' && c != u'\n') {
      characters_.append(c);
      continue;
    }
    // CR LF is taken as one line end: "a\r\nb\rc" becomes five characters, two of them separators,
    // and line_end_ stays CR LF, from the first.
    const bool crLf = c == u'\r' && i + 1 < decoded.size() && decoded[i + 1] == u'\n';
    if (!lineEndSeen) line_end_ = crLf ? QStringLiteral("\r\n") : QString(c);
    lineEndSeen = true;
    if (crLf) ++i;
    characters_.append(kParagraphSeparator);
  }
}

void DocumentBytes::Held(const QString& held) {
  // The same count: each held character still stands where its own bytes are.
  if (held.size() != characters_.size()) mapped_ = false;
  // With another count the offsets no longer match, and mapped_ stays false from then on: BytesFor
  // then encodes the whole text once it differs.
  characters_ = held;
}

// Counts in UTF-16 units, as QString does: three units over a two-byte letter and a four-byte
// character move 6 bytes. `count` must not end between two surrogates, which BytesFor ensures.
size_t DocumentBytes::Advance(size_t at, qsizetype count) const {
  while (count > 0 && at < bytes_.size()) {
    const auto byte = static_cast<unsigned char>(bytes_[at]);
    if (byte == '\r' && at + 1 < bytes_.size() && bytes_[at + 1] == '\n') {
      at += 2;
    } else if (latin1_ || byte < 0x80) {
      at += 1;
    } else {
      // The text is valid UTF-8: the lead byte gives the length; four bytes are two UTF-16
      // units.
      const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
      at += length;
      if (length == 4) --count;
    }
    --count;
  }
  return at;
}

std::string DocumentBytes::Encode(QStringView characters, bool utf8) const {
  QString text = characters.toString();
  text.replace(kParagraphSeparator, line_end_).replace(kLineSeparator, line_end_);
  const QByteArray bytes = utf8 ? text.toUtf8() : text.toLatin1();
  return std::string(bytes.constData(), size_t(bytes.size()));
}

std::string DocumentBytes::BytesFor(const QString& characters) const {
  // Comes first so that an unedited text keeps its mixed line ends even when mapped_ is false.
  if (characters == characters_) return bytes_;
  // Has to precede the Latin-1 encoding below, since toLatin1 loses characters above 0xFF.
  if (latin1_ && !FitsLatin1(characters)) return Encode(characters, true);
  const std::string mark = bytes_.substr(0, text_start_);
  if (!mapped_) return mark + Encode(characters, !latin1_);

  // The unchanged beginning and end, each holding whole characters.
  const qsizetype shorter = std::min(characters.size(), characters_.size());
  qsizetype head = 0;
  while (head < shorter && characters[head] == characters_[head]) ++head;
  // Two different characters can share a high surrogate; stepping back keeps the pair whole inside
  // the changed part.
  if (head > 0 && characters[head - 1].isHighSurrogate()) --head;
  qsizetype tail = 0;
  // The bound keeps the end from overlapping the beginning: for "aa" changed to "aaa", head is 2
  // and tail 0, so one "a" is inserted.
  while (tail < shorter - head &&
         characters[characters.size() - 1 - tail] == characters_[characters_.size() - 1 - tail])
    ++tail;
  if (tail > 0 && characters_[characters_.size() - tail].isLowSurrogate()) --tail;

  // For "a\r\nb\nc" with b replaced by "xy", head and tail are both 2, the changed bytes run from
  // 3 to 4, and the result is "a\r\nxy\nc" with both line ends kept.
  const size_t changedStart = Advance(text_start_, head);
  const size_t changedEnd = Advance(changedStart, characters_.size() - tail - head);
  return bytes_.substr(0, changedStart) +
         Encode(QStringView(characters).mid(head, characters.size() - tail - head), !latin1_) +
         bytes_.substr(changedEnd);
}

}  // namespace platform::gui
