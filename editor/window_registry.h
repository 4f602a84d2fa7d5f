#pragma once
// The registry of the editor's document windows: it hands every registering window a number
// and a frame on a cascade, counts the open windows, and says when the last one has gone.
#include <cstdint>
#include <optional>

#include "platform/core/rect.h"

namespace editor {

// Where the cascade starts, and how far each registration moves it.
inline constexpr platform::Rect kFirstWindowRect{50, 50, 599, 399};
inline constexpr float kCascadeStep = 20;

// The answer to one registration.
struct Placement {
  std::optional<int32_t> number;  // given when the window asked for one
  platform::Rect rect;            // the frame the window must take
};

class WindowRegistry {
 public:
  // Registers a window. `needId` is the request's "need_id": true asks for a number; a
  // request without it gets a frame only and is not counted. The cascade moves on each time.
  Placement Register(std::optional<bool> needId);
  // A window went away. True when it was the last one (the count fell from 1 to 0); a count
  // that was 0 goes negative and nothing else happens.
  bool Unregister();

  int32_t OpenWindows() const { return open_windows_; }
  int32_t NextNumber() const { return next_number_; }
  // The frame the next window takes (not moved by reading it).
  const platform::Rect& windowRect() const { return window_rect_; }

 private:
  int32_t open_windows_ = 0;
  int32_t next_number_ = 1;
  platform::Rect window_rect_ = kFirstWindowRect;
};

}  // namespace editor
