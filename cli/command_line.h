#pragma once
// The command line of cogitron-cli: which command, and its options, checked for sense.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/duration.h"
#include "platform/core/result.h"
#include "protocol/learning_parameters.h"

namespace cli {

enum class Command { kHelp, kVersion, kLearn, kThink, kList };

struct LearnOptions {
  std::string patterns;  // file name, "-" for standard input
  std::vector<int32_t> layers{17, 8, 1};
  // The trainer's parameters.
  double learningRate = protocol::kTrainerLearningRate;
  double momentum = protocol::kTrainerMomentumTerm;
  double tolerance = protocol::kTrainerTolerance;
};

struct ThinkOptions {
  std::string vectors = "-";  // file name, "-" for standard input
  std::string owner;          // empty: the CLI's own signature
  int32_t generation = 0;
  std::optional<double> threshold;
};

struct ListOptions {
  std::optional<std::string> owner;
  bool json = false;
};

struct CommandLine {
  Command command = Command::kHelp;
  LearnOptions learn;
  ThinkOptions think;
  ListOptions list;
  std::chrono::milliseconds timeout = kDefaultTimeout;
};

// Parses the arguments after the program name; gives the command line, or a usage error
// (B_BAD_VALUE) with a one-line reason.
platform::Result<CommandLine> ParseCommandLine(const std::vector<std::string>& args);

// Reads "17,8,1": at least two layer sizes, each a positive integer; else B_BAD_VALUE, why.
platform::Result<std::vector<int32_t>> ParseLayers(std::string_view text);

}  // namespace cli
