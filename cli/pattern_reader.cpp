/*
 * Turns a stream of lines into configurations, choosing between two row parsers once, from the
 * first non-blank line. LineSource hands out a line at a time with its number, the chosen reader
 * fills a Pattern from it, and the Pattern is converted before the next line is fetched. Both
 * readers return an empty optional on success and an InputError for the first malformed line,
 * which ends the whole read without a partial result. The TSV reader must accept its header before
 * it is given a row, because rows are read through the column positions the header left behind.
 */
#include "cli/pattern_reader.h"

#include <optional>
#include <string_view>

#include "cli/fields.h"
#include "cli/numbers.h"

namespace cli {

namespace {

// Only a count of exactly 1 takes the singular, so zero reads "0 inputs".
std::string Counted(size_t count, const char* singular, const char* plural) {
  return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// One pattern while it is read.
struct Pattern {
  int32_t identifier = 0;
  std::vector<double> inputs;
  std::vector<double> outputs;

  // The sizes are taken from the vectors, so both must already be completely filled. The data
  // pointers refer to this pattern's own storage.
  Configuration ToConfiguration() const {
    return Configuration(int(inputs.size()), int(outputs.size()), identifier, inputs.data(),
                         outputs.data());
  }
};

// Reads lines and counts them; gives the next non-blank line.
class LineSource {
 public:
  explicit LineSource(std::istream& in) : in_(in) {}
  // The view handed out points into buffer_, so it is good only until the next call overwrites the
  // buffer; a reader has to finish with a line before another is fetched. False means either the
  // end of the input or a failed read, which the caller tells apart with bad().
  bool NextNonBlank(std::string_view* line) {
    while (std::getline(in_, buffer_)) {
      ++number_;
      const std::string_view text = WithoutCarriageReturn(buffer_);
      if (!IsBlank(text)) {
        *line = text;
        return true;
      }
    }
    return false;
  }
  int Number() const { return number_; }

 private:
  std::istream& in_;
  std::string buffer_;
  int number_ = 0;
};

class TextFormReader {
 public:
  TextFormReader(const std::string& source, int inputCount, int outputCount)
      : source_(source), inputCount_(inputCount), outputCount_(outputCount) {}

  std::optional<InputError> Read(std::string_view line, int number, Pattern* pattern) const {
    const std::vector<std::string_view> fields = SplitOnWhiteSpace(line);
    // With 17 inputs and 1 output this is 1 + 17 + 1 = 19 fields.
    const size_t expected = 1 + size_t(inputCount_) + size_t(outputCount_);
    if (fields.size() != expected) {
      return Error(number, "expected an identifier, " +
                               Counted(size_t(inputCount_), "input", "inputs") + " and " +
                               Counted(size_t(outputCount_), "output", "outputs") + " (" +
                               Counted(expected, "field", "fields") + "), found " +
                               Counted(fields.size(), "field", "fields"));
    }
    const std::optional<int32_t> identifier = ParseInt32(fields[0]);
    if (!identifier) {
      return Error(number, "identifier '" + std::string(fields[0]) + "' is not an integer");
    }
    pattern->identifier = *identifier;
    // Values are appended below, so anything left from an earlier use of this pattern has to go
    // first.
    pattern->inputs.clear();
    pattern->outputs.clear();
    // Field 0 was the identifier. With 2 inputs and 1 output, fields 1 and 2 go to the inputs and
    // field 3 to the outputs. Messages count fields from 1, hence i + 1.
    for (size_t i = 1; i < fields.size(); ++i) {
      const std::optional<double> value = ParseFiniteDouble(fields[i]);
      if (!value) {
        return Error(number, "field " + std::to_string(i + 1) + " ('" + std::string(fields[i]) +
                                 "') is not a finite number");
      }
      (i <= size_t(inputCount_) ? pattern->inputs : pattern->outputs).push_back(*value);
    }
    return std::nullopt;
  }

 private:
  InputError Error(int line, std::string reason) const { return {source_, line, std::move(reason)}; }

  // Held by reference: the source name must outlive the reader.
  const std::string& source_;
  int inputCount_;
  int outputCount_;
};

// The columns of a TSV header: where the identifier, each input and each output are.
class TsvReader {
 public:
  TsvReader(const std::string& source, int inputCount, int outputCount)
      : source_(source), inputCount_(inputCount), outputCount_(outputCount) {}

  // Each accepted name has one slot holding its column position, with -1 for "not seen yet", which
  // serves to find both repeated and missing columns. With 2 inputs and 1 output, the header out0,
  // id, in1, in0 gives inputs at {3, 2}, the output at {0} and the identifier at 1. The positions
  // reach the members only after the whole header has passed.
  std::optional<InputError> ReadHeader(std::string_view line, int number) {
    const std::vector<std::string_view> cells = SplitOnTabs(line);
    std::vector<int> inputAt(size_t(inputCount_), -1);
    std::vector<int> outputAt(size_t(outputCount_), -1);
    int identifierAt = -1;
    columns_.clear();
    for (size_t i = 0; i < cells.size(); ++i) {
      const std::string_view name = Trimmed(cells[i]);
      // Copied into a string of its own, since the cell refers to the line buffer and the name is
      // still needed for errors in later rows.
      columns_.emplace_back(name);
      int* slot = Slot(name, &inputAt, &outputAt, &identifierAt);
      if (slot == nullptr) {
        return Error(number, "unknown column '" + std::string(name) + "' (expected " +
                                 ExpectedColumns() + ")");
      }
      if (*slot >= 0) return Error(number, "column '" + std::string(name) + "' appears twice");
      *slot = int(i);
    }
    // Only inputs and outputs are checked for absence; an identifier position of -1 is allowed and
    // makes ReadRow number the rows.
    for (int k = 0; k < inputCount_; ++k) {
      if (inputAt[size_t(k)] < 0) return Error(number, "missing column 'in" + std::to_string(k) + "'");
    }
    for (int k = 0; k < outputCount_; ++k) {
      if (outputAt[size_t(k)] < 0) return Error(number, "missing column 'out" + std::to_string(k) + "'");
    }
    inputAt_ = std::move(inputAt);
    outputAt_ = std::move(outputAt);
    identifierAt_ = identifierAt;
    return std::nullopt;
  }

  std::optional<InputError> ReadRow(std::string_view line, int number, int32_t rowNumber,
                                    Pattern* pattern) const {
    const std::vector<std::string_view> cells = SplitOnTabs(line);
    // An exact match of the cell count is what makes the stored positions valid indexes into
    // cells, so the accesses below need no further range check.
    if (cells.size() != columns_.size()) {
      return Error(number, "expected " + Counted(columns_.size(), "column", "columns") +
                               " separated by tabs, found " +
                               Counted(cells.size(), "column", "columns"));
    }
    pattern->identifier = rowNumber;
    if (identifierAt_ >= 0) {
      const std::string_view cell = Trimmed(cells[size_t(identifierAt_)]);
      const std::optional<int32_t> identifier = ParseInt32(cell);
      if (!identifier) {
        return Error(number, "column 'id': '" + std::string(cell) + "' is not an integer");
      }
      pattern->identifier = *identifier;
    }
    pattern->inputs.assign(size_t(inputCount_), 0.0);
    pattern->outputs.assign(size_t(outputCount_), 0.0);
    // The loop runs in input order, not column order: inputAt_[k] says which cell holds input k.
    for (size_t k = 0; k < inputAt_.size(); ++k) {
      if (auto error = Cell(cells, inputAt_[k], number, &pattern->inputs[k])) return error;
    }
    for (size_t k = 0; k < outputAt_.size(); ++k) {
      if (auto error = Cell(cells, outputAt_[k], number, &pattern->outputs[k])) return error;
    }
    return std::nullopt;
  }

 private:
  // Finds where the position of the named column is to be stored, or nullptr for a name this
  // network has no place for. With 2 inputs, "in1" leads to the second entry, while "in2" and a
  // bare "in" are refused.
  static int* Slot(std::string_view name, std::vector<int>* inputAt, std::vector<int>* outputAt,
                   int* identifierAt) {
    if (name == "id") return identifierAt;
    std::vector<int>* table = nullptr;
    if (name.starts_with("in")) {
      table = inputAt;
      name.remove_prefix(2);
    } else if (name.starts_with("out")) {
      table = outputAt;
      name.remove_prefix(3);
    } else {
      return nullptr;
    }
    // Plain decimal indexes only: "in1", not "in01" or "in+1".
    if (name.empty() || (name.size() > 1 && name.front() == '0')) return nullptr;
    // ParseInt32 would accept a sign, so the characters are checked first; after that it can fail
    // only on a number too large for 32 bits.
    for (char c : name) {
      if (c < '0' || c > '9') return nullptr;
    }
    const std::optional<int32_t> index = ParseInt32(name);
    if (!index || *index >= int32_t(table->size())) return nullptr;
    return &(*table)[size_t(*index)];
  }

  // For 17 inputs and 1 output this reads "optional id, in0..in16, out0".
  std::string ExpectedColumns() const {
    std::string text = "optional id, ";
    text += inputCount_ == 1 ? "in0" : "in0..in" + std::to_string(inputCount_ - 1);
    text += ", ";
    text += outputCount_ == 1 ? "out0" : "out0..out" + std::to_string(outputCount_ - 1);
    return text;
  }

  // Writes to value only when the cell parses; an empty cell gets a message of its own instead of
  // the one about a bad number.
  std::optional<InputError> Cell(const std::vector<std::string_view>& cells, int at, int number,
                                 double* value) const {
    const std::string_view cell = Trimmed(cells[size_t(at)]);
    const std::string& name = columns_[size_t(at)];
    if (cell.empty()) return Error(number, "column '" + name + "' is empty");
    const std::optional<double> parsed = ParseFiniteDouble(cell);
    if (!parsed) {
      return Error(number, "column '" + name + "': '" + std::string(cell) +
                               "' is not a finite number");
    }
    *value = *parsed;
    return std::nullopt;
  }

  InputError Error(int line, std::string reason) const { return {source_, line, std::move(reason)}; }

  const std::string& source_;
  int inputCount_;
  int outputCount_;
  std::vector<std::string> columns_;
  std::vector<int> inputAt_;
  std::vector<int> outputAt_;
  int identifierAt_ = -1;
};

// A first field such as "id" or "in0" makes a header and "7" makes the text form. A text-form line
// whose identifier is mistyped as "x7" therefore counts as a header and is reported as an unknown
// column.
bool StartsWithHeader(std::string_view firstLine) {
  const std::vector<std::string_view> fields = SplitOnWhiteSpace(firstLine);
  return !fields.empty() && !ParseFiniteDouble(fields[0]);
}

}  // namespace

platform::Result<std::vector<Configuration>> ReadPatterns(std::istream& in,
                                                         const std::string& source,
                                                         int inputCount, int outputCount) {
  LineSource lines(in);
  std::vector<Configuration> patterns;
  std::string_view line;
  if (!lines.NextNonBlank(&line)) {
    if (in.bad()) return InputError{source, lines.Number(), "read error"}.ToStatus();
    return InputError{source, 0, "no patterns"}.ToStatus();
  }
  if (StartsWithHeader(line)) {
    TsvReader reader(source, inputCount, outputCount);
    if (auto error = reader.ReadHeader(line, lines.Number())) return error->ToStatus();
    while (lines.NextNonBlank(&line)) {
      Pattern pattern;
      // The fallback identifier counts stored patterns, not lines, so the header and blank lines
      // do not shift it: the first row gets 1.
      if (auto error = reader.ReadRow(line, lines.Number(), int32_t(patterns.size() + 1), &pattern)) {
        return error->ToStatus();
      }
      patterns.push_back(pattern.ToConfiguration());
    }
  } else {
    const TextFormReader reader(source, inputCount, outputCount);
    // The line fetched to tell the form is already a pattern here, so it is read before another
    // one is asked for.
    do {
      Pattern pattern;
      if (auto error = reader.Read(line, lines.Number(), &pattern)) return error->ToStatus();
      patterns.push_back(pattern.ToConfiguration());
    } while (lines.NextNonBlank(&line));
  }
  // Without this check a read that broke off halfway would return the patterns so far as if they
  // were all.
  if (in.bad()) return InputError{source, lines.Number(), "read error"}.ToStatus();
  // Only the TSV branch can get here with nothing, as the text form has stored at least one
  // pattern by now.
  if (patterns.empty()) return InputError{source, 0, "no patterns after the header"}.ToStatus();
  return patterns;
}

}  // namespace cli
