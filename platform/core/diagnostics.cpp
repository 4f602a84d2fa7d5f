/*
 * Keeps one process-wide sink behind a mutex and passes a diagnostic line to it, or to standard
 * error when none is set.
 */
#include "platform/core/diagnostics.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {
namespace {

struct SinkHolder {
  std::mutex mutex;
  std::shared_ptr<const DiagnosticSink> sink;
};

SinkHolder& Holder() {
  static SinkHolder* const holder = new SinkHolder;  // used by detached threads while exiting
  return *holder;
}

}  // namespace

void SetDiagnosticSink(DiagnosticSink sink) {
  SinkHolder& holder = Holder();
  std::lock_guard lock(holder.mutex);
  holder.sink = sink ? std::make_shared<const DiagnosticSink>(std::move(sink)) : nullptr;
}

void WriteDiagnostic(std::string_view line) {
  std::shared_ptr<const DiagnosticSink> sink;
  {
    SinkHolder& holder = Holder();
    std::lock_guard lock(holder.mutex);
    // The copied pointer keeps this sink alive if another thread replaces it, and calling it after
    // unlocking lets it call SetDiagnosticSink without deadlock.
    sink = holder.sink;
  }
  if (sink) {
    (*sink)(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace platform
