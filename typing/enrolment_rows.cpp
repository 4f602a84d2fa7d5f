/*
 * Splits the book's learning rows into user and impostor rows by their flag, each cut to the
 * recognisers' timing values.
 */
#include "typing/enrolment_rows.h"

#include <algorithm>

namespace typing {

recognition::TypingRow TypingRowOf(std::span<const int32_t> values) {
  recognition::TypingRow row{};
  // Longer input is cut and shorter input keeps the zeros of row{}: five values fill 0 to 4.
  std::copy_n(values.begin(), std::min(values.size(), row.size()), row.begin());
  return row;
}

recognition::EnrolmentBook EnrolmentBookOf(const PatternBook& book) {
  recognition::EnrolmentBook rows;
  for (int32_t r = 0; r < book.Scheme(); ++r) {
    const PatternBook::Row& row = book.LearningRow(r);
    const recognition::TypingRow timing = TypingRowOf(row);
    if (row[size_t(kOutputFlagIndex)] != 0)
      rows.user_rows.push_back(timing);
    else
      rows.impostor_rows.push_back(timing);
  }
  return rows;
}

}  // namespace typing
