/*
 * Keeps a tree of views in step with a tree of Qt widgets: each view owns its widget and its child
 * views, while Qt parents the widgets to match. Adding a child places its widget, then attaches
 * the whole subtree if this view is already in a window; otherwise that waits until an ancestor is
 * attached. Size changes run down the tree through FollowOwnSize and FollowParent, which remember
 * the last size followed. Changes of place, size, visibility or enabling are also reported to the
 * window.
 */
#include "platform/gui/view.h"

#include <QAbstractScrollArea>
#include <QPalette>
#include <cmath>

#include "platform/gui/geometry.h"
#include "platform/gui/key_router.h"
#include "platform/gui/window.h"

namespace platform::gui {

View::View(Rect frame, std::string name, uint32_t resizingMode)
    : View(frame, std::move(name), std::make_unique<QWidget>(), resizingMode) {}

View::View(Rect frame, std::string name, std::unique_ptr<QWidget> widget, uint32_t resizingMode)
    : name_(std::move(name)),
      widget_(std::move(widget)),
      key_router_(std::make_unique<KeyRouter>(this)),
      resizing_mode_(resizingMode) {
  widget_->setObjectName(QString::fromStdString(name_));
  widget_->setGeometry(ToWidgetGeometry(frame));
  widget_->installEventFilter(key_router_.get());
  // The starting size is the reference for the first follow, so children added before a resize do
  // not move.
  children_follow_from_ = {float(widget_->width()), float(widget_->height())};
}

View::~View() {
  // Children first: their widgets are Qt children of this one and must not be deleted twice.
  children_.clear();
  // Destroying the widget can still raise events; with the filter gone they no longer reach the
  // router of a half-destroyed view.
  widget_->removeEventFilter(key_router_.get());
  widget_.reset();
}

View* View::ChildAt(int32_t index) const {
  if (index < 0 || index >= CountChildren()) return nullptr;
  return children_[size_t(index)].get();
}

// Searches depth first, this view before its children, so among duplicate names the first one met
// in the order of adding wins.
View* View::FindView(const std::string& name) {
  if (name_ == name) return this;
  for (const auto& child : children_)
    if (View* found = child->FindView(name)) return found;
  return nullptr;
}

void View::AddChildView(std::unique_ptr<View> child) {
  if (child == nullptr) return;
  // The new child is placed for this view's present size: the others first catch up with it.
  FollowOwnSize();
  View* added = child.get();
  added->parent_ = this;
  added->PlaceWidgetIn(widget_.get());
  children_.push_back(std::move(child));
  // Without a window the child just waits in children_; AttachTo reaches it when this view is
  // attached.
  if (window_ != nullptr) {
    added->AttachTo(window_);
    added->CallAllAttached();
  }
  NoteLayoutChange();
}

void View::PlaceWidgetIn(QWidget* parent) {
  // setParent hides the widget and moves it to the new parent's origin, so the geometry is saved
  // and the widget shown again.
  const QRect geometry = widget_->geometry();
  widget_->setParent(parent);
  widget_->setGeometry(geometry);
  if (!hidden_) widget_->show();
}

void View::AttachTo(gui::Window* window) {
  window_ = window;
  // The window is set and the handler registered before the hook, so AttachedToWindow can already
  // use both.
  window->AddHandler(this);
  AttachedToWindow();
  for (const auto& child : children_) child->AttachTo(window);
}

void View::CallAllAttached() {
  for (const auto& child : children_) child->CallAllAttached();
  AllAttached();
}

Rect View::Frame() const { return FromWidgetGeometry(widget_->geometry()); }

Rect View::Bounds() const {
  return Rect{0, 0, float(widget_->width()), float(widget_->height())};
}

// Widget geometry holds whole pixels. Following from the remembered frame keeps fractions from
// being lost at each resize; once the widget has another geometry, the remembered frame is stale
// and the real one counts.
Rect View::ExactFrame() const {
  if (followed_ && widget_->geometry() == follow_geometry_) return follow_frame_;
  return Frame();
}

void View::FollowParent(ParentSize before, ParentSize after) {
  follow_frame_ = gui::FollowParent(ExactFrame(), resizing_mode_, before, after);
  follow_geometry_ = ToWidgetGeometry(follow_frame_);
  followed_ = true;
  widget_->setGeometry(follow_geometry_);
  // Must come after the follow fields are set, as the children's new size is read through
  // ExactFrame. If the widget took another geometry, such as one bounded by a minimum size, they
  // follow that instead.
  FollowOwnSize();
}

// Going from 200x100 to 300x100, the children are told both sizes and 300x100 becomes the new
// reference; a second call then returns early, so no resize is applied twice.
void View::FollowOwnSize() {
  const Rect frame = ExactFrame();
  const ParentSize now{frame.Width(), frame.Height()};
  if (now == children_follow_from_) return;
  for (const auto& child : children_) child->FollowParent(children_follow_from_, now);
  children_follow_from_ = now;
}

void View::NoteLayoutChange() {
  if (window_ != nullptr) window_->NoteLayoutChange();
}

void View::MoveTo(float x, float y) {
  widget_->move(int(std::lround(x)), int(std::lround(y)));
  NoteLayoutChange();
}

void View::MoveBy(float dx, float dy) {
  // Starts from the whole-pixel frame, so each call rounds by itself: a step of 0.4 from 10 gives
  // 10.4, which MoveTo rounds back to 10.
  const Rect frame = Frame();
  MoveTo(frame.left + dx, frame.top + dy);
}

void View::ResizeTo(float width, float height) {
  // Rounds to the nearest pixel and stops at zero: 99.5 becomes 100, -3 becomes 0.
  widget_->resize(std::max(0, int(std::lround(width))), std::max(0, int(std::lround(height))));
  FollowOwnSize();
  NoteLayoutChange();
}

void View::ResizeBy(float dWidth, float dHeight) {
  const Rect frame = Frame();
  ResizeTo(frame.Width() + dWidth, frame.Height() + dHeight);
}

void View::GetPreferredSize(float* width, float* height) const {
  const QSize hint = widget_->sizeHint().expandedTo(widget_->minimumSizeHint());
  // Qt gives -1 for a widget with no hint, which becomes 0 here. Either pointer may be null when
  // that value is not wanted.
  if (width != nullptr) *width = float(std::max(0, hint.width()));
  if (height != nullptr) *height = float(std::max(0, hint.height()));
}

void View::ResizeToPreferred() {
  float width = 0, height = 0;
  GetPreferredSize(&width, &height);
  ResizeTo(width, height);
}

void View::SetViewColor(rgb_color color) {
  view_color_ = color;
  QPalette palette = widget_->palette();
  // Alpha is left out, so the background is opaque whatever color.alpha holds.
  const QColor opaque(color.red, color.green, color.blue);
  palette.setColor(QPalette::Window, opaque);
  palette.setColor(QPalette::Base, opaque);
  widget_->setPalette(palette);
  widget_->setAutoFillBackground(true);
  // A text view paints its text on a viewport of its own, whose palette a style sheet of an
  // enclosing view (a borderless box) polishes back to the default: give it the colour too.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(widget_.get())) {
    QPalette viewport = area->viewport()->palette();
    viewport.setColor(QPalette::Window, opaque);
    viewport.setColor(QPalette::Base, opaque);
    area->viewport()->setPalette(viewport);
  }
}

void View::SetFont(const Font& font) { widget_->setFont(font.ToQFont()); }

Font View::GetFont() const { return Font(widget_->font()); }

void View::MakeFocus(bool focus) {
  QWidget* target = FocusWidget();
  if (focus)
    target->setFocus(Qt::OtherFocusReason);
  else
    target->clearFocus();
}

bool View::IsFocus() const { return FocusWidget()->hasFocus(); }

void View::SetEnabled(bool enabled) {
  widget_->setEnabled(enabled);
  NoteLayoutChange();
}

bool View::IsEnabled() const { return widget_->isEnabled(); }

void View::Show() {
  hidden_ = false;
  widget_->show();
  NoteLayoutChange();
}

void View::Hide() {
  // Records this view's own state, not what is on screen: a view inside a hidden parent still
  // reports false from IsHidden. PlaceWidgetIn reads it to leave a hidden view unshown.
  hidden_ = true;
  widget_->hide();
  NoteLayoutChange();
}

bool View::IsHidden() const { return hidden_; }

bool View::DeliverPendingKey() {
  if (pending_key_ == nullptr) return false;
  if (!pending_key_delivered_) {
    // Set before the delivery, so a dispatch nested inside it cannot hand over the same key twice.
    // A repeated call still gives true, which tells the window that the message was a real key and
    // is dealt with.
    pending_key_delivered_ = true;
    DeliverKeyEvent(widget_.get(), pending_key_);
  }
  return true;
}

}  // namespace platform::gui
