/*
 * Routes messages to one process-wide sink, or to standard output when that sink is empty.
 */
#include "engine/engine_output.h"

#include <iostream>
#include <mutex>

namespace engine_output {
namespace {

std::mutex& SinkMutex() {
  static std::mutex mutex;
  return mutex;
}

Sink& CurrentSink() {
  static Sink sink;
  return sink;
}

}  // namespace

void SetSink(Sink sink) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  CurrentSink() = std::move(sink);
}

void Write(std::string_view text) {
  Sink sink;
  {
    // Only the copy is made under the lock, so a sink may itself call Write or SetSink without
    // deadlock.
    std::lock_guard<std::mutex> lock(SinkMutex());
    sink = CurrentSink();
  }
  if (sink) {
    sink(text);
  } else {
    std::cout << text << std::flush;
  }
}

}  // namespace engine_output
