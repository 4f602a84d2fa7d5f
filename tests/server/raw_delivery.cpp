/*
 * Makes a flattened message with a large number of empty items and sends it to the server as plain
 * bytes, past the message encoder. EmptyItems flattens a one-item message and patches its tail;
 * DeliverRaw passes the bytes on unchanged and blocks until a reply, an error or the timeout.
 */
#include "raw_delivery.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include "platform/bus/bus_transport.h"
#include "platform/core/message.h"
#include "protocol/protocol.h"

namespace server_test {

QByteArray EmptyItems(uint32_t what, uint32_t count, const std::string& owner) {
  platform::Message head(what);
  if (!owner.empty()) head.AddString(protocol::FIELD_SIGNATURE_APP, owner);
  head.AddData("x", platform::B_RAW_TYPE, "", 0, false);  // one empty item, as a template
  QByteArray bytes = platform::bus::FlattenToBytes(head);
  // The last field's item count sits 4 bytes before its only (empty) item's size.
  const qsizetype countAt = bytes.size() - 8;
  // Least significant byte first: 300 becomes 2C 01 00 00.
  for (int i = 0; i < 4; ++i) bytes[countAt + i] = char((count >> (8 * i)) & 0xff);
  // The template already holds one size. The count must be at least 1, as count - 1 is unsigned.
  bytes.append(QByteArray(qsizetype(count - 1) * 4, '\0'));
  return bytes;
}

std::string DeliverRaw(const QByteArray& bytes, int timeoutMs) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      *platform::bus::BusName(protocol::COGITRON_SIG),
      QLatin1String(platform::bus::kObjectPath), QLatin1String(platform::bus::kInterface),
      QLatin1String(platform::bus::kDeliverMethod));
  call << bytes;
  const QDBusMessage answer = QDBusConnection::sessionBus().call(call, QDBus::Block, timeoutMs);
  return answer.type() == QDBusMessage::ErrorMessage ? answer.errorName().toStdString() : "";
}

}  // namespace server_test
