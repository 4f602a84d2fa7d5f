/*
 * Makes repeatable training data: fixed base rhythms are varied by seed, laid out as feature
 * values and labelled user or impostor. TrainingRequest encodes them directly in units of 100 ms,
 * while AdaptiveTrainingRequest sends microsecond rows through PrepareLearning first. No state is
 * kept between calls, so equal seeds give the same typists on both paths.
 */
#include "synthetic_typist.h"

#include <vector>

#include "protocol/codec.h"
#include "protocol/learning_parameters.h"
#include "protocol/protocol.h"
#include "typing/recognition/adaptive_recogniser.h"

namespace editor_test {
namespace {

// Feature values of a rhythm in the network's input form (1.0 = 100 ms).
std::vector<double> InputOf(const Rhythm& rhythm) {
  // Holds and gaps interleave as in RowOf: 1 + 8 * 2 = 17 values, the width of TrainingRequest's
  // first layer.
  std::vector<double> values;
  values.push_back(rhythm.hold[0] / 100.0);
  for (size_t k = 1; k < 9; ++k) {
    values.push_back(rhythm.hold[k] / 100.0);
    values.push_back(rhythm.gap[k - 1] / 100.0);
  }
  return values;
}

// `base` with every time moved by up to +-`spread` ms, the same way for the same `seed`.
Rhythm Varied(const Rhythm& base, unsigned seed, int spread) {
  Rhythm varied = base;
  unsigned state = seed * 2654435761u + 1;
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    // With spread 8 the remainder is 0 to 16, so the shift is -8 to 8. Seed 0 starts from state 1
    // and first draws 16838 % 17 - 8 = 0.
    return int((state >> 16) % unsigned(2 * spread + 1)) - spread;
  };
  // Holds draw before gaps from one sequence, so swapping the loops would change the varied
  // rhythms.
  for (int& hold : varied.hold) hold += next();
  for (int& gap : varied.gap) gap += next();
  return varied;
}

// A second impostor: quick presses, long pauses.
Rhythm OtherImpostorRhythm() {
  return {{50, 60, 55, 50, 60, 55, 50, 60, 55}, {320, 300, 340, 310, 330, 300, 320, 310}};
}

}  // namespace

Rhythm UserRhythm() {
  return {{90, 85, 95, 90, 88, 92, 86, 94, 90}, {120, 115, 125, 118, 122, 117, 123, 120}};
}

Rhythm ImpostorRhythm() {
  return {{200, 210, 190, 205, 195, 215, 200, 190, 210}, {40, 35, 45, 30, 50, 38, 42, 36}};
}

KeyTimes TimesOf(const Rhythm& rhythm, quint64 start) {
  KeyTimes times{};
  quint64 now = start;
  for (size_t k = 0; k < 9; ++k) {
    // From start 1000 the user's rhythm gives down 1000, up 1090, then down 1210.
    if (k > 0) now += quint64(rhythm.gap[k - 1]);
    times.down[k] = now;
    now += quint64(rhythm.hold[k]);
    times.up[k] = now;
  }
  return times;
}

platform::status_t TrainingRequest(platform::Message* request) {
  protocol::LearnRequest learn;
  learn.learning_rate = 0.45;
  learn.momentum_term = 0.9;
  learn.tolerance = 0.01;
  learn.owner = protocol::CLAVITO_SIG;
  learn.layers = {17, 8, 1};
  for (unsigned seed = 0; seed < 12; ++seed) {
    learn.inputs.push_back(InputOf(Varied(UserRhythm(), seed, 8)));
    learn.outputs.push_back({1.0});
    // Odd seeds take one impostor and even seeds the other, six words each. The shortest gap, 30
    // ms, stays positive under the spread of 15.
    const Rhythm impostor = seed % 2 ? ImpostorRhythm() : OtherImpostorRhythm();
    learn.inputs.push_back(InputOf(Varied(impostor, seed + 100, 15)));
    learn.outputs.push_back({0.0});
  }
  platform::Result<platform::Message> encoded = protocol::EncodeLearnRequest(learn);
  if (!encoded.ok()) return encoded.status().code();
  *request = std::move(encoded).value();
  return platform::B_OK;
}

recognition::TypingRow RowOf(const Rhythm& rhythm) {
  recognition::TypingRow row{};
  row[0] = rhythm.hold[0] * 1000;
  for (size_t k = 1; k < 9; ++k) {
    // For key 1 of the user's rhythm, the 85 ms hold becomes row[1] = 85000 and the 120 ms gap
    // before it row[2] = 120000.
    row[2 * k - 1] = rhythm.hold[k] * 1000;
    row[2 * k] = rhythm.gap[k - 1] * 1000;
  }
  return row;
}

recognition::EnrolmentBook TrainingBook() {
  recognition::EnrolmentBook book;
  for (unsigned seed = 0; seed < 12; ++seed) {
    // Seeds and spreads must stay equal to those in TrainingRequest's loop, or the two requests
    // describe different typists.
    book.user_rows.push_back(RowOf(Varied(UserRhythm(), seed, 8)));
    const Rhythm impostor = seed % 2 ? ImpostorRhythm() : OtherImpostorRhythm();
    book.impostor_rows.push_back(RowOf(Varied(impostor, seed + 100, 15)));
  }
  return book;
}

platform::status_t AdaptiveTrainingRequest(platform::Message* request) {
  const platform::Result<recognition::AdaptiveLearning> learning =
      recognition::PrepareLearning(TrainingBook());
  if (!learning.ok()) return learning.status().code();
  protocol::LearnRequest learn;
  learn.learning_rate = protocol::kTrainerLearningRate;
  learn.momentum_term = protocol::kTrainerMomentumTerm;
  learn.tolerance = protocol::kTrainerTolerance;
  learn.owner = protocol::CLAVITO_SIG;
  learn.layers = {recognition::kAdaptiveInputCount, 8, 1};
  learn.inputs = learning->inputs.inputs;
  // The last layer has one node, so each target becomes a vector of one value, in the order of the
  // inputs.
  for (double target : learning->inputs.targets) learn.outputs.push_back({target});
  platform::Result<platform::Message> encoded = protocol::EncodeLearnRequest(learn);
  if (!encoded.ok()) return encoded.status().code();
  *request = std::move(encoded).value();
  return platform::B_OK;
}

}  // namespace editor_test
