// cogitron-cli: learn, think and list from the command line (see cli/usage.cpp).
#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "cli/input_error.h"
#include "cli/cli_app.h"
#include "cli/command_line.h"
#include "cli/exit_codes.h"
#include "cli/pattern_reader.h"
#include "cli/requests.h"
#include "cli/store_listing.h"
#include "cli/usage.h"
#include "cli/vector_reader.h"
#include "platform/bus/roster.h"
#include "protocol/programs.h"
#include "protocol/protocol.h"
#include "store/schema.h"

namespace {

using namespace cli;

// Whatever the message echoes (input, file names, the server's texts) reaches the terminal
// without control characters.
void PrintError(const std::string& text) {
  std::fprintf(stderr, "cogitron-cli: %s\n", Printable(text).c_str());
}

// Standard input for "-", otherwise the named file.
class Input {
 public:
  explicit Input(const std::string& name) : name_(name) {}
  // Opens the file; gives a reason when it cannot be read.
  std::optional<std::string> Open() {
    if (name_ == "-") return std::nullopt;
    // Opening a directory as an ifstream can succeed and fail only at the first read, so it is
    // caught here with a clear reason. The error_code overload reports failure without throwing; a
    // name that cannot be examined goes on to open().
    std::error_code error;
    if (std::filesystem::is_directory(name_, error)) return name_ + ": is a directory";
    file_.open(name_);
    if (!file_) return name_ + ": cannot open: " + std::strerror(errno);
    return std::nullopt;
  }
  // Call after a successful Open. For a file the reference lasts as long as this Input, so reading
  // must be over before the Input goes out of scope.
  std::istream& Stream() { return name_ == "-" ? std::cin : file_; }

 private:
  std::string name_;
  std::ifstream file_;
};

// Works on the store without the bus. Unreadable networks do not suppress the listing: it is
// printed first, then the report, and the exit code becomes kExitUnreadableNetwork. If ListStore
// itself fails, the code is kExitServerError and nothing is listed.
int RunList(const ListOptions& options) {
  const std::string directory = store::StoreDirectory();
  // Which store is read goes to standard error: standard output stays the listing alone.
  std::fprintf(stderr, "cogitron-cli: reading the store %s\n", Printable(directory).c_str());
  const platform::Result<std::vector<ListedNetwork>> listed = ListStore(directory, options.owner);
  if (!listed.ok()) {
    PrintError(listed.status().message());
    return kExitServerError;
  }
  const std::vector<ListedNetwork>& networks = *listed;
  const std::string text = options.json ? FormatListJson(networks) : FormatListText(networks);
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (const std::string report = UnreadableReport(networks); !report.empty()) {
    // Standard output may be buffered; flushing puts the listing ahead of the report when both
    // streams go to the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "cogitron-cli: %s", report.c_str());
    return kExitUnreadableNetwork;
  }
  return kExitSuccess;
}

// Reads the patterns and builds the 'less'; gives the exit code of a failure.
std::variant<Exchange, int> PrepareLearn(const CommandLine& line) {
  Input input(line.learn.patterns);
  if (auto reason = input.Open()) {
    PrintError(*reason);
    return kExitUsage;
  }
  // The reader is given the first and last layer sizes, 17 and 1 for the default 17,8,1. Both
  // exist, since ParseLayers refuses fewer than two.
  const platform::Result<std::vector<Configuration>> read = ReadPatterns(
      input.Stream(), line.learn.patterns, line.learn.layers.front(), line.learn.layers.back());
  if (!read.ok()) {
    PrintError(read.status().message());
    return kExitUsage;
  }
  Exchange exchange;
  exchange.timeout = line.timeout;
  platform::Result<platform::Message> request =
      BuildLearnRequest(line.learn, *read, protocol::COGITRON_CLI_SIG);
  if (!request.ok()) {
    PrintError("cannot build the learning request");
    return kExitUsage;
  }
  exchange.request = std::move(request).value();
  return exchange;
}

// Reads the vectors and builds the 'thin'; gives the exit code of a failure.
std::variant<Exchange, int> PrepareThink(const CommandLine& line) {
  Input input(line.think.vectors);
  if (auto reason = input.Open()) {
    PrintError(*reason);
    return kExitUsage;
  }
  const platform::Result<std::vector<InputVector>> read =
      ReadInputVectors(input.Stream(), line.think.vectors);
  if (!read.ok()) {
    PrintError(read.status().message());
    return kExitUsage;
  }
  const std::vector<InputVector>& vectors = *read;
  Exchange exchange;
  exchange.timeout = line.timeout;
  exchange.vectorCount = vectors.size();
  // The first vector's length stands for the width, so a successful read has to hold at least one
  // vector.
  exchange.vectorWidth = vectors.front().values.size();
  exchange.vectorSource = line.think.vectors;
  exchange.threshold = line.think.threshold;
  // The owner falls back to the CLI's own signature, while the second argument below is that
  // signature either way.
  const std::string owner = line.think.owner.empty() ? protocol::COGITRON_CLI_SIG : line.think.owner;
  platform::Result<platform::Message> request =
      BuildThinkRequest(owner, protocol::COGITRON_CLI_SIG, line.think.generation, vectors);
  if (!request.ok()) {
    PrintError("cannot build the thinking request");
    return kExitUsage;
  }
  exchange.request = std::move(request).value();
  return exchange;
}

// The Qt application is built first and destroyed last, because the timer inside CliApp depends on
// it. Qt keeps a reference to argc, here a parameter that lives long enough.
int RunExchange(int argc, char** argv, Exchange exchange) {
  QCoreApplication qtApplication(argc, argv);
  platform::roster::RegisterPrograms(protocol::kPrograms);
  CliApp application(std::move(exchange));
  application.Run();
  // Asked before Finished() so that a bus that was not reached is named as the cause; ExitCode()
  // has a meaning only past both tests.
  if (!application.Started()) {
    PrintError("cannot reach the session bus");
    return kExitUnreachable;
  }
  if (!application.Finished()) {
    PrintError("stopped before the server answered");
    return kExitUnreachable;
  }
  return application.ExitCode();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const platform::Result<CommandLine> parsed = ParseCommandLine(args);
  if (!parsed.ok()) {
    PrintError(parsed.status().message());
    // Goes out separately, since PrintError would escape a line break between the two.
    std::fputs("Try 'cogitron-cli --help'.\n", stderr);
    return kExitUsage;
  }
  const CommandLine& line = *parsed;
  // An int in the variant is an exit code, an Exchange a request ready to send. Starting with an
  // int means that nothing is sent unless a preparation replaces it.
  std::variant<Exchange, int> prepared = kExitSuccess;
  switch (line.command) {
    case Command::kHelp:
      std::fputs(UsageText().c_str(), stdout);
      return kExitSuccess;
    case Command::kVersion:
      std::fputs(VersionText().c_str(), stdout);
      return kExitSuccess;
    case Command::kList:
      return RunList(line.list);
    case Command::kLearn:
      // Input is read and the request built before the bus is touched, so a malformed file ends
      // with kExitUsage and no server is started for it.
      prepared = PrepareLearn(line);
      break;
    case Command::kThink:
      prepared = PrepareThink(line);
      break;
  }
  if (const int* failure = std::get_if<int>(&prepared)) return *failure;
  return RunExchange(argc, argv, std::get<Exchange>(std::move(prepared)));
}
