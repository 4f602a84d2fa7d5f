/*
 * Turns the arguments after the program name into a CommandLine, or into a one-line usage error.
 * ParseCommandLine picks the command from the first argument, asks OptionsOf for the options that
 * command takes, and walks the rest: a dashed argument is looked up in that table and its apply
 * function writes the checked value into the CommandLine, while the others are gathered as
 * positionals. Positionals are judged last, once the walk is over. The first failure ends the
 * parse.
 */
#include "cli/command_line.h"

#include <functional>
#include <map>

#include "cli/numbers.h"

namespace cli {

namespace {

using Error = std::string;

struct Option {
  bool takesValue;
  // Applies the value (empty for a flag); gives an error text or nothing.
  std::function<std::optional<Error>(CommandLine&, const std::string&)> apply;
};

// Text that is no finite number is refused first, then acceptable judges the value, and *out is
// written last, so a refused value leaves the default in place. For --rate, 'abc' fails the first
// check and '0' the second.
std::optional<Error> ReadNumber(const std::string& name, const std::string& text, double* out,
                                bool (*acceptable)(double), const char* requirement) {
  const std::optional<double> value = ParseFiniteDouble(text);
  if (!value) return name + ": '" + text + "' is not a number";
  if (!acceptable(*value)) return name + ": " + requirement;
  *out = *value;
  return std::nullopt;
}

std::optional<Error> ReadTimeout(CommandLine& line, const std::string& text) {
  const platform::Result<std::chrono::milliseconds> parsed = ParseTimeout(text);
  if (!parsed.ok()) return "--timeout: " + parsed.status().message();
  line.timeout = *parsed;
  return std::nullopt;
}

// An explicit empty signature, as in --owner=, is refused because an empty ThinkOptions::owner
// already means the CLI's own signature.
std::optional<Error> ReadOwner(std::string* owner, const std::string& text) {
  if (text.empty()) return Error("--owner: the signature is empty");
  *owner = text;
  return std::nullopt;
}

// Builds the table for one command, so an option of another command is simply not found: --rate is
// unknown to think. Help and version return before this is called.
std::map<std::string, Option> OptionsOf(Command command) {
  std::map<std::string, Option> options;
  options["--timeout"] = {true, ReadTimeout};
  switch (command) {
    case Command::kLearn:
      options["--layers"] = {true, [](CommandLine& line, const std::string& text) -> std::optional<Error> {
        platform::Result<std::vector<int32_t>> parsed = ParseLayers(text);
        if (!parsed.ok()) return "--layers: " + parsed.status().message();
        line.learn.layers = std::move(parsed).value();
        return std::nullopt;
      }};
      options["--rate"] = {true, [](CommandLine& line, const std::string& text) {
        return ReadNumber("--rate", text, &line.learn.learningRate,
                          [](double v) { return v > 0.0; }, "the learning rate must be above 0");
      }};
      options["--momentum"] = {true, [](CommandLine& line, const std::string& text) {
        return ReadNumber("--momentum", text, &line.learn.momentum,
                          [](double v) { return v >= 0.0; }, "the momentum must not be negative");
      }};
      options["--tolerance"] = {true, [](CommandLine& line, const std::string& text) {
        return ReadNumber("--tolerance", text, &line.learn.tolerance,
                          [](double v) { return v > 0.0; }, "the tolerance must be above 0");
      }};
      break;
    case Command::kThink:
      options["--owner"] = {true, [](CommandLine& line, const std::string& text) {
        return ReadOwner(&line.think.owner, text);
      }};
      options["--generation"] = {true, [](CommandLine& line, const std::string& text) -> std::optional<Error> {
        const std::optional<int32_t> value = ParseInt32(text);
        // The order matters: value is dereferenced only after it is known to exist. The range is
        // -4 to 0, so '1' and '-5' are both refused.
        if (!value || *value > 0 || *value < -4) {
          return "--generation: '" + text + "' is not a generation (0 is the newest, -4 the oldest)";
        }
        line.think.generation = *value;
        return std::nullopt;
      }};
      options["--threshold"] = {true, [](CommandLine& line, const std::string& text) -> std::optional<Error> {
        const std::optional<double> value = ParseFiniteDouble(text);
        if (!value) return "--threshold: '" + text + "' is not a number";
        line.think.threshold = *value;
        return std::nullopt;
      }};
      break;
    case Command::kList:
      // The listing waits for no answer, so the entry added above for the other commands is taken
      // out and --timeout becomes an unknown option here.
      options.erase("--timeout");
      options["--owner"] = {true, [](CommandLine& line, const std::string& text) {
        std::string owner;
        auto error = ReadOwner(&owner, text);
        if (!error) line.list.owner = owner;
        return error;
      }};
      options["--json"] = {false, [](CommandLine& line, const std::string&) {
        line.list.json = true;
        return std::optional<Error>();
      }};
      break;
    default:
      break;
  }
  return options;
}

std::optional<Command> CommandNamed(const std::string& name) {
  if (name == "learn") return Command::kLearn;
  if (name == "think") return Command::kThink;
  if (name == "list") return Command::kList;
  if (name == "help" || name == "--help" || name == "-h") return Command::kHelp;
  if (name == "--version" || name == "-V") return Command::kVersion;
  return std::nullopt;
}

// A usage error with its reason.
platform::Status Usage(std::string reason) {
  return platform::Status(platform::B_BAD_VALUE, std::move(reason));
}

}  // namespace

platform::Result<std::vector<int32_t>> ParseLayers(std::string_view text) {
  std::vector<int32_t> layers;
  size_t start = 0;
  while (true) {
    // For '17,8,1' the commas are found at 2 and 4, giving the items '17', '8' and '1'. A doubled
    // or trailing comma yields an empty item, which ParseInt32 refuses.
    const size_t comma = text.find(',', start);
    const std::string_view item =
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const std::optional<int32_t> size = ParseInt32(item);
    if (!size || *size < 1) {
      return Usage("'" + std::string(item) + "' is not a layer size (a whole number of at least 1)");
    }
    layers.push_back(*size);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (layers.size() < 2) return Usage("give at least two layer sizes, e.g. 17,8,1");
  return layers;
}

platform::Result<CommandLine> ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  if (args.empty()) return Usage("no command given (learn, think or list)");
  const std::optional<Command> command = CommandNamed(args[0]);
  if (!command) return Usage("unknown command '" + args[0] + "' (learn, think or list)");
  line.command = *command;
  if (line.command == Command::kHelp || line.command == Command::kVersion) return line;

  const std::map<std::string, Option> options = OptionsOf(line.command);
  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone '-' names standard input and so counts as a positional, as does everything after
    // '--'. That lets a file whose name starts with a dash be given.
    if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Help asked for after a command wins over missing or surplus positionals, which are checked
    // later; an error in an earlier argument has already returned.
    if (arg == "--help" || arg == "-h") {
      line.command = Command::kHelp;
      return line;
    }
    // Splits at the first '=', so --owner=a=b has the value 'a=b'. Without one, substr gets npos
    // and name is the whole argument.
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const auto option = options.find(name);
    if (option == options.end()) return Usage("unknown option '" + name + "' for " + args[0]);
    std::string value;
    if (option->second.takesValue) {
      if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        // Takes the next argument whatever it looks like, which is what lets '--generation -4'
        // work; the increment keeps the loop from reading it again as an option.
        value = args[++i];
      } else {
        return Usage(name + " needs a value");
      }
    } else if (equals != std::string::npos) {
      return Usage(name + " takes no value");
    }
    // Options apply in the order given, so a repeated one overwrites the earlier value.
    if (auto error = option->second.apply(line, value)) return Usage(*error);
  }

  switch (line.command) {
    case Command::kLearn:
      if (positional.empty()) return Usage("learn: give the PATTERNS file (or - for standard input)");
      if (positional.size() > 1) return Usage("learn: one PATTERNS file only, not '" + positional[1] + "'");
      line.learn.patterns = positional[0];
      break;
    case Command::kThink:
      if (positional.size() > 1) return Usage("think: one VECTORS file only, not '" + positional[1] + "'");
      // With no file named, vectors keeps its default '-'. learn has no such default and insists
      // on a file.
      if (!positional.empty()) line.think.vectors = positional[0];
      break;
    case Command::kList:
      if (!positional.empty()) return Usage("list: unexpected argument '" + positional[0] + "'");
      break;
    default:
      break;
  }
  return line;
}

}  // namespace cli
