// Learning requests against the real server: every refusal in the order the server checks,
// and what a refused request leaves in the store (nothing).
#include <filesystem>
#include <functional>

#include "protocol/protocol.h"
#include "server_fixture.h"

namespace server_test {
namespace {

using Edit = std::function<void(platform::Message&)>;

// One way to spoil a learning request and the text the refusal must carry. Some edits break
// several things at once; the expected text then belongs to the fault the server checks first,
// which is how the table pins the order of the checks and not just their presence.
struct RefusalCase {
  const char* name;
  Edit edit;  // turns a valid 2-2-1 request into the faulty one
  const char* expected;
};

void Remove(platform::Message& request, const char* field) { request.RemoveField(field); }

// Replaces the patterns of a request. Both fields are emptied first because adding to a field
// appends an item: without that the new vectors would follow the four already there. One input and
// one output item are added per pattern, so the two counts agree.
void SetPatterns(platform::Message& request, const std::vector<Pattern>& patterns) {
  request.RemoveField(protocol::FIELD_INPUT_VALUES);
  request.RemoveField(protocol::FIELD_OUTPUT_VALUES);
  for (const Pattern& pattern : patterns) {
    AddVector(request, protocol::FIELD_INPUT_VALUES, pattern.inputs);
    AddVector(request, protocol::FIELD_OUTPUT_VALUES, pattern.outputs);
  }
}

// Replaces the layer sizes, one int32 item per layer. Nothing is checked here, so zero, negative
// and huge sizes reach the server as given.
void SetLayers(platform::Message& request, const std::vector<int32_t>& layers) {
  request.RemoveField(protocol::FIELD_NEURONS_IN_LAYER);
  for (int32_t size : layers) request.AddInt32(protocol::FIELD_NEURONS_IN_LAYER, size);
}

// The vectors have two inputs and one target, which fit the 2-2-1 base request, so the number of
// patterns is the only fault this adds.
std::vector<Pattern> ManyPatterns(int count) { return EasyPatterns(2, count); }

// The cases follow the server's checks from first to last: fields present and of the right type,
// equal pattern counts, layers, network size, number of patterns, vector types and lengths, and at
// last the training itself. A new case with several faults must expect the text of the earliest
// one.
const std::vector<RefusalCase>& RefusalCases() {
  static const std::vector<RefusalCase> cases = {
      {"missing learning_rate, everything else there",
       [](platform::Message& r) { Remove(r, protocol::FIELD_LEARNING_RATE); },
       protocol::ERR_LEARNING_RATE},
      {"learning_rate sent as a float",
       [](platform::Message& r) {
         // 0.45 is also the default rate of a valid request, so the type alone is at fault.
         Remove(r, protocol::FIELD_LEARNING_RATE);
         r.AddFloat(protocol::FIELD_LEARNING_RATE, 0.45f);
       },
       protocol::ERR_LEARNING_RATE},
      {"missing learning_rate and momentum_term",
       [](platform::Message& r) {
         Remove(r, protocol::FIELD_LEARNING_RATE);
         Remove(r, protocol::FIELD_MOMENTUM_TERM);
       },
       protocol::ERR_LEARNING_RATE},
      {"missing momentum_term",
       [](platform::Message& r) { Remove(r, protocol::FIELD_MOMENTUM_TERM); },
       protocol::ERR_MOMENTUM_TERM},
      {"missing tolerance and output_values",
       [](platform::Message& r) {
         // Two required fields are gone; tolerance must be named, as it is checked before the
         // vectors.
         Remove(r, protocol::FIELD_TOLERANCE);
         Remove(r, protocol::FIELD_OUTPUT_VALUES);
       },
       protocol::ERR_TOLERANCE},
      {"tolerance sent as an int32",
       [](platform::Message& r) {
         Remove(r, protocol::FIELD_TOLERANCE);
         r.AddInt32(protocol::FIELD_TOLERANCE, 1);
       },
       protocol::ERR_TOLERANCE},
      {"missing neurons_in_layer and input_values",
       [](platform::Message& r) {
         Remove(r, protocol::FIELD_NEURONS_IN_LAYER);
         Remove(r, protocol::FIELD_INPUT_VALUES);
       },
       protocol::ERR_LAYERS},
      {"missing input_values, and only one layer",
       [](platform::Message& r) {
         // A missing field must be reported before the layer count is judged, although a single
         // layer is refused too.
         Remove(r, protocol::FIELD_INPUT_VALUES);
         SetLayers(r, {2});
       },
       protocol::ERR_INPUT_VALUES},
      {"missing output_values",
       [](platform::Message& r) { Remove(r, protocol::FIELD_OUTPUT_VALUES); },
       protocol::ERR_OUTPUT_VALUES},
      {"5 input vectors and 4 output vectors, and only one layer",
       [](platform::Message& r) {
         // Five input vectors stay while the outputs are rebuilt from the first four patterns. The
         // single layer is a second fault that must stay unreported, since the counts are compared
         // first.
         std::vector<Pattern> patterns = EasyPatterns(2, 5);
         SetPatterns(r, patterns);
         Remove(r, protocol::FIELD_OUTPUT_VALUES);
         for (int k = 0; k < 4; ++k) AddVector(r, protocol::FIELD_OUTPUT_VALUES, patterns[k].outputs);
         SetLayers(r, {2});
       },
       protocol::ERR_PATTERN_COUNTS},
      {"one layer, with a layer of 0 neurons and too many patterns",
       [](platform::Message& r) {
         // Three faults at once: one layer, its size of 0, and 3501 patterns. The number of layers
         // is checked first.
         SetLayers(r, {0});
         SetPatterns(r, ManyPatterns(3501));
       },
       protocol::ERR_TOO_FEW_LAYERS},
      {"a layer of 0 neurons and too many patterns",
       [](platform::Message& r) {
         // With three layers the layer count passes, so the size of 0 becomes the first fault,
         // still ahead of the 3501 patterns.
         SetLayers(r, {2, 0, 1});
         SetPatterns(r, ManyPatterns(3501));
       },
       protocol::ERR_LAYER_SIZE},
      {"a negative layer size",
       [](platform::Message& r) { SetLayers(r, {2, -3, 1}); }, protocol::ERR_LAYER_SIZE},
      {"layer sizes sent as doubles (read as 0)",
       [](platform::Message& r) {
         // Three items of the wrong type still count as three layers, so the refusal comes from
         // their size and not from their number.
         Remove(r, protocol::FIELD_NEURONS_IN_LAYER);
         for (double size : {2.0, 2.0, 1.0}) r.AddDouble(protocol::FIELD_NEURONS_IN_LAYER, size);
       },
       protocol::ERR_LAYER_SIZE},
      {"a network too large to build, and too many patterns",
       [](platform::Message& r) {
         // Each size is positive and passes the size check, but the layers need 2 * 2000000 +
         // 2000000 * 1 = 6 million links. This must be refused before the patterns are counted
         // against their limit.
         SetLayers(r, {2, 2000000, 1});
         SetPatterns(r, ManyPatterns(3501));
       },
       protocol::ERR_NETWORK_TOO_LARGE},
      {"3501 patterns, with input vectors of int32",
       [](platform::Message& r) {
         // The int32 items are as many as the output vectors, 3501 each, so the counts agree and
         // the limit on patterns is reached before the item types are looked at.
         SetPatterns(r, ManyPatterns(3501));
         Remove(r, protocol::FIELD_INPUT_VALUES);
         for (int k = 0; k < 3501; ++k) r.AddInt32(protocol::FIELD_INPUT_VALUES, k);
       },
       protocol::ERR_TOO_MANY_PATTERNS},
      {"input vectors of int32",
       [](platform::Message& r) {
         // Four items match the four output vectors left in the request; any other number would be
         // refused for the counts instead.
         Remove(r, protocol::FIELD_INPUT_VALUES);
         for (int k = 0; k < 4; ++k) r.AddInt32(protocol::FIELD_INPUT_VALUES, k);
       },
       protocol::ERR_VECTOR_TYPE},
      {"output vectors of raw data",
       [](platform::Message& r) {
         Remove(r, protocol::FIELD_OUTPUT_VALUES);
         // Each item has the 8 bytes of one double, so its length suits the output layer and just
         // the type code is wrong.
         double target = 0.5;
         for (int k = 0; k < 4; ++k) {
           r.AddData(protocol::FIELD_OUTPUT_VALUES, platform::B_RAW_TYPE, &target, sizeof target);
         }
       },
       protocol::ERR_VECTOR_TYPE},
      {"an input vector shorter than the input layer",
       [](platform::Message& r) {
         std::vector<Pattern> patterns = EasyPatterns(2, 4);
         SetPatterns(r, patterns);
         Remove(r, protocol::FIELD_INPUT_VALUES);
         for (const Pattern& p : patterns) {
           // Each item holds one double: fixed-size items of 8 bytes for a layer of 2.
           AddVector(r, protocol::FIELD_INPUT_VALUES, {p.inputs[0]});
         }
       },
       protocol::ERR_VECTOR_TOO_SHORT},
      {"an output vector shorter than the output layer",
       [](platform::Message& r) {
         // The patterns keep their single target of 8 bytes, while an output layer of 2 needs 16.
         SetLayers(r, {2, 2, 2});
       },
       protocol::ERR_VECTOR_TOO_SHORT},
      {"patterns that can never all be met",
       [](platform::Message& r) { SetPatterns(r, ContradictoryPatterns(2)); },
       protocol::ERR_NOT_CONVERGED},
  };
  return cases;
}

// One server and one peer serve the whole table, so a refusal that upset the server would show in
// the next case. The store is looked at once, after the loop: a leftover file fails the test
// without telling which case wrote it.
TEST_F(ServerTest, RefusedLearningRequestsGetTheirTextAndStoreNothing) {
  Peer& owner = StartPeer(kOwnerA);
  for (const RefusalCase& refusal : RefusalCases()) {
    SCOPED_TRACE(refusal.name);
    // Built anew for each case, because the edit changes it in place.
    platform::Message request = LearnRequest(kOwnerA, {2, 2, 1}, EasyPatterns(2));
    refusal.edit(request);
    platform::Message answer = Ask(owner, request);
    EXPECT_EQ(answer.what, protocol::MSG_ERROR) << Code(answer.what);
    EXPECT_EQ(ErrorText(answer), refusal.expected);
    EXPECT_EQ(answer.CountFields(), 1);
  }
  EXPECT_TRUE(NetworkFiles().empty());
  // Ask takes one answer per request, so a message still waiting here would be a second answer to
  // some refusal.
  EXPECT_EQ(owner.PendingMessages(), 0u);
}

// However malformed the rest, a learning request that names no owner, or an owner other than
// its sender, is answered by nobody: the reply target and the sender check come first.
TEST_F(ServerTest, AMalformedLearningRequestOfNoOwnerOrOfAnotherProgramIsAnsweredByNobody) {
  Peer& owner = StartPeer(kOwnerA);
  Peer& stranger = StartPeer(kOwnerB);
  platform::Message noOwner = LearnRequest(kOwnerA, {2, 2, 1}, EasyPatterns(2));
  Remove(noOwner, protocol::FIELD_SIGNATURE_APP);
  Remove(noOwner, protocol::FIELD_LEARNING_RATE);
  platform::Message noRate = LearnRequest(kOwnerA, {2, 2, 1}, EasyPatterns(2));
  Remove(noRate, protocol::FIELD_LEARNING_RATE);
  // The acknowledgement comes even for a request that will get no answer, so it says nothing about
  // whether the request was accepted.
  ExpectAcknowledged(owner, noOwner);
  ExpectAcknowledged(stranger, noRate);
  // The owner's own malformed request is answered with its text, and only that one.
  EXPECT_EQ(ErrorText(Ask(owner, noRate)), protocol::ERR_LEARNING_RATE);
  // A different field is missing than in noRate, so the two refusals have different texts. A late
  // answer to the stranger's earlier request would be read here first and fail the comparison.
  platform::Message strangersOwn = LearnRequest(kOwnerB, {2, 2, 1}, EasyPatterns(2));
  Remove(strangersOwn, protocol::FIELD_MOMENTUM_TERM);
  EXPECT_EQ(ErrorText(Ask(stranger, strangersOwn)), protocol::ERR_MOMENTUM_TERM);
  EXPECT_EQ(owner.PendingMessages(), 0u);
  EXPECT_EQ(stranger.PendingMessages(), 0u);
}

TEST_F(ServerTest, ALearnedNetworkIsStoredPrivatelyAndAnswered) {
  Peer& owner = StartPeer(kOwnerA);
  platform::Message answer = Ask(owner, LearnRequest(kOwnerA, {2, 2, 1}, EasyPatterns(2)));
  // Stops the test on a refusal, since the checks below need a stored network.
  ASSERT_EQ(answer.what, protocol::MSG_LEARN_OK) << Code(answer.what) << " " << ErrorText(answer);
  std::string result;
  EXPECT_EQ(answer.FindString(protocol::FIELD_LEARNING_RESULT, &result), platform::B_OK);
  EXPECT_EQ(result, protocol::TEXT_LEARNING_OK);
  EXPECT_EQ(answer.CountFields(), 1);

  std::vector<std::string> files = NetworkFiles();
  ASSERT_EQ(files.size(), 1u);
  // The first network of an owner has generation 0. A file whose generation cannot be read gives
  // an empty optional, which differs from 0 and fails as well.
  EXPECT_EQ(Generation(files[0]), 0);
  EXPECT_EQ(InputSize(files[0]), 2);
  // The mask keeps the read, write and execute bits of owner, group and others; the file must have
  // exactly 0600 and its directory 0700.
  EXPECT_EQ(std::filesystem::status(files[0]).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(std::filesystem::status(server_.StoreDirectory()).permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  // An empty line on standard output for the learning job.
  EXPECT_EQ(server_.StandardOutput(), "\n");
}

TEST_F(ServerTest, VectorsLongerThanTheirLayersAreLearnedFromTheirFirstValues) {
  Peer& owner = StartPeer(kOwnerA);
  std::vector<Pattern> patterns = EasyPatterns(2);
  for (Pattern& pattern : patterns) {
    // Each vector becomes one value longer than its layer: three inputs for a layer of 2 and two
    // targets for a layer of 1. The extra 99.0 is far from the real inputs and targets.
    pattern.inputs.push_back(99.0);
    pattern.outputs.push_back(99.0);
  }
  platform::Message answer = Ask(owner, LearnRequest(kOwnerA, {2, 2, 1}, patterns));
  ASSERT_EQ(answer.what, protocol::MSG_LEARN_OK) << Code(answer.what) << " " << ErrorText(answer);
  std::vector<std::string> files = NetworkFiles();
  ASSERT_EQ(files.size(), 1u);
  // The stored input layer keeps the 2 of the requested layers and does not grow to the vector
  // length of 3.
  EXPECT_EQ(InputSize(files[0]), 2);
}

}  // namespace
}  // namespace server_test
