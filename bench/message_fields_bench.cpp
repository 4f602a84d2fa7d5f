// What a wide message costs the server's message loop: a 'thin' of N one-byte fields is read
// (Message::Unflatten) and costed as the dispatcher costs a request (its memory, its expected
// work), for N = 10^3, 10^4 and 10^5. A plain report, no timing assertion: the time per size
// and its ratio to the time of 10^3 fields, which grows as N does when every step is linear.
// (The server itself refuses a message of more than kMaxRequestFields fields on its header
// alone; this measures the reading that any wide message still meets in the platform.)
//   BUILD/bench/message_fields_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/message.h"
#include "protocol/protocol.h"
#include "server/job.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::byte> WideThink(int fields) {
  platform::Message message(protocol::MSG_THINK);
  message.AddString(protocol::FIELD_SIGNATURE_APP, "application/x-vnd.Cogitron-Bench");
  const double vector[2] = {0.5, 0.5};
  message.AddData(protocol::FIELD_INPUT_VALUES, platform::B_DOUBLE_TYPE, vector, sizeof vector);
  for (int f = 0; f < fields; ++f) {
    const char byte = 1;
    message.AddData("f" + std::to_string(f), platform::B_RAW_TYPE, &byte, 1);
  }
  return message.Flatten();
}

// The median time, in microseconds, of reading and costing `flat`.
double MedianMicroseconds(const std::vector<std::byte>& flat, int rounds) {
  std::vector<double> times;
  size_t sink = 0;
  for (int r = 0; r < rounds; ++r) {
    const Clock::time_point start = Clock::now();
    platform::Message message;
    if (platform::Message::Unflatten(flat, &message) != platform::B_OK) return -1;
    sink += server::HeldBytesOf(message) + size_t(server::ExpectedWorkOf(message));
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  if (sink == 0) std::puts("");
  return times[times.size() / 2];
}

}  // namespace

int main() {
  std::printf("%-10s %12s %14s %16s %14s\n", "fields", "bytes", "median_us", "ratio_to_1000",
              "ns_per_field");
  double base = 0;
  for (int fields : {1000, 10000, 100000}) {
    const std::vector<std::byte> flat = WideThink(fields);
    const double us = MedianMicroseconds(flat, fields >= 100000 ? 11 : 51);
    if (base == 0) base = us;
    std::printf("%-10d %12zu %14.1f %16.1f %14.0f\n", fields, flat.size(), us, us / base,
                1000 * us / fields);
  }
  return 0;
}
