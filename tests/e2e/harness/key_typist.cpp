#include "key_typist.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace e2e {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

Rhythm EvenRhythm(size_t length, int holdMs, int gapMs) {
  return Rhythm{std::vector<int>(length, holdMs), std::vector<int>(length > 0 ? length - 1 : 0, gapMs)};
}

int LargestDifferenceMs(const Rhythm& a, const Rhythm& b) {
  if (a.holdsMs.size() != b.holdsMs.size() || a.gapsMs.size() != b.gapsMs.size()) return -1;
  int largest = 0;
  for (size_t i = 0; i < a.holdsMs.size(); ++i) largest = std::max(largest, std::abs(a.holdsMs[i] - b.holdsMs[i]));
  for (size_t i = 0; i < a.gapsMs.size(); ++i) largest = std::max(largest, std::abs(a.gapsMs[i] - b.gapsMs[i]));
  return largest;
}

KeyTypist::KeyTypist(XDisplay& display) : display_(display) {
  // A key held longer than the repeat delay would otherwise send presses of its own.
  XAutoRepeatOff(display_.Raw());
  shiftKeycode_ = XKeysymToKeycode(display_.Raw(), XK_Shift_L);
}

KeyTypist::~KeyTypist() {
  XAutoRepeatOn(display_.Raw());
  XFlush(display_.Raw());
}

bool KeyTypist::KeyFor(unsigned long keysym, Key* key) {
  const KeyCode keycode = XKeysymToKeycode(display_.Raw(), keysym);
  if (keycode == 0) return false;
  if (XkbKeycodeToKeysym(display_.Raw(), keycode, 0, 0) == keysym) {
    *key = Key{keycode, false};
    return true;
  }
  if (XkbKeycodeToKeysym(display_.Raw(), keycode, 0, 1) == keysym && shiftKeycode_ != 0) {
    *key = Key{keycode, true};
    return true;
  }
  return false;
}

platform::status_t KeyTypist::Type(std::string_view text, const Rhythm& rhythm, TypingReport* report) {
  if (rhythm.holdsMs.size() != text.size() || rhythm.gapsMs.size() + 1 != std::max<size_t>(text.size(), 1)) {
    return platform::B_BAD_VALUE;
  }
  std::vector<Key> keys;
  for (char c : text) {
    // Latin-1 characters are their own keysyms.
    Key key;
    if (!KeyFor(static_cast<unsigned char>(c), &key)) return platform::B_BAD_VALUE;
    keys.push_back(key);
  }
  // Plan every event from one start, so that lateness does not add up along the word.
  std::vector<Event> events;
  Clock::time_point press = Clock::now() + milliseconds(20);
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) press = press + milliseconds(rhythm.holdsMs[i - 1]) + milliseconds(rhythm.gapsMs[i - 1]);
    const Clock::time_point release = press + milliseconds(rhythm.holdsMs[i]);
    // A shifted character holds Shift around its key, a millisecond either side.
    if (keys[i].shifted) events.push_back({press - milliseconds(1), shiftKeycode_, true});
    events.push_back({press, keys[i].keycode, true});
    events.push_back({release, keys[i].keycode, false});
    if (keys[i].shifted) events.push_back({release + milliseconds(1), shiftKeycode_, false});
  }

  // Watch the focus window's key events (several clients may select them on one window), so
  // as to read the server's stamps of the events sent.
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display_.Raw(), &focus, &revert);
  const bool watch = report != nullptr && focus != None && focus != PointerRoot;
  if (watch) XSelectInput(display_.Raw(), focus, KeyPressMask | KeyReleaseMask);
  platform::status_t status = Send(std::move(events), report);
  if (watch) {
    std::vector<unsigned int> keycodes;
    for (const Key& key : keys) keycodes.push_back(key.keycode);
    if (status == platform::B_OK) status = CollectStamps(focus, keycodes, &report->stamped);
    XSelectInput(display_.Raw(), focus, NoEventMask);
    XSync(display_.Raw(), False);
  }
  return status;
}

platform::status_t KeyTypist::CollectStamps(WindowId watched, const std::vector<unsigned int>& keycodes,
                                            Rhythm* stamped) {
  // Each press belongs to the first key of its keycode not yet pressed, each release to the
  // first key of its keycode pressed and not yet released: this follows repeated letters and
  // keys pressed before the previous one is released.
  const size_t count = keycodes.size();
  std::vector<long long> presses(count, -1), releases(count, -1);
  size_t seen = 0;
  const bool complete = WaitUntil(
      [&] {
        XEvent event;
        while (XCheckWindowEvent(display_.Raw(), watched, KeyPressMask | KeyReleaseMask, &event)) {
          const bool press = event.type == KeyPress;
          for (size_t i = 0; i < count; ++i) {
            if (keycodes[i] != event.xkey.keycode) continue;
            if (press && presses[i] < 0) {
              presses[i] = static_cast<long long>(event.xkey.time);
              ++seen;
              break;
            }
            if (!press && presses[i] >= 0 && releases[i] < 0) {
              releases[i] = static_cast<long long>(event.xkey.time);
              ++seen;
              break;
            }
          }
        }
        return seen == 2 * count;
      },
      std::chrono::milliseconds(10000));
  if (!complete) return platform::B_TIMED_OUT;
  stamped->holdsMs.clear();
  stamped->gapsMs.clear();
  for (size_t i = 0; i < count; ++i) {
    stamped->holdsMs.push_back(int(releases[i] - presses[i]));
    if (i > 0) stamped->gapsMs.push_back(int(presses[i] - releases[i - 1]));
  }
  return platform::B_OK;
}

platform::status_t KeyTypist::Type(std::string_view text, int holdMs, int gapMs) {
  return Type(text, EvenRhythm(text.size(), holdMs, gapMs));
}

platform::status_t KeyTypist::Press(const char* keysymName, int holdMs) {
  const KeySym keysym = XStringToKeysym(keysymName);
  Key key;
  if (keysym == NoSymbol || !KeyFor(keysym, &key) || key.shifted) return platform::B_BAD_VALUE;
  const Clock::time_point press = Clock::now() + milliseconds(5);
  return Send({{press, key.keycode, true}, {press + milliseconds(holdMs), key.keycode, false}}, nullptr);
}

platform::status_t KeyTypist::PressWith(const char* modifierName, const char* keysymName, int holdMs) {
  const KeySym modifierSym = XStringToKeysym(modifierName);
  const KeySym keysym = XStringToKeysym(keysymName);
  Key modifier, key;
  if (modifierSym == NoSymbol || keysym == NoSymbol || !KeyFor(modifierSym, &modifier) ||
      !KeyFor(keysym, &key) || modifier.shifted || key.shifted) {
    return platform::B_BAD_VALUE;
  }
  const Clock::time_point down = Clock::now() + milliseconds(5);
  const Clock::time_point press = down + milliseconds(holdMs);
  const Clock::time_point release = press + milliseconds(holdMs);
  return Send({{down, modifier.keycode, true},
               {press, key.keycode, true},
               {release, key.keycode, false},
               {release + milliseconds(holdMs), modifier.keycode, false}},
              nullptr);
}

platform::status_t KeyTypist::Send(std::vector<Event> events, TypingReport* report) {
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.at < b.at; });
  std::chrono::microseconds latest{0};
  for (const Event& event : events) {
    // Sleep until shortly before the moment, then spin on the clock: sleeping alone wakes up
    // too late by a scheduler tick, spinning alone takes a core from the program under test.
    const Clock::time_point wake = event.at - milliseconds(2);
    if (Clock::now() < wake) std::this_thread::sleep_until(wake);
    while (Clock::now() < event.at) {
    }
    XTestFakeKeyEvent(display_.Raw(), event.keycode, event.press ? True : False, CurrentTime);
    XFlush(display_.Raw());
    latest = std::max(latest, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - event.at));
  }
  XSync(display_.Raw(), False);
  if (report != nullptr) report->latestSend = latest;
  return platform::B_OK;
}

}  // namespace e2e
