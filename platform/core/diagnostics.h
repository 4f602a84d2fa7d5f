#pragma once
// Where the platform's own diagnostics go (a thread ended by an exception, a program that
// cannot join the bus): standard error unless the program gives a sink of its own, as the
// server does so that none of its threads ever waits on its output. The sink is called from
// whichever thread reports, one whole line at a time.
#include <functional>
#include <string_view>

namespace platform {

using DiagnosticSink = std::function<void(std::string_view line)>;

// Sends the platform's diagnostics to `sink` from here on; an empty sink means standard error.
void SetDiagnosticSink(DiagnosticSink sink);

// Hands `line` (with its end of line) to the sink.
void WriteDiagnostic(std::string_view line);

}  // namespace platform
