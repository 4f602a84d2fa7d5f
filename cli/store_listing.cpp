/*
 * Formats the networks found in the store as tab-separated text, as JSON, or as a report of the
 * unreadable ones. The text and JSON forms share FormatUtcTime, so both show the same time for a
 * file.
 */
#include "cli/store_listing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <ctime>

#include "cli/input_error.h"

namespace cli {

namespace {

// An empty list becomes "?" so that the text column is never blank; the JSON form keeps an empty
// array instead.
std::string LayersText(const std::vector<int32_t>& layers) {
  if (layers.empty()) return "?";
  std::string text;
  for (size_t i = 0; i < layers.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(layers[i]);
  }
  return text;
}

}  // namespace

std::string FormatUtcTime(int64_t nanosecondsSince1970) {
  int64_t seconds = nanosecondsSince1970 / 1000000000;
  // Division rounds toward zero, but a time before 1970 has to round down: -1500000000 ns divides
  // to -1 and becomes -2, which is 1969-12-31T23:59:58Z.
  if (nanosecondsSince1970 < 0 && nanosecondsSince1970 % 1000000000 != 0) --seconds;
  const std::time_t time = std::time_t(seconds);
  std::tm utc{};
  if (gmtime_r(&time, &utc) == nullptr) return "?";
  char buffer[32];
  // A four-digit year takes 20 characters and the terminating zero, well within the buffer;
  // strftime returns 0 when the text does not fit.
  if (std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0) return "?";
  return buffer;
}

std::string FormatListText(const std::vector<ListedNetwork>& networks) {
  std::string text;
  for (const ListedNetwork& network : networks) {
    text += Printable(network.owner) + '\t' + std::to_string(network.generation) + '\t' + network.fileName +
            '\t' + FormatUtcTime(network.modifiedNanoseconds) + '\t' + LayersText(network.layers) +
            (network.readable ? "" : "\tunreadable") + '\n';
  }
  return text;
}

std::string FormatListJson(const std::vector<ListedNetwork>& networks) {
  QJsonArray array;
  for (const ListedNetwork& network : networks) {
    QJsonArray layers;
    for (int32_t size : network.layers) layers.append(size);
    QJsonObject object;
    object.insert("owner", QString::fromStdString(network.owner));
    object.insert("generation", network.generation);
    object.insert("file", QString::fromStdString(network.fileName));
    object.insert("path", QString::fromStdString(network.path));
    object.insert("modified", QString::fromStdString(FormatUtcTime(network.modifiedNanoseconds)));
    object.insert("layers", layers);
    object.insert("readable", network.readable);
    array.append(object);
  }
  return QJsonDocument(array).toJson(QJsonDocument::Indented).toStdString();
}

std::string UnreadableReport(const std::vector<ListedNetwork>& networks) {
  std::string paths;
  size_t count = 0;
  for (const ListedNetwork& network : networks) {
    if (network.readable) continue;
    ++count;
    paths += "  " + Printable(network.path) + '\n';
  }
  // Nothing unreadable gives an empty string, not a line that counts 0, so a caller can test the
  // result for emptiness.
  if (count == 0) return {};
  return std::to_string(count) + (count == 1 ? " network file cannot" : " network files cannot") +
         " be read (cut short or damaged); the server sets them aside at its next start:\n" +
         paths;
}

}  // namespace cli
