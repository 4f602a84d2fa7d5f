/*
 * Numbers windows, steps their frames diagonally and counts them down to the last.
 */
#include "editor/window_registry.h"

namespace editor {

Placement WindowRegistry::Register(std::optional<bool> needId) {
  Placement placement;
  if (needId.has_value()) {
    // A false request is still counted but takes no number, so next_number_ does not advance.
    if (*needId) placement.number = next_number_++;
    ++open_windows_;
  }
  placement.rect = window_rect_;
  window_rect_.left += kCascadeStep;
  window_rect_.right += kCascadeStep;
  window_rect_.top += kCascadeStep;
  window_rect_.bottom += kCascadeStep;
  return placement;
}

bool WindowRegistry::Unregister() { return open_windows_-- == 1; }

}  // namespace editor
