#pragma once
// Splitting one input line into its fields.
#include <string_view>
#include <vector>

namespace cli {

// The line without a trailing carriage return (files written on Windows).
std::string_view WithoutCarriageReturn(std::string_view line);
// True when the line holds nothing but spaces and tabs.
bool IsBlank(std::string_view line);
// Fields separated by any run of spaces and tabs; no empty fields.
std::vector<std::string_view> SplitOnWhiteSpace(std::string_view line);
// Fields separated by single tabs; empty fields are kept ("a\t\tb" has three).
std::vector<std::string_view> SplitOnTabs(std::string_view line);

}  // namespace cli
