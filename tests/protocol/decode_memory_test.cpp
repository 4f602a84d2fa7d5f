// What a decoded 'thin' costs: the server's budget counts a request twice, once for its message
// and once for the decoded request beside it (docs/bounds.md), so the decoding may allocate no
// more than the message holds, whatever the shape of its vectors.
#include <gtest/gtest.h>

#include <vector>

#include "../platform/allocation_probe.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"

namespace protocol {
namespace {

// A 'thin' of `count` vectors of `length(k)` doubles, fixed-size items or not.
template <typename Length>
platform::Message ManyVectors(int count, bool fixedSize, Length length) {
  platform::Message thin(MSG_THINK);
  thin.AddString(FIELD_SIGNATURE_APP, CLAVITO_SIG);
  std::vector<double> values(8, 0.5);
  for (int k = 0; k < count; ++k) {
    EXPECT_EQ(thin.AddData(FIELD_INPUT_VALUES, platform::B_DOUBLE_TYPE, values.data(),
                           length(k) * sizeof(double), fixedSize),
              platform::B_OK);
  }
  return thin;
}

TEST(ThinkRequestMemory, DecodingAllocatesNoMoreThanTheMessageHolds) {
  constexpr int kVectors = 100000;
  struct Case {
    const char* name;
    platform::Message thin;
  };
  const Case cases[] = {
      {"vectors of one double", ManyVectors(kVectors, true, [](int) { return size_t(1); })},
      {"vectors of 1 to 3 doubles",
       ManyVectors(kVectors, false, [](int k) { return size_t(1 + k % 3); })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t allocated = 0;
    {
      const platform_test::AllocationProbe probe;
      const platform::Result<ThinkRequest> decoded = DecodeThinkRequest(c.thin);
      ASSERT_TRUE(decoded.ok());
      EXPECT_EQ(decoded->inputs.size(), size_t(kVectors));
      allocated = probe.Total();
    }
    EXPECT_LE(allocated, c.thin.MemoryBytes());
  }
}

}  // namespace
}  // namespace protocol
