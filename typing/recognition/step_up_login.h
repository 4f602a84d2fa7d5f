#pragma once
// The step-up login of the adaptive recogniser: a login is decided from one to
// kMaxLoginTypings typings. After each typing the running mean of (score − threshold) over the
// login's typings decides: at or above the top of the uncertain band the login is granted,
// below its bottom refused, inside it one more typing is asked for; after the last typing the
// login is granted when the mean reaches the final cut. A clear typing decides at once, an
// unclear one gets a second look instead of a refusal.
//
// The constants were chosen with bench/recognition_eval --stepup on half of the subjects of
// shared/keystrokes (the odd places of the file, 4 splits, --attack) and measured on the
// other half (docs/recognition.md, "The step-up login"): among the rules whose login FAR
// stayed at or below 0.05 and whose practised attacker stayed at or below 0.10 on the tuning
// half, the one with the lowest login FRR, then the fewest typings.

namespace recognition {

struct StepUpRule {
  double band_low = 0.0;   // a mean below this refuses
  double band_high = 0.0;  // a mean at or above this grants
  double final_cut = 0.0;  // after the last typing: a mean at or above this grants
  int max_typings = 1;
};

inline constexpr int kMaxLoginTypings = 3;
inline constexpr double kUncertainBandLow = -0.25;
inline constexpr double kUncertainBandHigh = 0.0;
inline constexpr double kFinalCut = -0.05;

inline constexpr StepUpRule kStepUpRule{kUncertainBandLow, kUncertainBandHigh, kFinalCut,
                                        kMaxLoginTypings};
// One typing decides, at the threshold: the login of the plain recogniser and of the adaptive
// one before the step-up.
inline constexpr StepUpRule kSingleTypingRule{0.0, 0.0, 0.0, 1};

enum class LoginStep { kGrant, kRefuse, kAnotherTyping };

// One login in progress. Add each typing's score with the profile's threshold; the answer
// says whether the login is decided. After a decision the login takes no more typings.
class StepUpLogin {
 public:
  explicit StepUpLogin(StepUpRule rule = kStepUpRule) : rule_(rule) {}

  LoginStep Add(double score, double threshold);
  // Decides a login whose typer gave up before the last typing, as after the last one.
  LoginStep Conclude() const;

  int typings() const { return typings_; }
  double mean_margin() const { return typings_ > 0 ? margin_sum_ / typings_ : 0.0; }
  bool decided() const { return decided_; }

 private:
  StepUpRule rule_;
  int typings_ = 0;
  double margin_sum_ = 0.0;
  bool decided_ = false;
};

}  // namespace recognition
