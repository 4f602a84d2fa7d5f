#pragma once
// Where the engine's own messages go (an allocation that failed, a pattern printed): standard
// output unless the program gives a sink of its own, as the server does so that no job waits
// on its output. The sink is called from whichever thread prints, one whole message at a time.
#include <functional>
#include <string_view>

namespace engine_output {

using Sink = std::function<void(std::string_view text)>;

// Sends the engine's messages to `sink` from here on; an empty sink means standard output.
void SetSink(Sink sink);

// Hands `text` to the sink.
void Write(std::string_view text);

}  // namespace engine_output
