#pragma once
// Take_Ticket: the next identifier from a process-wide 32-bit counter (the node family's or the
// link family's). The counter holds the last identifier given; taking one adds 1 atomically and
// gives the new value. After the largest 32-bit value it wraps to the smallest, as the atomic
// counter itself does, instead of overflowing.
#include <atomic>
#include <cstdint>

inline int32_t Take_Ticket(std::atomic<int32_t>& ticket) {
  return static_cast<int32_t>(static_cast<uint32_t>(ticket.fetch_add(1)) + 1u);
}
