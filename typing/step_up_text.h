#pragma once
// What the login window and the trainer's test say when a step-up login is unsure after a
// typing and asks for the next practice word.
#include <string>
#include <string_view>

namespace typing {

inline std::string AnotherTypingText(std::string_view word) {
  return "Not sure yet \u2014\ntype the word : '" + std::string(word) + "'";
}

}  // namespace typing
