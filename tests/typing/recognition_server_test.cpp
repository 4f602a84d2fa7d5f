// The measurement's training path against the real server: a learning request built from a
// few typings, then a thinking request, give outputs equal to the last bit to those of the
// engine path recognition_eval uses, trained from the seed the server used. The server seeds
// its generator with the second its learning job starts, which is also the stored file's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bench/recognition_eval_training.h"
#include "protocol/protocol.h"
#include "../server/requests.h"
#include "server_harness.h"
#include "typing/recognition/adaptive_recogniser.h"
#include "typing/recognition/plain_recogniser.h"
#include "tests/platform/result_testing.h"

namespace {

using recognition::TypingRow;
using server_test::Peer;
using server_test::ServerProcess;

constexpr const char* kOwner = "application/x-vnd.Cogitron-Test-Owner";

// Six typings of one person and four of others (µs), in the trainer's feature order.
recognition::EnrolmentBook SmallBook() {
  recognition::EnrolmentBook book;
  const TypingRow user = {93700, 96100, 336400, 80800, 84200, 80800, 66300, 80500, 702200,
                          123000, 563700, 62000, 134400, 85500, 148700, 87400, 68900};
  const TypingRow other = {118300, 63400, 186300, 92700, 73700, 66500, 54700, 68100, 225100,
                           106900, 179400, 91100, 159200, 87100, 23100, 116900, 57300};
  for (int r = 0; r < 6; ++r) {
    TypingRow row = user;
    for (int k = 0; k < recognition::kTimingCount; ++k) row[k] += 3000 * ((r * 7 + k * 3) % 5 - 2);
    book.user_rows.push_back(row);
  }
  for (int r = 0; r < 4; ++r) {
    TypingRow row = other;
    for (int k = 0; k < recognition::kTimingCount; ++k) row[k] += 5000 * ((r * 5 + k) % 3 - 1);
    book.impostor_rows.push_back(row);
  }
  return book;
}

struct Shape {
  const char* name;
  bool adaptive;
};

class ThroughTheServer : public ::testing::TestWithParam<Shape> {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()) << "cogitron did not claim its name"; }
  void TearDown() override { EXPECT_TRUE(server_.Stop()) << "cogitron did not quit cleanly"; }

  // The one network file of the store: its name is the second the job started.
  unsigned StoredSeed() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(server_.StoreDirectory()))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names.size(), 1u);
    return names.empty() ? 0u : unsigned(std::stoul(names.front()));
  }

  ServerProcess server_;
};

TEST_P(ThroughTheServer, GivesTheOutputsOfTheMeasurementsEnginePathBitForBit) {
  const recognition::EnrolmentBook book = SmallBook();
  recognition::LearningInputs learning;
  std::vector<int32_t> layers;
  std::vector<std::vector<double>> probes;
  const TypingRow probe = {90000, 99000, 300000, 85000, 80000, 81000, 70000, 77000, 650000,
                           120000, 500000, 65000, 130000, 90000, 140000, 90000, 70000};
  if (GetParam().adaptive) {
    recognition::AdaptiveLearning adaptive;
    ASSERT_OK_AND_ASSIGN(adaptive, recognition::PrepareLearning(book));
    learning = adaptive.inputs;
    layers = {18, 8, 1};
    probes = learning.inputs;
    probes.push_back(recognition::AdaptiveInputs(probe, adaptive.figures));
  } else {
    learning = recognition::PlainLearningInputs(book);
    layers = {17, 8, 1};
    probes = learning.inputs;
    probes.push_back(recognition::PlainInputs(probe));
  }

  Peer owner(kOwner);
  ASSERT_TRUE(owner.Start());
  std::vector<server_test::Pattern> patterns;
  for (std::size_t k = 0; k < learning.inputs.size(); ++k)
    patterns.push_back({learning.inputs[k], {learning.targets[k]}});
  const server_test::LearnParameters parameters{recognition_eval::kLearningRate,
                                                recognition_eval::kMomentum,
                                                recognition_eval::kTolerance};
  // A learning that does not converge stores nothing, and is sent again in a later second.
  std::optional<platform::Message> learned = server_test::LearnAgainUntilConverged(
      owner, server_test::LearnRequest(kOwner, layers, patterns, parameters));
  ASSERT_TRUE(learned);
  ASSERT_EQ(learned->what, protocol::MSG_LEARN_OK) << server_test::ErrorText(*learned);

  ASSERT_TRUE(owner.Send(server_test::ThinkRequest(kOwner, probes)));
  std::optional<platform::Message> thought = owner.NextMessage();
  ASSERT_TRUE(thought);
  ASSERT_EQ(thought->what, protocol::MSG_THINK_OK) << server_test::ErrorText(*thought);
  const std::vector<double> served = server_test::Doubles(*thought, protocol::FIELD_I_THINK);

  recognition_eval::TrainedNetwork trained =
      recognition_eval::TrainAsServer(learning, layers, StoredSeed());
  ASSERT_TRUE(trained.converged) << trained.error;
  ASSERT_EQ(served.size(), probes.size());
  for (std::size_t k = 0; k < probes.size(); ++k)
    EXPECT_EQ(recognition_eval::Think(*trained.network, probes[k]), served[k]) << "vector " << k;
}

INSTANTIATE_TEST_SUITE_P(Recognisers, ThroughTheServer,
                         ::testing::Values(Shape{"Plain", false}, Shape{"Adaptive", true}),
                         [](const ::testing::TestParamInfo<Shape>& info) { return info.param.name; });

}  // namespace
