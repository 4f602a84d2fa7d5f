/*
 * Manages an array of doubles that starts as the set's own allocation and may move into lent
 * storage, with owned_ deciding whether Release frees it.
 */
#include "engine/value_set.h"

#include <algorithm>
#include <new>

ValueSet::ValueSet(int32_t n) {
  if (n > 0) {
    data_ = new double[static_cast<std::size_t>(n)]();
    size_ = n;
    owned_ = true;
  }
}

ValueSet::~ValueSet() { Release(); }

void ValueSet::Release() {
  if (owned_) delete[] data_;
  data_ = nullptr;
  size_ = 0;
  owned_ = false;
}

bool ValueSet::Reset(int32_t n) {
  if (n == size_) {
    std::fill(data_, data_ + size_, 0.0);
    return true;
  }
  // Tested before Release, which clears data_ and would hide that the storage was lent.
  if (!owned_ && data_ && change_counter_) ++*change_counter_;
  Release();
  if (n <= 0) return true;
  data_ = new (std::nothrow) double[static_cast<std::size_t>(n)]();
  if (!data_) return false;
  size_ = n;
  owned_ = true;
  return true;
}

void ValueSet::Adopt_Storage(double* storage, uint64_t* change_counter) {
  change_counter_ = change_counter;
  if (size_ == 0) return;
  std::copy(data_, data_ + size_, storage);
  // Release zeroes size_, so the count is kept aside.
  const int32_t n = size_;
  Release();
  data_ = storage;
  size_ = n;
}
