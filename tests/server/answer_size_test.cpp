// The size the server computes for a 'thok' before it thinks is the size of the answer it
// would send, so that an answer too big for the bus is refused up front.
#include <gtest/gtest.h>

#include "platform/bus_transport.h"
#include "protocol/protocol.h"
#include "server/job.h"

namespace {

TEST(ThinkAnswerSizeTest, IsTheFlattenedSizeOfTheAnswer) {
  const struct {
    int32_t vectors, inputs, outputs;
  } kShapes[] = {{1, 1, 1}, {1, 17, 1}, {2, 17, 1}, {7, 3, 5}, {100, 17, 8}};
  for (const auto& shape : kShapes) {
    platform::Message answer(protocol::MSG_THINK_OK);
    for (int64_t i = 0; i < int64_t(shape.vectors) * shape.inputs; ++i)
      answer.AddDouble(protocol::FIELD_YOU_SEND, 0.5);
    for (int64_t i = 0; i < int64_t(shape.vectors) * shape.outputs; ++i)
      answer.AddDouble(protocol::FIELD_I_THINK, 0.5);
    answer.AddInt32(protocol::FIELD_NUMBER_SCHEME, shape.vectors);
    answer.AddInt32(protocol::FIELD_INPUT_NEURONS, shape.inputs);
    answer.AddInt32(protocol::FIELD_OUTPUT_NEURONS, shape.outputs);
    EXPECT_EQ(server::ThinkAnswerSize(shape.vectors, shape.inputs, shape.outputs),
              answer.Flatten().size())
        << shape.vectors << " x " << shape.inputs << " -> " << shape.outputs;
  }
}

TEST(ThinkAnswerSizeTest, TheReportedRequestOf240000VectorsCannotBeAnswered) {
  // 240 000 vectors of 17 doubles fit in a request; their answer, with the inputs echoed
  // and one output each, does not.
  EXPECT_TRUE(server::AnswerCanTravel(240000 * 17 * sizeof(double)));
  EXPECT_FALSE(server::AnswerCanTravel(server::ThinkAnswerSize(240000, 17, 1)));
  EXPECT_TRUE(server::AnswerCanTravel(server::ThinkAnswerSize(1, 17, 1)));
}

}  // namespace
