/*
 * Appends vectors to one flat buffer and hands them out again as views. Each append runs
 * StartVector, adds the values and then runs EndVector, which counts the vector. The list begins
 * with a single shared width and changes for good to recorded end positions once a vector of
 * another length arrives.
 */
#include "protocol/vector_list.h"

#include <algorithm>
#include <cstring>

namespace protocol {

VectorList::VectorList(std::initializer_list<std::vector<double>> vectors) {
  for (const std::vector<double>& vector : vectors) push_back(vector);
}

VectorList::VectorList(const std::vector<std::vector<double>>& vectors) {
  for (const std::vector<double>& vector : vectors) push_back(vector);
}

void VectorList::Reserve(size_t vectors, size_t values) {
  // Only remembered here: ends_ gets its memory when lengths first differ, so an even list never
  // pays for it.
  reserved_vectors_ = vectors;
  values_.reserve(values);
}

void VectorList::StartVector(size_t length) {
  if (count_ == 0) {
    width_ = length;
  } else if (ends_.empty() && length != width_) {
    // Rebuilds the ends of the vectors already held. After two vectors of 3 values, one of 2 makes
    // ends_ {3, 6}; EndVector then adds 8, and vector 2 spans 6 to 8.
    ends_.reserve(std::max(count_ + 1, reserved_vectors_));
    for (size_t k = 1; k <= count_; ++k) ends_.push_back(k * width_);
  }
}

void VectorList::EndVector() {
  if (!ends_.empty()) ends_.push_back(values_.size());
  ++count_;
}

void VectorList::push_back(std::span<const double> vector) {
  StartVector(vector.size());
  values_.insert(values_.end(), vector.begin(), vector.end());
  EndVector();
}

void VectorList::AppendItem(std::span<const std::byte> item) {
  // Rounds down: 20 bytes give 2 doubles.
  const size_t length = item.size() / sizeof(double);
  StartVector(length);
  const size_t start = values_.size();
  values_.resize(start + length);
  if (length > 0) std::memcpy(values_.data() + start, item.data(), length * sizeof(double));
  EndVector();
}

std::span<const double> VectorList::operator[](size_t k) const {
  if (ends_.empty()) return std::span<const double>(values_).subspan(k * width_, width_);
  const size_t start = k == 0 ? 0 : ends_[k - 1];
  return std::span<const double>(values_).subspan(start, ends_[k] - start);
}

std::vector<std::vector<double>> VectorList::ToVectors() const {
  std::vector<std::vector<double>> vectors;
  vectors.reserve(count_);
  for (size_t k = 0; k < count_; ++k) vectors.emplace_back((*this)[k].begin(), (*this)[k].end());
  return vectors;
}

bool operator==(const VectorList& a, const VectorList& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    // Compares by value, so a list holding a NaN doesn't equal itself.
    if (!std::ranges::equal(a[k], b[k])) return false;
  }
  return true;
}

}  // namespace protocol
