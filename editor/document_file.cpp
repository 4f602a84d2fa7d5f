#include "editor/document_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QCryptographicHash>

#include <sys/stat.h>

namespace editor {
namespace {

QString Local(const std::string& path) { return QString::fromStdString(path); }

// The status that stands for a Qt file error.
platform::status_t StatusOf(QFileDevice::FileError error) {
  switch (error) {
    case QFileDevice::NoError: return platform::B_OK;
    case QFileDevice::PermissionsError: return platform::B_NOT_ALLOWED;
    case QFileDevice::OpenError: return platform::B_ENTRY_NOT_FOUND;
    default: return platform::B_ERROR;
  }
}

std::string Sha256(const char* data, qsizetype size) {
  return QCryptographicHash::hash(QByteArrayView(data, size), QCryptographicHash::Sha256).toStdString();
}

// Size and modification time of the file at `path` (links followed, as saves follow them).
std::optional<DiskVersion> Stat(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return DiskVersion{int64_t(info.st_size),
                     int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec, {}};
}

}  // namespace

std::optional<DiskVersion> VersionOnDisk(const std::string& path, const std::string& bytes) {
  std::optional<DiskVersion> version = Stat(path);
  if (version) version->sha256 = Sha256(bytes.data(), qsizetype(bytes.size()));
  return version;
}

bool ChangedOnDisk(const std::string& path, const DiskVersion& known) {
  const std::optional<DiskVersion> now = Stat(path);
  if (!now || now->size != known.size || now->modified_ns != known.modified_ns) return true;
  // Same size and time: a change within the clock's step, or one that set the time back,
  // shows only in the bytes.
  std::string bytes;
  if (ReadDocument(path, &bytes) != platform::B_OK) return true;
  return Sha256(bytes.data(), qsizetype(bytes.size())) != known.sha256;
}

std::string ResolveDocumentPath(const std::string& path) {
  return QFileInfo(Local(path)).canonicalFilePath().toStdString();
}

platform::status_t ReadDocument(const std::string& path, std::string* bytes) {
  QFile file(Local(path));
  if (!file.open(QIODevice::ReadOnly)) {
    const platform::status_t status = StatusOf(file.error());
    return status == platform::B_OK ? platform::B_ERROR : status;
  }
  const QByteArray content = file.readAll();
  if (file.error() != QFileDevice::NoError) return platform::B_ERROR;
  bytes->assign(content.constData(), size_t(content.size()));
  return platform::B_OK;
}

SaveResult WriteDocument(const std::string& path, const std::string& bytes) {
  const QFileInfo target(Local(path));
  if (!target.dir().exists())
    return {platform::B_ENTRY_NOT_FOUND, "The folder " + target.path().toStdString() +
                                             " does not exist."};
  // QSaveFile writes a temporary file in the target's folder and renames it over the target
  // on commit; the new file takes the old one's permission bits.
  QSaveFile file(Local(path));
  if (!file.open(QIODevice::WriteOnly))
    return {StatusOf(file.error()) == platform::B_OK ? platform::B_ERROR : StatusOf(file.error()),
            file.errorString().toStdString()};
  // A write that stops part way (the disk filled up) records no error; writing the rest then
  // fails at once and records the system's reason ("No space left on device").
  qint64 written = 0;
  while (written < qint64(bytes.size())) {
    const qint64 more = file.write(bytes.data() + written, qint64(bytes.size()) - written);
    if (more <= 0) break;
    written += more;
  }
  if (written != qint64(bytes.size())) {
    SaveResult failed{platform::B_ERROR, file.errorString().toStdString()};
    file.cancelWriting();
    return failed;
  }
  if (!file.commit()) {
    const platform::status_t status = StatusOf(file.error());
    return {status == platform::B_OK ? platform::B_ERROR : status, file.errorString().toStdString()};
  }
  return {};
}

}  // namespace editor
