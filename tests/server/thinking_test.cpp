// Thinking requests against the real server: the answer's fields, who receives it, which
// stored network answers, and every refusal a client can provoke.
#include <fstream>

#include "protocol/protocol.h"
#include "server_fixture.h"

namespace server_test {
namespace {

// Names come in the message's own field order, so comparing the whole list checks the order and
// the absence of extra fields too.
std::vector<std::string> FieldNames(const platform::Message& message) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < message.CountFields(); ++i) names.push_back(message.FieldName(i));
  return names;
}

// Learns one network of 17 inputs, 8 hidden neurons and 1 output, then thinks three vectors in one
// request and two in another. These five vectors account for the ten spaces expected on standard
// output at the end.
TEST_F(ServerTest, ALearnedNetworkAnswersTwoVectorsInOrder) {
  Peer& owner = StartPeer(kOwnerA);
  std::vector<Pattern> patterns = EasyPatterns(17);
  platform::Message learned = Ask(owner, LearnRequest(kOwnerA, {17, 8, 1}, patterns));
  ASSERT_EQ(learned.what, protocol::MSG_LEARN_OK) << ErrorText(learned);

  const Vector& first = patterns[0].inputs;
  const Vector& second = patterns[1].inputs;
  // The first vector is sent again after the second, so that a network carrying state from one
  // vector to the next would give itself away.
  platform::Message answer = Ask(owner, ThinkRequest(kOwnerA, {first, second, first}));
  ASSERT_EQ(answer.what, protocol::MSG_THINK_OK) << Code(answer.what) << " " << ErrorText(answer);

  EXPECT_EQ(FieldNames(answer), (std::vector<std::string>{"YouSend", "IThink", "Number_Scheme",
                                                         "Input_Neurons", "Output_Neurons"}));
  std::vector<double> sent = Doubles(answer, protocol::FIELD_YOU_SEND);
  std::vector<double> outputs = Doubles(answer, protocol::FIELD_I_THINK);
  // The vectors come back joined in one list: 3 vectors of 17 values make 51, and the second one
  // occupies positions 17 to 33. Each vector adds one output, hence 3 outputs.
  ASSERT_EQ(sent.size(), 51u);
  ASSERT_EQ(outputs.size(), 3u);
  EXPECT_EQ(Vector(sent.begin(), sent.begin() + 17), first);
  EXPECT_EQ(Vector(sent.begin() + 17, sent.begin() + 34), second);
  EXPECT_EQ(Int32(answer, protocol::FIELD_NUMBER_SCHEME), 3);
  EXPECT_EQ(Int32(answer, protocol::FIELD_INPUT_NEURONS), 17);
  EXPECT_EQ(Int32(answer, protocol::FIELD_OUTPUT_NEURONS), 1);
  // The same vector gives the same output, whatever came before it.
  EXPECT_EQ(outputs[0], outputs[2]);
  // The bounds are strict: an output of exactly 0 or 1 fails.
  for (double output : outputs) {
    EXPECT_GT(output, 0.0);
    EXPECT_LT(output, 1.0);
  }

  // Two vectors: 34 "YouSend", 2 "IThink".
  platform::Message two = Ask(owner, ThinkRequest(kOwnerA, {second, second}, std::nullopt, 0));
  ASSERT_EQ(two.what, protocol::MSG_THINK_OK) << ErrorText(two);
  EXPECT_EQ(Doubles(two, protocol::FIELD_YOU_SEND).size(), 34u);
  // Both outputs must equal the one this vector gave in the earlier request exactly, with no
  // tolerance, so the result may not depend on the request or on the position within it.
  EXPECT_EQ(Doubles(two, protocol::FIELD_I_THINK), (std::vector<double>{outputs[1], outputs[1]}));
  EXPECT_EQ(Int32(two, protocol::FIELD_NUMBER_SCHEME), 2);
  EXPECT_EQ(Int32(two, protocol::FIELD_INPUT_NEURONS), 17);
  EXPECT_EQ(Int32(two, protocol::FIELD_OUTPUT_NEURONS), 1);

  // One empty line for the learning job, two spaces for each vector thought.
  EXPECT_EQ(server_.StandardOutput(), "\n" + std::string(2 * 5, ' '));
}

// The third argument of ThinkRequest names the receiver. Here the client asks for itself with the
// owner's network, so the network's owner and the receiver of the answer are different
// applications.
TEST_F(ServerTest, TheNamedClientGetsTheAnswerAndTheOwnerNothing) {
  Peer& owner = StartPeer(kOwnerA);
  Peer& client = StartPeer(kOwnerB);
  ASSERT_EQ(Ask(owner, LearnRequest(kOwnerA, {2, 2, 1}, EasyPatterns(2))).what,
            protocol::MSG_LEARN_OK);

  platform::Message answer = Ask(client, ThinkRequest(kOwnerA, {{0.25, 0.75}}, kOwnerB));
  ASSERT_EQ(answer.what, protocol::MSG_THINK_OK) << ErrorText(answer);
  EXPECT_EQ(Doubles(answer, protocol::FIELD_YOU_SEND), (Vector{0.25, 0.75}));

  // The owner's next message answers its own request, not the client's.
  platform::Message own = Ask(owner, ThinkRequest(kOwnerA, {{0.5, 0.5}}));
  ASSERT_EQ(own.what, protocol::MSG_THINK_OK) << ErrorText(own);
  // Had the client's answer gone to the owner as well, it would be first in the owner's queue and
  // show 0.25 and 0.75 here.
  EXPECT_EQ(Doubles(own, protocol::FIELD_YOU_SEND), (Vector{0.5, 0.5}));
  // Ask has already taken the expected answers, so anything still queued would be a stray or
  // duplicate message.
  EXPECT_EQ(owner.PendingMessages(), 0u);
  EXPECT_EQ(client.PendingMessages(), 0u);
}

// The two networks differ in input size, which tells them apart in the answer. After the second
// learn, the one with 3 inputs is generation 0 and the one with 2 inputs has moved to -1.
TEST_F(ServerTest, AGenerationChoosesAmongTheOwnersNetworks) {
  Peer& owner = StartPeer(kOwnerA);
  ASSERT_EQ(Ask(owner, LearnRequest(kOwnerA, {2, 2, 1}, EasyPatterns(2))).what,
            protocol::MSG_LEARN_OK);
  ASSERT_EQ(Ask(owner, LearnRequest(kOwnerA, {3, 2, 1}, EasyPatterns(3))).what,
            protocol::MSG_LEARN_OK);

  platform::Message int64Generation = ThinkRequest(kOwnerA, {{0.1, 0.2, 0.3}});
  // The value -1 would select the network with 2 inputs if it were accepted; expecting 3 shows
  // that the field is ignored because of its type and the current generation is used.
  int64Generation.AddInt64(protocol::FIELD_GENERATION, -1);
  struct Case {
    const char* name;
    platform::Message request;
    int32_t inputs;
  };
  const std::vector<Case> cases = {
      {"no generation", ThinkRequest(kOwnerA, {{0.1, 0.2, 0.3}}), 3},
      {"generation 0", ThinkRequest(kOwnerA, {{0.1, 0.2, 0.3}}, std::nullopt, 0), 3},
      {"generation -1", ThinkRequest(kOwnerA, {{0.1, 0.2, 0.3}}, std::nullopt, -1), 2},
      {"generation -1 as an int64 counts as missing", int64Generation, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Message answer = Ask(owner, c.request);
    ASSERT_EQ(answer.what, protocol::MSG_THINK_OK) << ErrorText(answer);
    EXPECT_EQ(Int32(answer, protocol::FIELD_INPUT_NEURONS), c.inputs);
    // A vector longer than the input layer: its first values are used.
    const Vector all{0.1, 0.2, 0.3};
    // The echoed vector is cut as well: with 2 inputs the answer holds 0.1 and 0.2, without 0.3.
    EXPECT_EQ(Doubles(answer, protocol::FIELD_YOU_SEND), Vector(all.begin(), all.begin() + c.inputs));
  }
}

// Each refusal must arrive as an error message with its exact text. The cases run in turn against
// the same server and a single stored network of 2 inputs, so none of them may change the store.
TEST_F(ServerTest, RefusedThinkingRequestsGetTheirText) {
  Peer& owner = StartPeer(kOwnerA);
  Peer& stranger = StartPeer(kOwnerB);
  ASSERT_EQ(Ask(owner, LearnRequest(kOwnerA, {2, 2, 1}, EasyPatterns(2))).what,
            protocol::MSG_LEARN_OK);

  platform::Message noInputs(protocol::MSG_THINK);
  noInputs.AddString(protocol::FIELD_SIGNATURE_APP, kOwnerA);
  // The stranger has no network, so its malformed requests show which check comes first: they get
  // the "entry not found" error, not the one about input values.
  platform::Message strangerNoInputs(protocol::MSG_THINK);
  strangerNoInputs.AddString(protocol::FIELD_SIGNATURE_APP, kOwnerB);
  platform::Message int32Inputs = noInputs;
  int32Inputs.AddInt32(protocol::FIELD_INPUT_VALUES, 1);
  platform::Message strangerInt32Inputs = strangerNoInputs;
  strangerInt32Inputs.AddInt32(protocol::FIELD_INPUT_VALUES, 1);
  // Items of different sizes: the first one long enough, the second one double short.
  platform::Message secondShort = noInputs;
  const double longItem[2] = {0.5, 0.5};
  secondShort.AddData(protocol::FIELD_INPUT_VALUES, platform::B_DOUBLE_TYPE, longItem,
                      sizeof longItem, false);
  // One double where the network needs two. A check of the first item alone would let this request
  // through.
  secondShort.AddData(protocol::FIELD_INPUT_VALUES, platform::B_DOUBLE_TYPE, longItem,
                      sizeof longItem[0], false);

  struct Case {
    const char* name;
    Peer* sender;
    platform::Message request;
    const char* expected;
  };
  // In the case with the owner's name in other letters, the receiver is still the real owner. The
  // request therefore passes the sender check and fails only at the lookup, which distinguishes
  // case.
  const std::vector<Case> cases = {
      {"an owner that never learned", &stranger, ThinkRequest(kOwnerB, {{0.5, 0.5}}),
       protocol::ERR_ENTRY_NOT_FOUND},
      {"no input_values for an owner that never learned", &stranger, strangerNoInputs,
       protocol::ERR_ENTRY_NOT_FOUND},
      {"input_values of int32 for an owner that never learned", &stranger, strangerInt32Inputs,
       protocol::ERR_ENTRY_NOT_FOUND},
      {"generation 1", &owner, ThinkRequest(kOwnerA, {{0.5, 0.5}}, std::nullopt, 1),
       protocol::ERR_ENTRY_NOT_FOUND},
      {"generation -1 with one network", &owner,
       ThinkRequest(kOwnerA, {{0.5, 0.5}}, std::nullopt, -1), protocol::ERR_ENTRY_NOT_FOUND},
      {"generation -5", &owner, ThinkRequest(kOwnerA, {{0.5, 0.5}}, std::nullopt, -5),
       protocol::ERR_ENTRY_NOT_FOUND},
      {"the owner in another case", &owner,
       ThinkRequest(kOwnerACase, {{0.5, 0.5}}, kOwnerA), protocol::ERR_ENTRY_NOT_FOUND},
      {"no input_values", &owner, noInputs, protocol::ERR_THINK_INPUT_VALUES},
      {"input_values of int32", &owner, int32Inputs, protocol::ERR_THINK_INPUT_VALUES},
      {"a vector shorter than the input layer", &owner, ThinkRequest(kOwnerA, {{0.5}}),
       protocol::ERR_THINK_VECTOR_TOO_SHORT},
      {"a second vector shorter than the input layer", &owner, secondShort,
       protocol::ERR_THINK_VECTOR_TOO_SHORT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Message answer = Ask(*c.sender, c.request);
    EXPECT_EQ(answer.what, protocol::MSG_ERROR) << Code(answer.what);
    EXPECT_EQ(ErrorText(answer), c.expected);
  }

  // A stored file that is not a network.
  std::vector<std::string> files = NetworkFiles();
  // Guards the access to files[0], and shows that the refused requests left the single learned
  // network as the only file.
  ASSERT_EQ(files.size(), 1u);
  { std::ofstream(files[0], std::ios::trunc) << "3\n2\n"; }
  // Truncating rewrites the contents of the same file and leaves its attributes in place. The
  // lookup therefore still finds the network, and the error comes from reading it, not from a
  // missing entry.
  platform::Message answer = Ask(owner, ThinkRequest(kOwnerA, {{0.5, 0.5}}));
  EXPECT_EQ(ErrorText(answer), protocol::ERR_NETWORK_FILE_UNREADABLE);
}

}  // namespace
}  // namespace server_test
