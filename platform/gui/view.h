#pragma once
// View: a handler over a child widget of a window. Its frame is given in its parent's
// coordinates (the window's content, or the parent view). A view owns its child views and
// its message filters; it belongs to the window it is added to (directly or through its
// parent), and is a handler of that window's looper from then on.
//
// Resizing: when the parent changes size, the view follows by its resizing mode
// (resizing_mode.h; B_FOLLOW_NONE, that is left and top, unless told otherwise), and its own
// children then follow it.
//
// Key messages: every key press and release that reaches the view's own widget becomes a
// B_KEY_DOWN / B_KEY_UP message ("key" raw code, "when" the event's time in microseconds,
// "bytes" the text, "modifiers"), run through the view's filters, then dispatched by the
// window: dispatching hands the key to the widget. See docs/gui.md.
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/color.h"
#include "platform/gui/font.h"
#include "platform/gui/resizing_mode.h"
#include "platform/bus/handler.h"
#include "platform/core/rect.h"

class QKeyEvent;

namespace platform::gui {

class Window;
class KeyRouter;

class View : public Handler {
 public:
  // A plain view (an empty widget).
  View(Rect frame, std::string name, uint32_t resizingMode = B_FOLLOW_NONE);
  ~View() override;

  const std::string& Name() const { return name_; }
  // The window the view is in; nullptr before it is added to one.
  gui::Window* Window() const { return window_; }
  View* Parent() const { return parent_; }

  // Adds `child` in this view's coordinates; the view owns it. Gives the child.
  template <typename V>
  V* AddChild(std::unique_ptr<V> child) {
    V* added = child.get();
    AddChildView(std::move(child));
    return added;
  }
  int32_t CountChildren() const { return int32_t(children_.size()); }
  View* ChildAt(int32_t index) const;
  // This view or a descendant with that name; nullptr when none.
  View* FindView(const std::string& name);

  Rect Frame() const;   // in the parent's coordinates
  Rect Bounds() const;  // 0, 0, width, height
  void MoveTo(float x, float y);
  void MoveBy(float dx, float dy);
  void ResizeTo(float width, float height);
  void ResizeBy(float dWidth, float dHeight);
  // The widget's size hint.
  virtual void GetPreferredSize(float* width, float* height) const;
  virtual void ResizeToPreferred();
  // How the view follows its parent's resizes (B_FOLLOW_… combined with `|`).
  void SetResizingMode(uint32_t mode) { resizing_mode_ = mode; }
  uint32_t ResizingMode() const { return resizing_mode_; }

  void SetViewColor(rgb_color color);
  rgb_color ViewColor() const { return view_color_; }
  virtual void SetFont(const Font& font);
  Font GetFont() const;

  // Gives the view (its editing widget) the keyboard focus, or takes it away.
  virtual void MakeFocus(bool focus = true);
  bool IsFocus() const;
  virtual void SetEnabled(bool enabled);
  bool IsEnabled() const;
  void Show();
  void Hide();
  bool IsHidden() const;

  // Hooks: called once the view is in a window; AttachedToWindow from the top down,
  // AllAttached from the bottom up (children first).
  virtual void AttachedToWindow() {}
  virtual void AllAttached() {}

  // The widget (for the window layer and for tests).
  QWidget* Widget() const { return widget_.get(); }

 protected:
  View(Rect frame, std::string name, std::unique_ptr<QWidget> widget,
       uint32_t resizingMode = B_FOLLOW_NONE);
  // The widget that takes focus and key events for this view (the widget itself by default).
  virtual QWidget* FocusWidget() const { return widget_.get(); }

 private:
  friend class gui::Window;
  friend class KeyRouter;
  void AddChildView(std::unique_ptr<View> child);
  void AttachTo(gui::Window* window);
  void CallAllAttached();
  void PlaceWidgetIn(QWidget* parent);
  // The frame as the last follow left it (which may be narrower than nothing), or the
  // widget's geometry when that has been changed since.
  Rect ExactFrame() const;
  // Follows the parent's resize from `before` to `after`, then lets the children follow.
  void FollowParent(ParentSize before, ParentSize after);
  // Lets the children follow this view's size when it changed since they last did.
  void FollowOwnSize();
  // Tells the window that a control may have moved, changed size or enabling.
  void NoteLayoutChange();
  // Hands the key event being filtered to the widget (once); false when there is none.
  bool DeliverPendingKey();

  std::string name_;
  std::unique_ptr<QWidget> widget_;
  std::unique_ptr<KeyRouter> key_router_;
  std::vector<std::unique_ptr<View>> children_;
  View* parent_ = nullptr;
  gui::Window* window_ = nullptr;
  rgb_color view_color_{};
  bool hidden_ = false;
  uint32_t resizing_mode_;
  bool followed_ = false;  // whether follow_frame_ holds the frame of the last follow
  Rect follow_frame_;
  QRect follow_geometry_;  // the widget geometry that follow_frame_ gave
  ParentSize children_follow_from_;  // the size the children were last placed for
  QKeyEvent* pending_key_ = nullptr;  // the key event being filtered
  bool pending_key_delivered_ = false;  // whether the widget has had it
};

}  // namespace platform::gui
