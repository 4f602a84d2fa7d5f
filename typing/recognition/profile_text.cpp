/*
 * Turns a RecognitionProfile into lines of text and back. ProfileText writes the newest header and
 * then the items in a fixed order; ParseProfileText lets the header decide which keys are known
 * and how many networks fit, reads each later line by its key into one result, and judges the
 * figures together once the text has ended. The first failure ends the parse with B_BAD_DATA, so a
 * caller gets a whole profile or none. Writer and parser share the keys and value formats, so a
 * change to one needs the matching change in the other.
 */
#include "typing/recognition/profile_text.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace recognition {
namespace {

constexpr const char* kHeader = "clavito-recognition-profile 5";
// The version before the ensemble (its one network is an ensemble of one), before the
// strictness was kept (read as normal), and before sittings were.
constexpr const char* kHeaderOneNetwork = "clavito-recognition-profile 4";
constexpr const char* kHeaderWithoutStrictness = "clavito-recognition-profile 3";
constexpr const char* kHeaderWithoutSittings = "clavito-recognition-profile 2";

// ParseProfileText accepts just these two words. A value other than kStrict is written as normal.
const char* StrictnessName(Strictness strictness) {
  return strictness == Strictness::kStrict ? "strict" : "normal";
}

// Seventeen significant digits are enough for strtod to give the same double back. The longest
// results, such as -1.7976931348623157e+308, have 24 characters, so 40 bytes hold them.
std::string Number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

void PutFigures(std::ostringstream& out, const char* key, const TimingFigures& values) {
  out << key;
  for (double v : values) out << ' ' << Number(v);
  out << '\n';
}

void PutRow(std::ostringstream& out, const char* key, const TypingRow& row) {
  out << key;
  for (int32_t v : row) out << ' ' << v;
  out << '\n';
}

// Reads exactly `count` numbers from the rest of a line; false on anything else.
bool ReadDoubles(std::istringstream& line, double* values, int count) {
  std::string token;
  for (int i = 0; i < count; ++i) {
    if (!(line >> token)) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it: an old ERANGE would fail a good
    // number.
    errno = 0;
    values[i] = std::strtod(token.c_str(), &end);
    // strtod would take "1.5x" as 1.5 and also accepts "inf" and "nan": the end pointer rejects
    // the first, isfinite the others. ERANGE rejects a number such as 1e999.
    if (end == token.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(values[i]))
      return false;
  }
  // A token left over means too many values: "threshold 0.5 0.6" fails here.
  return !(line >> token);
}

// Two whole numbers: a start time (not negative) and a count of rows (at least 1).
bool ReadSitting(std::istringstream& line, Sitting* sitting) {
  double values[2];
  if (!ReadDoubles(line, values, 2)) return false;
  // Whole numbers up to 9.0e15 lie below 2^53, so a double holds them exactly. The bounds come
  // before the casts because converting a double outside the target's range is undefined.
  if (values[0] != std::trunc(values[0]) || values[0] < 0 || values[0] > 9.0e15) return false;
  if (values[1] != std::trunc(values[1]) || values[1] < 1 || values[1] > INT32_MAX) return false;
  sitting->started = int64_t(values[0]);
  sitting->rows = int32_t(values[1]);
  return true;
}

bool ReadRow(std::istringstream& line, TypingRow* row) {
  double values[kTimingCount];
  if (!ReadDoubles(line, values, kTimingCount)) return false;
  for (int k = 0; k < kTimingCount; ++k) {
    // 1.5 fails the trunc test and 3000000000 the range test; negative values pass, since a
    // release-to-press gap may be negative.
    if (values[k] != std::trunc(values[k]) || values[k] < INT32_MIN || values[k] > INT32_MAX)
      return false;
    (*row)[k] = int32_t(values[k]);
  }
  return true;
}

}  // namespace

std::string ProfileText(const RecognitionProfile& profile) {
  std::ostringstream out;
  out << kHeader << '\n';
  for (const std::string& network : profile.networks) out << "network " << network << '\n';
  out << "threshold " << Number(profile.threshold) << '\n';
  out << "strictness " << StrictnessName(profile.strictness) << '\n';
  PutFigures(out, "mean", profile.figures.mean);
  PutFigures(out, "sd", profile.figures.sd);
  PutFigures(out, "spread", profile.figures.spread);
  out << "d_med " << Number(profile.figures.d_med) << '\n';
  out << "d95 " << Number(profile.figures.d95) << '\n';
  for (const TypingRow& row : profile.book.user_rows) PutRow(out, "user_row", row);
  for (const TypingRow& row : profile.book.impostor_rows) PutRow(out, "impostor_row", row);
  for (const Sitting& sitting : profile.sittings)
    out << "sitting " << sitting.started << ' ' << sitting.rows << '\n';
  return out.str();
}

platform::Result<RecognitionProfile> ParseProfileText(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  const auto bad = [&](const std::string& why) {
    return platform::Status(platform::B_BAD_DATA, "line " + std::to_string(number) + ": " + why);
  };
  // Damage of the profile as a whole, not of one line.
  const auto damaged = [](const std::string& why) {
    return platform::Status(platform::B_BAD_DATA, why);
  };
  // A text must begin with one of the four headers to get past this, so it is not empty when its
  // last character is looked at below.
  if (!std::getline(in, line) ||
      (line != kHeader && line != kHeaderOneNetwork && line != kHeaderWithoutStrictness &&
       line != kHeaderWithoutSittings)) {
    number = 1;
    return bad("not a recognition profile");
  }
  // A sitting line under a version 2 header, or a strictness line under version 2 or 3, falls
  // through to the unknown-item error.
  const bool has_sittings = line != kHeaderWithoutSittings;
  const bool has_strictness = line != kHeaderWithoutSittings && line != kHeaderWithoutStrictness;
  const std::size_t most_networks = line == kHeader ? std::size_t(kEnsembleNetworks) : 1;
  number = 1;
  RecognitionProfile result;
  // Each of these must appear exactly once.
  enum Seen { kNetwork, kThreshold, kMean, kSd, kSpread, kDMed, kD95, kStrictness, kSeenCount };
  bool seen[kSeenCount] = {};
  // Earlier versions have no strictness: their threshold was set as the normal one.
  seen[kStrictness] = !has_strictness;
  // A second line with the same key fails even when its values are the same.
  const auto once = [&](Seen item) {
    if (seen[item]) return false;
    seen[item] = true;
    return true;
  };
  while (std::getline(in, line)) {
    ++number;
    std::istringstream fields(line);
    std::string key;
    if (!(fields >> key)) return bad("empty line");
    // The extraction skips leading blanks, but the network branch cuts the line at key.size() + 1
    // and so needs the key at column 0.
    if (line.compare(0, key.size(), key) != 0) return bad("the line starts with a space");
    bool ok = false;
    if (key == "network") {
      seen[kNetwork] = true;
      // An identity may hold spaces, so it is cut from the line instead of read as a field:
      // "network a b" gives "a b", from position 8. With nothing after the key it is empty, and
      // the line fails.
      const std::string network = line.size() > key.size() + 1 ? line.substr(key.size() + 1) : "";
      // This key may repeat, so a count up to the header's limit takes the place of once().
      ok = !network.empty() && result.networks.size() < most_networks;
      if (ok) result.networks.push_back(network);
    } else if (key == "threshold") {
      ok = once(kThreshold) && ReadDoubles(fields, &result.threshold, 1);
    } else if (key == "mean") {
      ok = once(kMean) && ReadDoubles(fields, result.figures.mean.data(), kTimingCount);
    } else if (key == "sd") {
      ok = once(kSd) && ReadDoubles(fields, result.figures.sd.data(), kTimingCount);
    } else if (key == "spread") {
      ok = once(kSpread) && ReadDoubles(fields, result.figures.spread.data(), kTimingCount);
    } else if (key == "d_med") {
      ok = once(kDMed) && ReadDoubles(fields, &result.figures.d_med, 1);
    } else if (key == "d95") {
      ok = once(kD95) && ReadDoubles(fields, &result.figures.d95, 1);
    } else if (key == "user_row" || key == "impostor_row") {
      TypingRow row{};
      ok = ReadRow(fields, &row);
      // Appending keeps the text's order, oldest first, within each kind of row.
      if (ok) (key == "user_row" ? result.book.user_rows : result.book.impostor_rows).push_back(row);
    } else if (key == "strictness" && has_strictness) {
      std::string name, tail;
      // Reading a further word must fail: "strictness strict now" is malformed.
      ok = once(kStrictness) && (fields >> name) && !(fields >> tail) &&
           (name == "normal" || name == "strict");
      if (ok) result.strictness = name == "strict" ? Strictness::kStrict : Strictness::kNormal;
    } else if (key == "sitting" && has_sittings) {
      Sitting sitting;
      ok = ReadSitting(fields, &sitting);
      if (ok) result.sittings.push_back(sitting);
    } else {
      return bad("unknown item \"" + key + "\"");
    }
    if (!ok) return bad("\"" + key + "\" is repeated or malformed");
  }
  // Rows and sittings have no flag: too few user rows are caught by their count below, while
  // impostor rows and sittings may be absent.
  for (bool item : seen)
    if (!item) return damaged("the profile is incomplete");
  // A save writes whole lines: a last line without its end was cut short.
  if (text.back() != '\n') return damaged("the profile is cut short");
  // Figures that ComputeFigures and AcceptanceThreshold could not have made are damage: they
  // would divide by nothing, or score every typing alike.
  if (!(result.threshold > 0.0 && result.threshold <= 1.0))
    return damaged("the threshold is not within (0, 1]");
  for (int k = 0; k < kTimingCount; ++k)
    if (!(result.figures.sd[k] >= kSpreadFloor) || !(result.figures.spread[k] >= kSpreadFloor))
      return damaged("a spread is below its floor");
  // A feature is the logarithm of a time between kShortestTimeMicros and the sum of two
  // 32-bit microsecond counts.
  const double lowest = std::log(kShortestTimeMicros / 1e6);
  // The bounds are ln(0.001), about -6.91, and ln(4294.97), about 8.37.
  const double highest = std::log(2.0 * double(INT32_MAX) / 1e6);
  for (double mean : result.figures.mean)
    if (!(mean >= lowest && mean <= highest)) return damaged("a mean is outside the features' range");
  if (!(result.figures.d_med > 0.0)) return damaged("d_med is not positive");
  if (!(result.figures.d95 >= result.figures.d_med)) return damaged("d95 is below d_med");
  if (result.book.user_rows.size() < kMinUserRows)
    return damaged("fewer than " + std::to_string(kMinUserRows) + " user rows");
  if (result.sittings.size() > std::size_t(kMostSittings))
    return damaged("more than " + std::to_string(kMostSittings) + " sittings");
  std::size_t sitting_rows = 0;
  // Comparing neighbours is enough to order the whole list; equal starts pass.
  for (std::size_t i = 0; i < result.sittings.size(); ++i) {
    if (i > 0 && result.sittings[i].started < result.sittings[i - 1].started)
      return damaged("a sitting starts before the one it follows");
    sitting_rows += std::size_t(result.sittings[i].rows);
  }
  // Admitted typings may add user rows after the enrolment, never take them away.
  if (sitting_rows > result.book.user_rows.size() || sitting_rows > kMostUserRows)
    return damaged("the sittings hold more rows than the profile");
  return result;
}

}  // namespace recognition
