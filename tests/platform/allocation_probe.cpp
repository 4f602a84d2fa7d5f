/*
 * Replaces the program's global new and delete, so that requested sizes are recorded while a probe
 * exists. The counters are shared by all threads and reset by each new probe, so probes must not
 * overlap. Frees are not subtracted: the total is the sum of requests.
 */
#include "allocation_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> probing{false};
std::atomic<size_t> largest{0};
std::atomic<size_t> total{0};

void Record(size_t size) {
  if (!probing.load(std::memory_order_relaxed)) return;
  total.fetch_add(size, std::memory_order_relaxed);
  size_t seen = largest.load(std::memory_order_relaxed);
  // A failed exchange reloads seen: with size 300, if another thread has just stored 400, the loop
  // ends and 400 stays.
  while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
}

void* Allocate(size_t size) {
  // Recorded before malloc, so a request that fails is measured too.
  Record(size);
  // malloc(0) may return null, which would look like exhausted memory.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace platform_test {

AllocationProbe::AllocationProbe() {
  // Cleared before probing starts, so no recorded request is wiped.
  largest = 0;
  total = 0;
  probing = true;
}
AllocationProbe::~AllocationProbe() { probing = false; }
size_t AllocationProbe::Largest() const { return largest; }
size_t AllocationProbe::Total() const { return total; }

}  // namespace platform_test
