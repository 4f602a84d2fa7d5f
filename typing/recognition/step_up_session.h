#pragma once
// One step-up login of a user (step_up_login.h) with the profile it is decided by and the
// typings given so far: the editor's login and the trainer's test keep one while a login asks
// for more typings. Only the typings of a granted login are offered to the admission rule.
#include <vector>

#include "typing/recognition/adaptive_recogniser.h"
#include "typing/recognition/step_up_login.h"
#include "typing/recognition/typing_row.h"

namespace recognition {

class StepUpSession {
 public:
  explicit StepUpSession(RecognitionProfile profile, StepUpRule rule = kStepUpRule)
      : profile_(std::move(profile)), login_(rule) {}

  // One more typing of the login, with its score by the profile.
  LoginStep Add(const TypingRow& row, double score);
  // After a grant: each typing joins the user's rows when AdmitIfDeserved says so. True when
  // the book changed (the profile should be saved and the network learned again).
  bool AdmitTypings();

  const RecognitionProfile& profile() const { return profile_; }
  int typings() const { return login_.typings(); }

 private:
  RecognitionProfile profile_;
  StepUpLogin login_;
  std::vector<TypingRow> rows_;
  std::vector<double> scores_;
};

}  // namespace recognition
