/*
 * Starts a detached thread that names itself, runs the given callable and drops its result.
 */
#include "platform/core/thread.h"

#include <pthread.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <thread>

namespace platform {

namespace {

// Linux keeps 15 bytes of a thread name plus its terminating NUL.
constexpr size_t kMaxThreadNameBytes = 15;

}  // namespace

status_t SpawnDetachedThread(std::string_view name, std::function<int32_t()> body) {
  if (!body) return B_BAD_VALUE;
  try {
    // pthread_setname_np refuses a longer name instead of cutting it, so "a-very-long-thread-name"
    // is passed as "a-very-long-thr".
    std::string short_name(name.substr(0, name.find('\0')).substr(0, kMaxThreadNameBytes));
    std::thread thread([short_name = std::move(short_name), body = std::move(body)] {
      ::pthread_setname_np(::pthread_self(), short_name.c_str());
      // An exception leaving the thread's function would call std::terminate and end the whole
      // process.
      try {
        (void)body();
      } catch (const std::exception& error) {
        std::fprintf(stderr, "thread %s ended by an exception: %s\n", short_name.c_str(),
                     error.what());
      } catch (...) {
        std::fprintf(stderr, "thread %s ended by an exception\n", short_name.c_str());
      }
    });
    thread.detach();
    return B_OK;
  } catch (const std::system_error&) {
    // std::thread throws system_error when the system cannot start a thread.
    return B_NO_MEMORY;
  } catch (const std::bad_alloc&) {
    return B_NO_MEMORY;
  }
}

}  // namespace platform
