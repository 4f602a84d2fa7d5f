#pragma once
// The one mapping between application signatures and D-Bus well-known names
// (docs/bus-names.md). It is injective and keeps case.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The bus name owned by the program of `signature`; nullopt when the signature is empty or
// its name would exceed the bus's 255 characters.
std::optional<std::string> BusNameForSignature(std::string_view signature);
// The inverse: the signature whose bus name is `busName`; nullopt for any other name.
std::optional<std::string> SignatureForBusName(std::string_view busName);

// True for a well-formed application signature (docs/bus-names.md): "application/" and then
// one or more letters, digits or ".-_+", and short enough to have a bus name. Anything else,
// above all a signature holding a NUL or another control character, names no application.
bool IsApplicationSignature(std::string_view signature);

}  // namespace platform
