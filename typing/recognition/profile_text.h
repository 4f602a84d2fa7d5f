#pragma once
// The text form of a recognition profile: one item per line, a key and its values; doubles in
// a form that reads back to the same bits.
//   clavito-recognition-profile 5     (2: figures of log-time features; 3: sittings;
//                                      4: strictness; 5: an ensemble of networks)
//   network <identity of a stored network, the rest of the line>
//                                       (version 5: one line per network of the ensemble, 1 to
//                                        kEnsembleNetworks, oldest first; before: exactly one)
//   threshold <t>
//   strictness normal|strict            (version 4; an earlier version reads as normal)
//   mean|sd|spread <17 values>          (of the features, see typing_figures.h)
//   d_med <v>
//   d95 <v>
//   user_row <17 timing values, µs>        (one line per row, oldest first)
//   impostor_row <17 timing values, µs>
//   sitting <start, seconds since the epoch> <user rows>   (version 3; one line per sitting,
//                                                          oldest first; none or up to 3)
// Profiles of versions 2 (no sittings), 3 (no strictness) and 4 (one network: an ensemble of
// one) are read too.
#include <string>

#include "platform/core/result.h"
#include "typing/recognition/adaptive_recogniser.h"

namespace recognition {

std::string ProfileText(const RecognitionProfile& profile);

// The profile a text holds. B_BAD_DATA (saying where) for a text that is not a whole profile: another
// header, an unknown, repeated, missing or malformed item (more networks than kEnsembleNetworks), a last line without its end, or
// figures no enrolment makes (a number that is not finite, a threshold outside (0, 1], a
// standard deviation or spread below kSpreadFloor, a mean outside the features' range,
// d_med not positive, d95 below d_med, fewer than kMinUserRows user rows, more than
// kMostSittings sittings, a sitting without rows or before the one it follows, more rows in
// the sittings than the profile's user rows or kMostUserRows).
platform::Result<RecognitionProfile> ParseProfileText(const std::string& text);

}  // namespace recognition
