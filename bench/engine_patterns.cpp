/*
 * Generates the training set from one seeded generator. Person draws a mean rhythm, Type_Word adds
 * noise to it for one row, and As_Configurations repackages the rows for the engine. All values
 * come from a single stream, so adding, removing or reordering a draw changes everything after it.
 */
#include "bench/engine_patterns.h"

#include <algorithm>

namespace {

// 64-bit linear congruential generator (Knuth's MMIX constants); Uniform gives [0, 1).
class Lcg {
 public:
  explicit Lcg(uint64_t seed) : state_(seed) {}
  double Uniform() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    // Keeps the top 53 bits, as many as a double holds exactly, and scales by 2^-53, so the result
    // stays below 1.
    return static_cast<double>(state_ >> 11) * (1.0 / 9007199254740992.0);
  }
  // Roughly normal with mean 0 and standard deviation 1 (sum of 12 uniforms).
  double Noise() {
    double sum = 0.0;
    for (int i = 0; i < 12; ++i) sum += Uniform();
    // Twelve uniforms have mean 6 and variance 12 · 1/12 = 1; the result stays within -6 and 6.
    return sum - 6.0;
  }

 private:
  uint64_t state_;
};

// Feature k: even k (0, 2, …, 16) is a hold time, odd k a release-to-press gap.
using Rhythm = std::array<double, kPatternInputs>;

Rhythm Person(Lcg& random) {
  Rhythm mean{};
  for (int k = 0; k < kPatternInputs; ++k)
    mean[k] = (k % 2 == 0) ? 0.15 + 0.35 * random.Uniform() : 0.25 + 0.6 * random.Uniform();
  return mean;
}

// Clamping matters at the edges: with spread 0.03 the noise reaches up to 0.18, which could push a
// mean of 0.15 below 0 or one of 0.85 above 1.
void Type_Word(const Rhythm& mean, double spread, Lcg& random, double* row) {
  for (int k = 0; k < kPatternInputs; ++k)
    row[k] = std::clamp(mean[k] + spread * random.Noise(), 0.0, 1.0);
}

}  // namespace

TypingPatterns Make_Typing_Patterns() {
  Lcg random(20240917);
  const Rhythm user = Person(random);
  TypingPatterns patterns;
  for (int p = 0; p < kPatternCount; ++p) {
    if (p % 2 == 0) {
      Type_Word(user, 0.03, random, patterns.Row(p));
      patterns.targets[p] = 1.0;
    } else {
      Type_Word(Person(random), 0.03, random, patterns.Row(p));
      patterns.targets[p] = 0.0;
    }
  }
  return patterns;
}

std::vector<Configuration> As_Configurations(const TypingPatterns& patterns) {
  std::vector<Configuration> list;
  list.reserve(kPatternCount);
  for (int p = 0; p < kPatternCount; ++p)
    list.emplace_back(kPatternInputs, 1, p + 1, patterns.Row(p), &patterns.targets[p]);
  return list;
}
