/*
 * Keeps a running mean of score margins and turns it into a login decision.
 */
#include "typing/recognition/step_up_login.h"

namespace recognition {

LoginStep StepUpLogin::Add(double score, double threshold) {
  // Under kStepUpRule this repeats the earlier decision, since final_cut lies between the band's
  // ends.
  if (decided_) return Conclude();
  ++typings_;
  margin_sum_ += score - threshold;
  const double mean = mean_margin();
  LoginStep step;
  if (typings_ >= rule_.max_typings)
    step = mean >= rule_.final_cut ? LoginStep::kGrant : LoginStep::kRefuse;
  else if (mean >= rule_.band_high)
    step = LoginStep::kGrant;
  else if (mean < rule_.band_low)
    step = LoginStep::kRefuse;
  else
    step = LoginStep::kAnotherTyping;
  decided_ = step != LoginStep::kAnotherTyping;
  return step;
}

// Without typings mean_margin() is 0.0, which would pass a cut of -0.05, hence the count test.
LoginStep StepUpLogin::Conclude() const {
  return typings_ > 0 && mean_margin() >= rule_.final_cut ? LoginStep::kGrant : LoginStep::kRefuse;
}

}  // namespace recognition
