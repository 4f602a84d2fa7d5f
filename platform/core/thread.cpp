/*
 * Runs a function on a detached thread, turning a failure to start into a status and an escaped
 * exception into a diagnostic line.
 */
#include "platform/core/thread.h"

#include <pthread.h>

#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "platform/core/diagnostics.h"

namespace platform {

namespace {

// Linux keeps 15 bytes of a thread name plus its terminating NUL.
constexpr size_t kMaxThreadNameBytes = 15;

}  // namespace

status_t SpawnDetachedThread(std::string_view name, std::function<int32_t()> body) {
  if (!body) return B_BAD_VALUE;
  try {
    // Cut beforehand because pthread_setname_np refuses a longer name outright instead of
    // shortening it.
    std::string short_name(name.substr(0, name.find('\0')).substr(0, kMaxThreadNameBytes));
    std::thread thread([short_name = std::move(short_name), body = std::move(body)] {
      ::pthread_setname_np(::pthread_self(), short_name.c_str());
      // An exception leaving a thread's function would call std::terminate and end the whole
      // program.
      try {
        (void)body();
      } catch (const std::exception& error) {
        WriteDiagnostic("thread " + short_name + " ended by an exception: " + error.what() + "\n");
      } catch (...) {
        WriteDiagnostic("thread " + short_name + " ended by an exception\n");
      }
    });
    // Destroying a std::thread that is still joinable would end the program too.
    thread.detach();
    return B_OK;
  } catch (const std::system_error&) {
    return B_NO_MEMORY;
  } catch (const std::bad_alloc&) {
    return B_NO_MEMORY;
  }
}

}  // namespace platform
