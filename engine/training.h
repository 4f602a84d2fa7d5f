#pragma once
// Train: the training procedure of the learning job, online backpropagation over a pattern set.
// Contract: each pass presents the patterns in table order; for each: set its inputs, Run(0),
// set its desired outputs, Learn(0); the pattern is "within tolerance" when each of the first
// `outputs` outputs, as computed by that run (before its own weight update), differs from the
// desired output by strictly less than `tolerance`. Training ends after the first pass in which
// every pattern was within tolerance (converged; that pass's updates stay in the network), or
// after `max_passes` passes (not converged). With no pattern there is no pass (converged, 0).
// Refused before any pass, with a reason in `error`: a network with no layers or a
// construction error, `outputs` outside 0..output layer size, max_passes < 1, a pattern with
// more inputs than the input layer or fewer outputs than the output layer.
// No allocation happens inside the pass loop.
#include <span>
#include <string>

#include "engine/configuration.h"
#include "engine/reseau_backpropagation.h"

struct TrainingResult {
  bool converged = false;  // the last pass had every pattern within tolerance
  long passes = 0;         // passes run
  std::string error;       // non-empty when training was refused (then passes is 0)
};

TrainingResult Train(Reseau_Backpropagation& network, std::span<const Configuration> patterns,
                     int outputs, double tolerance, long max_passes);
