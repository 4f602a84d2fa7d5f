#pragma once
// ValueSet: the array of doubles a node or a link carries (its value set or error set).
// Contract: a set of size n > 0 holds n elements, all 0.0 when made; size 0 means no array.
// The storage is either owned (allocated by the set) or lent by the network that holds the
// node, which packs the sets of all its nodes and links into one contiguous block
// (Adopt_Storage). A lent block outlives the set; the set never frees it. A set that gives up
// lent storage (Reset to another size) bumps the change counter the network gave it, so the
// network's direct walks know its layout no longer holds.
#include <cstdint>

class ValueSet {
 public:
  // A set of n elements of 0.0 (no array when n <= 0). Allocation failure throws std::bad_alloc,
  // which the networks turn into a construction error.
  explicit ValueSet(int32_t n);
  ~ValueSet();
  ValueSet(const ValueSet&) = delete;
  ValueSet& operator=(const ValueSet&) = delete;

  double* Data() { return data_; }
  const double* Data() const { return data_; }
  int32_t Size() const { return size_; }

  // Makes the set n elements of 0.0. Keeps the current storage when n equals the size;
  // otherwise frees the old array (when owned) and allocates a new one. False when the
  // allocation fails (the set is then empty).
  bool Reset(int32_t n);

  // Copies the elements into `storage` (Size() doubles, lent, not owned) and uses it from now on;
  // `change_counter` (may be null) is bumped when the set later leaves that storage.
  void Adopt_Storage(double* storage, uint64_t* change_counter);

 private:
  void Release();

  double* data_ = nullptr;
  int32_t size_ = 0;
  bool owned_ = false;
  uint64_t* change_counter_ = nullptr;
};
