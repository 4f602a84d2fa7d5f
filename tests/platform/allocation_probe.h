#pragma once
// Watches the sizes the program asks operator new for, so that a test can tell how much a
// piece of code tried to allocate. The global operator new of this test program reports here.
#include <cstddef>

namespace platform_test {

// Counts while alive: the largest single request and the sum of all requests.
class AllocationProbe {
 public:
  AllocationProbe();
  ~AllocationProbe();
  AllocationProbe(const AllocationProbe&) = delete;
  AllocationProbe& operator=(const AllocationProbe&) = delete;
  size_t Largest() const;
  size_t Total() const;
};

}  // namespace platform_test
