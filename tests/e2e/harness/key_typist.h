#pragma once
// Typing through the X server's XTEST extension with chosen timings: every press and every
// release is its own event, sent at its planned moment, so that the program under test sees
// the hold times and gaps the test chose (the server stamps each event when it handles it).
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/status.h"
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

// The largest difference, in milliseconds, between two rhythms of the same word; -1 when
// their sizes differ.
int LargestDifferenceMs(const Rhythm& a, const Rhythm& b);

// What became of a typed word. The X server stamps each event with its own millisecond clock
// when it handles it; a window gets those stamps, so `stamped` is exactly the rhythm the
// program under test saw (Qt's QKeyEvent::timestamp()). On a busy machine it can differ from
// the chosen rhythm by a few milliseconds; a scenario that needs it exact can erase the word
// and type it again.
struct TypingReport {
  // The rhythm as the server stamped it; empty when the focus window's events could not be
  // watched (no window had the focus).
  Rhythm stamped;
  // The latest an event left the harness after its planned moment.
  std::chrono::microseconds latestSend{0};
};

class KeyTypist {
 public:
  explicit KeyTypist(XDisplay& display);
  // Restores the server's key auto-repeat.
  ~KeyTypist();

  // Types `text` (letters, digits, space and the shifted characters of the server's keymap)
  // with the given rhythm into the window that has the keyboard focus, and watches that
  // window's key events to report their stamps. B_BAD_VALUE when the rhythm does not fit the
  // text or a character has no key (nothing is sent then); B_TIMED_OUT when the server did
  // not deliver every event in time.
  platform::status_t Type(std::string_view text, const Rhythm& rhythm, TypingReport* report = nullptr);
  // Types `text` evenly (for text where timing does not matter).
  platform::status_t Type(std::string_view text, int holdMs = 20, int gapMs = 20);
  // Presses and releases one key named by its X keysym name ("Return", "BackSpace", "Tab").
  platform::status_t Press(const char* keysymName, int holdMs = 20);
  // Presses `keysymName` while `modifierName` is held ("Control_L" and "q": Ctrl+Q).
  platform::status_t PressWith(const char* modifierName, const char* keysymName, int holdMs = 20);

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
  // Sends the events at their moments; with `watched`, collects the server's stamps of the
  // key events of `keys` (in typing order) as delivered to that window.
  platform::status_t Send(std::vector<Event> events, TypingReport* report);
  platform::status_t CollectStamps(WindowId watched, const std::vector<unsigned int>& keycodes,
                                   Rhythm* stamped);

  XDisplay& display_;
  unsigned int shiftKeycode_ = 0;
};

}  // namespace e2e
