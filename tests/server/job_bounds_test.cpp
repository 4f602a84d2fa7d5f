// The bounds of the server's jobs: an answer too large for the bus is known before it is
// thought (its size: tests/protocol/codec_test.cpp), and the passes a learning job may train keep the
// trainer's requests far from the bound while bounding the largest networks.
#include <gtest/gtest.h>
#include <malloc.h>

#include <fstream>
#include <string>

#include "engine/cogitron_network.h"

#include "platform/bus/bus_transport.h"
#include "protocol/codec.h"
#include "server/job.h"
#include "server/job_bounds.h"
#include "server/learn_process.h"

namespace {

TEST(ThinkAnswerSizeTest, TheReportedRequestOf240000VectorsCannotBeAnswered) {
  // 240 000 vectors of 17 doubles fit in a request; their answer, with the inputs echoed
  // and one output each, does not.
  EXPECT_TRUE(server::AnswerCanTravel(240000 * 17 * sizeof(double)));
  EXPECT_FALSE(server::AnswerCanTravel(protocol::ThinkAnswerSize(240000, 17, 1)));
  EXPECT_TRUE(server::AnswerCanTravel(protocol::ThinkAnswerSize(1, 17, 1)));
}

// Bytes the allocator hands out now, its own bookkeeping of each block included.
size_t AllocatedBytes() {
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The bytes a job counts for its network cover what the engine allocates for it, built (a
// learning job) or read from its file (a thinking job), from the largest shapes to the trainer's.
TEST(NetworkHeldBytesTest, CoversWhatTheEngineAllocatesForANetwork) {
  const std::vector<int32_t> kShapes[] = {{1000, 999, 1}, {1, 99997, 1}, {400, 400, 1}, {17, 8, 1}};
  {
    // A sanitizer's allocator keeps no figures of its own for mallinfo2 to read.
    const size_t before = AllocatedBytes();
    const std::vector<char> megabyte(size_t(1) << 20, 1);
    if (AllocatedBytes() - before < megabyte.size()) GTEST_SKIP() << "the allocator gives no figures";
  }
  const std::string file = ::testing::TempDir() + "network_held_bytes.txt";
  for (const std::vector<int32_t>& layers : kShapes) {
    SCOPED_TRACE(std::to_string(layers[0]) + "-" + std::to_string(layers[1]) + "-1");
    const size_t counted = server::NetworkHeldBytes(layers);
    size_t before = AllocatedBytes();
    {
      Cogitron_Network built(0.5, 0.25, int32_t(layers.size()), layers.data());
      ASSERT_TRUE(built.Construction_Error().empty());
      EXPECT_LE(AllocatedBytes() - before, counted);
      std::ofstream out(file);
      built.Enregistrement(out);
      ASSERT_TRUE(out.good());
    }
    before = AllocatedBytes();
    Cogitron_Network read(file);
    ASSERT_TRUE(read.Construction_Error().empty());
    EXPECT_LE(AllocatedBytes() - before, counted);
    // Not so far above it that the budget refuses what it could hold. The count is above the
    // allocator's bytes by what the resident memory adds while the network is made (the
    // blocks of its tables left behind as they grow): about a fifth.
    EXPECT_LE(counted, (AllocatedBytes() - before) * 3 / 2);
  }
}

TEST(PassesWithinBoundTest, TheTrainerIsFarFromTheBoundAndHugeJobsAreCut) {
  const struct {
    const char* what;
    std::vector<int32_t> layers;
    int32_t patterns;
    long passes;
  } kCases[] = {
      {"the trainer's request", {17, 8, 1}, 100, long(server::kMaxTrainingPasses)},
      {"the trainer's request, ten times the patterns", {17, 8, 1}, 1000,
       long(server::kMaxTrainingPasses)},
      {"no pattern", {17, 8, 1}, 0, long(server::kMaxTrainingPasses)},
      // The reported job that still trained after 7.5 minutes.
      {"1000-999-1 with four patterns", {1000, 999, 1}, 4,
       long(server::kMaxLinkUpdates / ((1000 * 999 + 999) * 4))},
      {"the most links and patterns", {1000, 1000}, 3500,
       long(server::kMaxLinkUpdates / (1000000LL * 3500))},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(server::PassesWithinBound(c.layers, c.patterns), c.passes) << c.what;
  }
  // The trainer's worst case stays more than ten times below the bound.
  EXPECT_GT(server::kMaxLinkUpdates, 10 * server::kMaxTrainingPasses * 144 * 100);
}

}  // namespace
