#pragma once
// IdleWatch: calls back when no key or pointer input has reached any of the program's windows
// for a while. It sees only this program's input (other programs' input is the screen
// saver's business). Main thread only.
#include <cstdint>
#include <functional>
#include <memory>

namespace editor {

class IdleWatch {
 public:
  // `idle_ms` 0: never calls back.
  IdleWatch(int64_t idle_ms, std::function<void()> idle);
  ~IdleWatch();
  IdleWatch(const IdleWatch&) = delete;
  IdleWatch& operator=(const IdleWatch&) = delete;

  // Starts counting from now; Stop ends the count until the next Start.
  void Start();
  void Stop();
  bool Running() const;
  int64_t IdleMs() const { return idle_ms_; }

 private:
  class Filter;
  int64_t idle_ms_;
  std::unique_ptr<Filter> filter_;
};

}  // namespace editor
