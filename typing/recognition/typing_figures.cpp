/*
 * Turns timing rows into logarithmic features and measures how a user's rows vary. ComputeFigures
 * builds the figures from the user's rows; ScaledManhattan and AdaptiveInputs then compare a
 * single typing with them. They all go through TimingFeatures, so figures and typings share one
 * scale. The floors on times and spreads keep the logarithms and divisions finite.
 */
#include "typing/recognition/typing_figures.h"

#include <algorithm>
#include <cmath>

namespace recognition {
namespace {

using FeatureRows = std::vector<TimingFigures>;

// Holds are the values at 0 and at odd places; the gap before key k (1 to 8) is at 2k, and
// the hold of the key before it at 0 for k = 1, else at 2k − 3.
bool IsGap(int k) { return k >= 2 && k % 2 == 0; }
// Gap 2 belongs to the hold at 0, gap 4 to the one at 1, and gap 16 to the one at 13.
int PreviousHold(int gap) { return gap == 2 ? 0 : gap - 3; }

// The floor comes before the logarithm because an interval can be zero or negative when keys
// overlap; 0 gives ln 0.001, about -6.91.
double LogSeconds(double micros) { return std::log(std::max(micros, kShortestTimeMicros) / 1e6); }

FeatureRows AllFeatures(const std::vector<TypingRow>& rows) {
  FeatureRows features;
  features.reserve(rows.size());
  for (const TypingRow& row : rows) features.push_back(TimingFeatures(row));
  return features;
}

// Mean and mean absolute deviation of the rows other than `left_out` (none when it is past
// the end), with the spread floor applied.
void MeanAndSpread(const FeatureRows& rows, std::size_t left_out, TimingFigures* mean,
                   TimingFigures* spread) {
  // At least one row must remain, or n is 0; both callers check their row count first.
  const double n = double(rows.size() - (left_out < rows.size() ? 1 : 0));
  for (int k = 0; k < kTimingCount; ++k) {
    // The deviation needs the finished mean, hence two passes. For features 0.0, 0.1 and 0.2 with
    // the last left out, the mean and the spread are both 0.05.
    double sum = 0.0;
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (r != left_out) sum += rows[r][k];
    const double m = sum / n;
    double deviation = 0.0;
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (r != left_out) deviation += std::fabs(rows[r][k] - m);
    (*mean)[k] = m;
    (*spread)[k] = std::max(deviation / n, kSpreadFloor);
  }
}

// Dividing by the feature's own spread makes a steady feature count more: 0.1 off adds 10 at a
// spread of 0.01 but 1 at 0.1.
double Distance(const TimingFigures& row, const TimingFigures& mean, const TimingFigures& spread) {
  double d = 0.0;
  for (int k = 0; k < kTimingCount; ++k) d += std::fabs(row[k] - mean[k]) / spread[k];
  return d;
}

// Needs ascending, non-empty input, as does Percentile95; ComputeFigures sorts the distances of at
// least kMinUserRows rows.
double Median(const std::vector<double>& sorted) {
  const std::size_t n = sorted.size();
  return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
}

// Nearest rank: the smallest value with at least 95 % of the values at or below it.
double Percentile95(const std::vector<double>& sorted) {
  // Integer arithmetic avoids rounding errors: 20 values give rank 19, 21 give rank 20.
  const std::size_t rank = (95 * sorted.size() + 99) / 100;  // ceil(0.95 n), at least 1
  return sorted[std::max<std::size_t>(rank, 1) - 1];
}

}  // namespace

TimingFigures TimingFeatures(const TypingRow& row) {
  TimingFigures features;
  // The sum is made in double, where two 32-bit values cannot overflow. A hold of 90000 and a gap
  // of -30000 give 60000 µs, so ln 0.06, about -2.81.
  for (int k = 0; k < kTimingCount; ++k)
    features[k] = LogSeconds(IsGap(k) ? double(row[k]) + double(row[PreviousHold(k)]) : double(row[k]));
  return features;
}

std::vector<double> LeaveOneOutDistances(const std::vector<TypingRow>& user_rows) {
  const FeatureRows rows = AllFeatures(user_rows);
  std::vector<double> distances;
  if (rows.size() < 2) return distances;
  distances.reserve(rows.size());
  // Each row is measured against figures made without it; counted in, it would pull the mean
  // towards itself and look closer than a new typing would.
  for (std::size_t j = 0; j < rows.size(); ++j) {
    TimingFigures mean;
    TimingFigures spread;
    MeanAndSpread(rows, j, &mean, &spread);
    distances.push_back(Distance(rows[j], mean, spread));
  }
  return distances;
}

platform::Result<TypingFigures> ComputeFigures(const std::vector<TypingRow>& user_rows) {
  if (user_rows.size() < kMinUserRows) {
    return platform::Status(platform::B_BAD_VALUE,
                            "At least " + std::to_string(kMinUserRows) +
                                " typings of the user are needed; " +
                                std::to_string(user_rows.size()) + " were given.");
  }
  const FeatureRows rows = AllFeatures(user_rows);
  TypingFigures result;
  // An index past the end leaves no row out.
  MeanAndSpread(rows, rows.size(), &result.mean, &result.spread);
  const double n = double(rows.size());
  for (int k = 0; k < kTimingCount; ++k) {
    double squares = 0.0;
    for (const TimingFigures& row : rows) squares += (row[k] - result.mean[k]) * (row[k] - result.mean[k]);
    result.sd[k] = std::max(std::sqrt(squares / n), kSpreadFloor);
  }

  std::vector<double> distances = LeaveOneOutDistances(user_rows);
  std::sort(distances.begin(), distances.end());
  result.d_med = Median(distances);
  result.d95 = Percentile95(distances);
  // ParseProfileText refuses a d_med that is not positive, so a profile with one could not be
  // loaded again.
  if (!(result.d_med > 0.0)) {
    return platform::Status(platform::B_BAD_VALUE,
                            "The user's typings are all alike; they cannot be told from each other.");
  }
  return result;
}

double ScaledManhattan(const TypingRow& row, const TypingFigures& figures) {
  return Distance(TimingFeatures(row), figures.mean, figures.spread);
}

std::vector<double> AdaptiveInputs(const TypingRow& row, const TypingFigures& figures) {
  const TimingFigures features = TimingFeatures(row);
  std::vector<double> inputs(kTimingCount + 1);
  // With a standard deviation of 0.1, a feature 0.3 above the mean gives 3, and one 0.8 above
  // gives 8, clipped to 5.
  for (int k = 0; k < kTimingCount; ++k)
    inputs[k] = std::clamp((features[k] - figures.mean[k]) / figures.sd[k], -kZClip, kZClip);
  inputs[kTimingCount] = 1.0;
  return inputs;
}

}  // namespace recognition
