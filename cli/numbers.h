#pragma once
// Locale-independent reading and writing of numbers for the command line and the input files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// The whole of `text` as a finite double (decimal or exponent form, an optional leading '+'
// or '-'); nullopt for anything else, including "nan", "inf" and trailing characters.
std::optional<double> ParseFiniteDouble(std::string_view text);

// The whole of `text` as a decimal 32-bit integer (optional sign); nullopt otherwise.
std::optional<int32_t> ParseInt32(std::string_view text);

// `value` with 17 significant digits in general notation, as "%.17g" writes it in the C
// locale: reading the text back gives the same double.
std::string FormatDouble17(double value);

}  // namespace cli
