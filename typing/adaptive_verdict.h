#pragma once
// The adaptive recogniser's verdict on one typing. Each answer must come from an adaptive
// network (18 inputs: a network of another shape was not learned with the profile's figures)
// and hold a finite output, and the typing's score must reach the profile's threshold
// (DecideAdaptive). An ensemble's answers to the typing are gathered, one network after
// another, by EnsembleTyping.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/message.h"
#include "platform/core/result.h"
#include "typing/recognition/adaptive_recogniser.h"

namespace typing {

struct AdaptiveVerdict {
  bool granted = false;
  double score = 0.0;  // meaningful when `scored`
  bool scored = false;  // the answer was a 'thok' of the adaptive network
};

// `network_inputs` is the input layer size of the network that answered, `output` its output
// for the typing (none: it gave none).
AdaptiveVerdict DecideAdaptive(const recognition::RecognitionProfile& profile,
                               const recognition::TypingRow& row, int32_t network_inputs,
                               std::optional<double> output);

// One typing judged by the adaptive recogniser's ensemble: the profile's networks are asked one
// after another (one 'thin' each, addressed by the network's generation in the store), and
// once every one has answered the typing is scored with the mean of their outputs
// (recognition::EnsembleOutput), as recognition_eval scores it. An answer that is not of an
// adaptive network, or holds no finite output, ends the typing unscored: it is refused. The
// editor's login and the trainer's test both judge their typings with it.
class EnsembleTyping {
 public:
  // `generations`: of each network of the profile's ensemble in the store (GenerationsOf),
  // at least one.
  EnsembleTyping(recognition::TypingRow row, std::vector<int32_t> generations);

  const recognition::TypingRow& Row() const { return row_; }
  // How many networks have answered.
  std::size_t Answers() const { return outputs_.size(); }
  // The 'thin' of the next network to ask: owner the trainer, `receiver` (none: the trainer).
  platform::Result<platform::Message> NextRequest(const recognition::TypingFigures& figures,
                                                  std::optional<std::string> receiver) const;

  enum class Step {
    kAskNext,  // send NextRequest
    kDecided,  // every network answered, or one answered with nothing to score: Verdict
  };
  // The 'thok' of the network asked last.
  Step Take(const platform::Message& thok);
  // The verdict on the typing once kDecided: not scored when an answer was not of an adaptive
  // network or held no finite output.
  AdaptiveVerdict Verdict(const recognition::RecognitionProfile& profile) const;

 private:
  recognition::TypingRow row_;
  std::vector<int32_t> generations_;
  std::vector<double> outputs_;  // of the networks that answered, in order
  bool unscored_ = false;
};

}  // namespace typing
