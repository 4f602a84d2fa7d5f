#pragma once
// Waiting for a condition with a bound: the harness never sleeps for a fixed time, it looks
// again every few milliseconds until the condition holds or the time is up.
#include <chrono>
#include <thread>

namespace e2e {

// How long the harness waits for something that should happen (a window, an alert, a
// program's end). Generous, so that a slow two-core machine passes.
inline constexpr std::chrono::milliseconds kWait{60000};

// Calls condition() until it returns true or timeout has passed; true when it held.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout = kWait) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace e2e
