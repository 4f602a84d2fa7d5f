#pragma once
// The pattern book's rows as the recognisers see them: a learning row's first 17 values, the
// user's rows (flag 1) and the impostors' rows (flag 0) in the order they were typed.
#include <cstdint>
#include <span>

#include "typing/pattern_book.h"
#include "typing/recognition/typing_row.h"

namespace typing {

// The first kTimingCount values (missing ones are 0).
recognition::TypingRow TypingRowOf(std::span<const int32_t> values);

recognition::EnrolmentBook EnrolmentBookOf(const PatternBook& book);

}  // namespace typing
