#include "platform/gui/view.h"

#include <QPalette>
#include <cmath>

#include "platform/gui/geometry.h"
#include "platform/gui/key_router.h"
#include "platform/gui/window.h"

namespace platform::gui {

View::View(Rect frame, std::string name) : View(frame, std::move(name), std::make_unique<QWidget>()) {}

View::View(Rect frame, std::string name, std::unique_ptr<QWidget> widget)
    : name_(std::move(name)), widget_(std::move(widget)), key_router_(std::make_unique<KeyRouter>(this)) {
  widget_->setObjectName(QString::fromStdString(name_));
  widget_->setGeometry(ToWidgetGeometry(frame));
  widget_->installEventFilter(key_router_.get());
}

View::~View() {
  // Children first: their widgets are Qt children of this one and must not be deleted twice.
  children_.clear();
  widget_->removeEventFilter(key_router_.get());
  widget_.reset();
}

View* View::ChildAt(int32_t index) const {
  if (index < 0 || index >= CountChildren()) return nullptr;
  return children_[size_t(index)].get();
}

View* View::FindView(const std::string& name) {
  if (name_ == name) return this;
  for (const auto& child : children_)
    if (View* found = child->FindView(name)) return found;
  return nullptr;
}

void View::AddChildView(std::unique_ptr<View> child) {
  if (child == nullptr) return;
  View* added = child.get();
  added->parent_ = this;
  added->PlaceWidgetIn(widget_.get());
  children_.push_back(std::move(child));
  if (window_ != nullptr) {
    added->AttachTo(window_);
    added->CallAllAttached();
  }
}

void View::PlaceWidgetIn(QWidget* parent) {
  const QRect geometry = widget_->geometry();
  widget_->setParent(parent);
  widget_->setGeometry(geometry);
  if (!hidden_) widget_->show();
}

void View::AttachTo(gui::Window* window) {
  window_ = window;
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

void View::MoveTo(float x, float y) { widget_->move(int(std::lround(x)), int(std::lround(y))); }

void View::MoveBy(float dx, float dy) {
  const Rect frame = Frame();
  MoveTo(frame.left + dx, frame.top + dy);
}

void View::ResizeTo(float width, float height) {
  widget_->resize(std::max(0, int(std::lround(width))), std::max(0, int(std::lround(height))));
}

void View::ResizeBy(float dWidth, float dHeight) {
  const Rect frame = Frame();
  ResizeTo(frame.Width() + dWidth, frame.Height() + dHeight);
}

void View::GetPreferredSize(float* width, float* height) const {
  const QSize hint = widget_->sizeHint().expandedTo(widget_->minimumSizeHint());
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
  const QColor opaque(color.red, color.green, color.blue);
  palette.setColor(QPalette::Window, opaque);
  palette.setColor(QPalette::Base, opaque);
  widget_->setPalette(palette);
  widget_->setAutoFillBackground(true);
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

void View::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }

bool View::IsEnabled() const { return widget_->isEnabled(); }

void View::Show() {
  hidden_ = false;
  widget_->show();
}

void View::Hide() {
  hidden_ = true;
  widget_->hide();
}

bool View::IsHidden() const { return hidden_; }

bool View::DeliverPendingKey() {
  if (pending_key_ == nullptr) return false;
  if (!pending_key_delivered_) {
    pending_key_delivered_ = true;
    DeliverKeyEvent(widget_.get(), pending_key_);
  }
  return true;
}

}  // namespace platform::gui
