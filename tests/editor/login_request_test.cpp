// The login's thinking request as it goes to the server.
#include <gtest/gtest.h>

#include <cstring>

#include "editor/login_request.h"
#include "protocol/protocol.h"

namespace editor {
namespace {

// Encodes a word's timing features into a message and reads it back field by field, checking the
// order of the fields, the two signatures, the generation and the raw bytes of the inputs. A
// second case checks that empty input is refused and leaves the message's code as it was.
TEST(LoginRequestTest, AsksForTheTrainersGenerationZeroNetworkWithTheAnswerToTheEditor) {
  std::vector<int32_t> features(17);
  // The values all differ, from 9997 to 169997, so a shifted array shows at the indexes compared
  // below; index 2 is made negative to check that the sign survives as -0.1.
  for (int32_t k = 0; k < 17; ++k) features[size_t(k)] = 10000 * (k + 1) - 3;
  features[2] = -10000;
  platform::Message thin;
  ASSERT_EQ(EncodeLoginRequest(features, &thin), platform::B_OK);
  EXPECT_EQ(thin.what, protocol::MSG_THINK);
  EXPECT_EQ(thin.FieldName(0), protocol::FIELD_SIGNATURE_APP);
  EXPECT_EQ(thin.FieldName(1), protocol::FIELD_SIGNATURE_APP_CLIENT);
  EXPECT_EQ(thin.FieldName(2), protocol::FIELD_GENERATION);
  EXPECT_EQ(thin.FieldName(3), protocol::FIELD_INPUT_VALUES);
  std::string owner, receiver;
  int32_t generation = -1;
  EXPECT_EQ(thin.FindString(protocol::FIELD_SIGNATURE_APP, &owner), platform::B_OK);
  EXPECT_EQ(owner, protocol::CLAVITO_SIG);
  EXPECT_EQ(thin.FindString(protocol::FIELD_SIGNATURE_APP_CLIENT, &receiver), platform::B_OK);
  EXPECT_EQ(receiver, protocol::SCRIBIO_SIG);
  EXPECT_EQ(thin.FindInt32(protocol::FIELD_GENERATION, &generation), platform::B_OK);
  EXPECT_EQ(generation, 0);

  platform::type_code type = 0;
  int32_t items = 0;
  ASSERT_EQ(thin.GetInfo(protocol::FIELD_INPUT_VALUES, &type, &items), platform::B_OK);
  EXPECT_EQ(type, platform::B_DOUBLE_TYPE);
  // One item, not seventeen: the whole array travels as a single block of 17 * sizeof(double)
  // bytes.
  EXPECT_EQ(items, 1);
  std::span<const std::byte> bytes;
  ASSERT_EQ(thin.FindData(protocol::FIELD_INPUT_VALUES, platform::B_DOUBLE_TYPE, 0, &bytes),
            platform::B_OK);
  ASSERT_EQ(bytes.size(), 17 * sizeof(double));
  double values[17];
  // Copying avoids reading doubles through a byte pointer that may not be aligned for them.
  std::memcpy(values, bytes.data(), sizeof values);
  EXPECT_EQ(values[0], 9997 / 100000.0);
  EXPECT_EQ(values[2], -0.1);
  EXPECT_EQ(values[16], 169997 / 100000.0);
}

TEST(LoginRequestTest, AnEmptyWordIsNotSent) {
  // The code starts as 0 so that a write by the refused call would show.
  platform::Message thin(0);
  EXPECT_EQ(EncodeLoginRequest({}, &thin), platform::B_BAD_VALUE);
  EXPECT_EQ(thin.what, 0u);
}

}  // namespace
}  // namespace editor
