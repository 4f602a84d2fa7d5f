#pragma once
// VectorList: vectors of doubles held back to back in one buffer, as a 'thin' carries its
// input vectors. A decoded request holds its vectors in no more memory than the message held
// them (a vector of its own per item would cost several times that for short vectors).
#include <cstddef>
#include <initializer_list>
#include <span>
#include <vector>

namespace protocol {

class VectorList {
 public:
  VectorList() = default;
  VectorList(std::initializer_list<std::vector<double>> vectors);
  VectorList(const std::vector<std::vector<double>>& vectors);  // NOLINT: implicit, a list of vectors

  // Appends one vector, whatever its length.
  void push_back(std::span<const double> vector);
  // Appends the doubles of `item`, the bytes of one item of a B_DOUBLE_TYPE field (copied, not
  // cast: they need not be aligned for doubles); a last part shorter than a double is left out.
  void AppendItem(std::span<const std::byte> item);
  // Makes room for `vectors` vectors of `values` doubles in all, so that a list filled to it
  // holds no spare room.
  void Reserve(size_t vectors, size_t values);

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Vector k (k < size()); valid until the list changes.
  std::span<const double> operator[](size_t k) const;
  // Whether every vector has the length of the first.
  bool OfOneLength() const { return ends_.empty(); }
  // A copy as one vector per item.
  std::vector<std::vector<double>> ToVectors() const;

  friend bool operator==(const VectorList& a, const VectorList& b);

 private:
  // Before and after the values of a vector of `length` are appended.
  void StartVector(size_t length);
  void EndVector();

  std::vector<double> values_;
  size_t count_ = 0;
  // While every vector has `width_` values, vector k starts at k x width_; after the first
  // vector of another length, `ends_` holds where each vector ends in `values_`.
  size_t width_ = 0;
  std::vector<size_t> ends_;
  size_t reserved_vectors_ = 0;
};

}  // namespace protocol
