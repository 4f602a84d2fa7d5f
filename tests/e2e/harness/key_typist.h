#pragma once
// Typing through the X server's XTEST extension with chosen timings: every press and every
// release is its own event, sent at its planned moment, so that the program under test sees
// the hold times and gaps the test chose (the server stamps each event when it handles it).
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "x_display.h"

namespace e2e {

// The rhythm of one word, in milliseconds: the hold time of every key (press to release),
// and for every key after the first the gap from the previous key's release to its press.
// A negative gap presses the key before the previous one is released.
struct Rhythm {
  std::vector<int> holdsMs;
  std::vector<int> gapsMs;  // holdsMs.size() - 1 values
};

// A rhythm of even hold times and gaps for a word of `length` keys.
Rhythm EvenRhythm(size_t length, int holdMs, int gapMs);

// How closely the events left on time: the latest an event was flushed to the server after
// its planned moment (the program cannot see better timing than this).
struct TypingReport {
  std::chrono::microseconds latest{0};
};

class KeyTypist {
 public:
  explicit KeyTypist(XDisplay& display);
  // Restores the server's key auto-repeat.
  ~KeyTypist();

  // Types `text` (letters, digits, space and the shifted characters of the server's keymap)
  // with the given rhythm. B_BAD_VALUE when the rhythm does not fit the text or a character
  // has no key; nothing is sent then.
  platform::status_t Type(std::string_view text, const Rhythm& rhythm, TypingReport* report = nullptr);
  // Types `text` evenly (for text where timing does not matter).
  platform::status_t Type(std::string_view text, int holdMs = 20, int gapMs = 20);
  // Presses and releases one key named by its X keysym name ("Return", "BackSpace", "Tab").
  platform::status_t Press(const char* keysymName, int holdMs = 20);

 private:
  struct Key {
    unsigned int keycode = 0;
    bool shifted = false;
  };
  struct Event {
    std::chrono::steady_clock::time_point at;
    unsigned int keycode;
    bool press;
  };
  bool KeyFor(unsigned long keysym, Key* key);
  platform::status_t Send(std::vector<Event> events, TypingReport* report);

  XDisplay& display_;
  unsigned int shiftKeycode_ = 0;
};

}  // namespace e2e
