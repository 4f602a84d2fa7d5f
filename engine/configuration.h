#pragma once
// Configuration: one pattern — an identifier, an input vector and an output vector (the desired
// outputs when training, placeholders when only running a network).
// Contract: sizes are fixed at construction (a negative count is taken as 0); the pattern owns
// both vectors and copies like a value. In(i)/Out(i)/Set_In/Set_Out do not check i: callers
// stay below In_Size()/Out_Size(). Text form, one pattern per line: identifier, TAB, every input
// followed by a TAB, the outputs separated by TABs, new line; numbers use the stream's settings.
#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <type_traits>
#include <vector>

class Configuration {
 public:
  // n_in inputs and n_out outputs of 0.0, identifier 0.
  Configuration(int n_in, int n_out);
  // Copies n_in inputs from in; every output is 0.0 (the form for running a network).
  Configuration(int n_in, int n_out, int id, const double* in);
  // Copies n_in inputs from in and n_out outputs from out (the form for training).
  Configuration(int n_in, int n_out, int id, const double* in, const double* out);
  // Takes n_in input values, then n_out output values, from the argument list; values missing
  // from the list are 0.0 and extra values are ignored.
  template <class... Values>
    requires(std::convertible_to<Values, double> && ...) && (!std::is_pointer_v<Values> && ...)
  Configuration(int n_in, int n_out, int id, Values... values)
      : Configuration(n_in, n_out) {
    identifier_ = id;
    const double list[] = {0.0, static_cast<double>(values)...};
    Fill_From_List(list + 1, sizeof...(Values));
  }
  // Reads the identifier from f, then Lecture(f).
  Configuration(int n_in, int n_out, std::istream& f);
  virtual ~Configuration() = default;
  Configuration(const Configuration&) = default;
  Configuration& operator=(const Configuration&) = default;
  Configuration(Configuration&&) = default;
  Configuration& operator=(Configuration&&) = default;

  virtual double In(int i) const { return inputs_[i]; }
  virtual double Out(int i) const { return outputs_[i]; }
  virtual void Set_In(int i, double v) { inputs_[i] = v; }
  virtual void Set_Out(int i, double v) { outputs_[i] = v; }
  virtual int In_Size() const { return static_cast<int>(inputs_.size()); }
  virtual int Out_Size() const { return static_cast<int>(outputs_.size()); }
  // Writes the text form (one line).
  virtual void Enregistrement(std::ostream& f) const;
  // Reads In_Size() then Out_Size() numbers (any white space between them), then consumes the
  // new lines that follow. A short or malformed line leaves the stream failed.
  virtual void Lecture(std::istream& f);
  // One line on standard output: "ID: " id "   In: " inputs "   Out: " outputs.
  virtual void Print() const;
  virtual int Recup_Identifiant() const { return identifier_; }
  // Copies other's inputs (through other.In) when other's In_Size() equals this pattern's input
  // count and, independently, its outputs when its Out_Size() equals the output count; a half
  // whose size differs is left unchanged; the identifier is not copied.
  virtual void Copy(const Configuration& other);

  // The two vectors themselves, read without the virtual accessors (what In, Out, In_Size and
  // Out_Size give for a Configuration that is not of a derived class).
  std::span<const double> Inputs() const { return inputs_; }
  std::span<const double> Outputs() const { return outputs_; }

 private:
  void Fill_From_List(const double* list, std::size_t count);

  std::vector<double> inputs_;
  std::vector<double> outputs_;
  int32_t identifier_ = 0;
};
