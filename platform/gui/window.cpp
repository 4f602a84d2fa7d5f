/*
 * Runs a top-level widget as a looper: the close box and size changes become messages in the
 * window's queue, and the Dispatch methods turn them into QuitRequested, FrameResized or a key for
 * a widget. Views follow a new content size at once, while FrameResized comes later through the
 * queue. Quitting has two steps: Quit hides the window and posts a private message, and
 * dispatching that message deletes the object. Two lists shared by all windows record which are
 * alive and which are quitting.
 */
#include "platform/gui/window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QResizeEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/gui/button.h"
#include "platform/gui/control_log.h"
#include "platform/gui/geometry.h"
#include "platform/gui/gui_codes.h"
#include "platform/gui/log_file.h"

namespace platform::gui {
namespace {

// The window's own message that destroys it once it comes up in its queue.
constexpr uint32_t kDestroyWindow = FourCC("_WDS");

// Every window alive, in the order made (main thread only).
std::vector<Window*>& LiveWindows() {
  // Allocated once and not freed, so the list is still there for a window destroyed during static
  // destruction.
  static std::vector<Window*>* const windows = new std::vector<Window*>;
  return *windows;
}
// The ones of them that quit and wait for destruction.
std::vector<Window*>& QuittingWindows() {
  static std::vector<Window*>* const windows = new std::vector<Window*>;
  return *windows;
}

}  // namespace

// The top-level widget: its close box and resizes become messages of the window.
class WindowWidget : public QWidget {
 public:
  explicit WindowWidget(Window* window) : window_(window) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    // An accepted close would hide the widget at once; ignoring it leaves the window up until
    // QuitRequested has agreed.
    event->ignore();
    window_->PostMessage(B_QUIT_REQUESTED);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    window_->ContentResized();
  }

 private:
  Window* window_;
};

Window::Window(Rect frame, std::string title, window_type type, uint32_t flags)
    : flags_(flags), widget_(std::make_unique<WindowWidget>(this)) {
  // The programs decide when they end; hiding or closing windows never quits them.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  Qt::WindowFlags windowFlags = type == B_MODAL_WINDOW ? Qt::Dialog : Qt::Window;
  // CustomizeWindowHint turns off Qt's default decorations, so the title and each button have to
  // be asked for by name.
  windowFlags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinimizeButtonHint;
  if (!(flags & B_NOT_ZOOMABLE)) windowFlags |= Qt::WindowMaximizeButtonHint;
  widget_->setWindowFlags(windowFlags);
  if (type == B_MODAL_WINDOW) widget_->setWindowModality(Qt::ApplicationModal);
  if (flags & B_AVOID_FOCUS) widget_->setAttribute(Qt::WA_ShowWithoutActivating);
  widget_->setGeometry(ToWidgetGeometry(frame));
  // Comes after setGeometry, because it pins the size the widget has at that moment.
  if (flags & B_NOT_RESIZABLE) widget_->setFixedSize(widget_->size());
  SetTitle(title);
  // Both records start at the real size, so a first resize event with that same size moves no view
  // and posts nothing.
  views_follow_from_ = {float(widget_->width()), float(widget_->height())};
  reported_size_ = widget_->size();
  LiveWindows().push_back(this);
}

Window::~Window() {
  auto& live = LiveWindows();
  // Leaving the list here is what lets the loop in DestroyAll come to an end.
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  auto& quitting = QuittingWindows();
  quitting.erase(std::remove(quitting.begin(), quitting.end(), this), quitting.end());
  widget_->hide();
  // The button is not owned by this pointer and may be among the views freed next.
  default_button_ = nullptr;
  // Views first: their widgets are Qt children of the window's widget.
  views_.clear();
  widget_.reset();
}

QWidget* Window::Widget() const { return widget_.get(); }

void Window::Show() {
  if (quitting_) return;
  widget_->show();
  NoteLayoutChange();
}

void Window::Hide() {
  widget_->hide();
  control_log_last_.clear();  // shown again, the window logs its controls again
}

bool Window::IsHidden() const { return !widget_->isVisible(); }

void Window::Quit() {
  if (quitting_) return;
  // Set first: from here on Show, NoteLayoutChange and ordinary dispatching do nothing, and a
  // second Quit returns early.
  quitting_ = true;
  widget_->hide();
  QuittingWindows().push_back(this);
  // The order matters: discarding after the post would drop the destroy message too, and a queue
  // still on hold would not deliver it.
  DiscardMessages();
  HoldMessages(false);
  // Comes up once no handler of the window runs any more.
  PostMessage(kDestroyWindow);
}

// Gives true for a window already quitting and false, without asking, when direct dispatch is
// refused. Quit follows EndDirectDispatch, so the direct dispatch is closed before the destroy
// message is posted.
bool Window::AskToQuit() {
  if (quitting_) return true;
  if (!BeginDirectDispatch()) return false;
  const bool agreed = QuitRequested();
  EndDirectDispatch();
  if (agreed) Quit();
  return agreed;
}

void Window::SetTitle(const std::string& title) {
  widget_->setWindowTitle(QString::fromStdString(title));
  NoteLayoutChange();
}

std::string Window::Title() const { return widget_->windowTitle().toStdString(); }

Rect Window::Frame() const { return FromWidgetGeometry(widget_->geometry()); }

Rect Window::Bounds() const {
  return Rect{0, 0, float(widget_->width()), float(widget_->height())};
}

void Window::MoveTo(float x, float y) {
  // The frame is the content area (what Frame gives): move that, not the window manager's
  // decoration around it.
  QRect geometry = widget_->geometry();
  geometry.moveTopLeft(QPoint(int(std::lround(x)), int(std::lround(y))));
  widget_->setGeometry(geometry);
}

// With an area starting at 100 and 800 wide, a window 300 wide goes to 100 + 500 / 2 = 350. One
// 1000 wide goes to 100 - 200 / 2 = 0 and sticks out equally on both sides.
void Window::CenterIn(const Rect& area) {
  const Rect frame = Frame();
  MoveTo(area.left + (area.Width() - frame.Width()) / 2,
         area.top + (area.Height() - frame.Height()) / 2);
}

void Window::ResizeTo(float width, float height) {
  const QSize size(std::max(0, int(std::lround(width))), std::max(0, int(std::lround(height))));
  if (flags_ & B_NOT_RESIZABLE)
    widget_->setFixedSize(size);
  else
    widget_->resize(size);
  // A hidden window gets its resize event only when it is shown: follow now.
  ContentResized();
}

// Reached from resize events, ResizeTo and AddChildView, so it must bear repeated calls. Growing
// from 300x300 to 400x300 moves the views and posts one message; the resize event Qt sends later
// finds both records up to date and does nothing.
void Window::ContentResized() {
  const ParentSize now{float(widget_->width()), float(widget_->height())};
  if (now != views_follow_from_) {
    for (const auto& view : views_) view->FollowParent(views_follow_from_, now);
    views_follow_from_ = now;
    NoteLayoutChange();
  }
  if (widget_->size() == reported_size_) return;
  reported_size_ = widget_->size();
  Message resized(B_WINDOW_RESIZED);
  resized.AddFloat("width", now.width);
  resized.AddFloat("height", now.height);
  PostMessage(std::move(resized));
}

void Window::NoteLayoutChange() {
  if (control_log_pending_ || quitting_ || !LogIsOn(kControlLogVariable)) return;
  if (!widget_->isVisible()) return;
  // Further changes before the queued call runs are covered by it, so a burst of moves gives at
  // most one line.
  control_log_pending_ = true;
  // The widget as context: a window destroyed meanwhile writes nothing.
  QMetaObject::invokeMethod(widget_.get(), [this] { WriteControlLog(); }, Qt::QueuedConnection);
}

void Window::WriteControlLog() {
  // Cleared before the early returns; otherwise a window hidden in the meantime would never
  // schedule a line again.
  control_log_pending_ = false;
  if (quitting_ || !widget_->isVisible()) return;
  const QByteArray line = ControlLogLine(*this);
  if (line == control_log_last_) return;
  control_log_last_ = line;
  AppendLogLine(kControlLogVariable, line);
}

void Window::Minimize(bool minimize) {
  Qt::WindowStates state = widget_->windowState();
  // Changes this one flag, so a maximised window is still maximised when it is restored.
  state.setFlag(Qt::WindowMinimized, minimize);
  widget_->setWindowState(state);
}

bool Window::IsMinimized() const { return widget_->windowState().testFlag(Qt::WindowMinimized); }

void Window::AddChildView(std::unique_ptr<View> view) {
  if (view == nullptr) return;
  // The new view is placed for the present size: the others first catch up with it.
  ContentResized();
  View* added = view.get();
  // A top-level view has no parent view; it reaches the window through window_, which AttachTo
  // sets.
  added->parent_ = nullptr;
  added->PlaceWidgetIn(widget_.get());
  views_.push_back(std::move(view));
  added->AttachTo(this);
  added->CallAllAttached();
  NoteLayoutChange();
}

View* Window::ChildAt(int32_t index) const {
  if (index < 0 || index >= CountChildren()) return nullptr;
  return views_[size_t(index)].get();
}

View* Window::FindView(const std::string& name) const {
  for (const auto& view : views_)
    if (View* found = view->FindView(name)) return found;
  return nullptr;
}

void Window::SetDefaultButton(Button* button) {
  if (default_button_ == button) return;
  // The old button loses its mark before the new one gets it, so two are not marked at once.
  // Passing null just clears the mark.
  if (default_button_ != nullptr) default_button_->ShowAsDefault(false);
  default_button_ = button;
  if (button != nullptr) button->ShowAsDefault(true);
}

void Window::DispatchMessage(Message& message, Handler* target) {
  // Tested before quitting_, which is already true when this message arrives. After the delete no
  // member may be touched, hence the immediate return.
  if (message.what == kDestroyWindow && target == nullptr) {
    delete this;
    return;
  }
  if (quitting_) return;
  Looper::DispatchMessage(message, target);
}

void Window::DispatchToHandler(Message& message, Handler& target) {
  auto* view = dynamic_cast<View*>(&target);
  const bool isKey = message.what == B_KEY_DOWN || message.what == B_KEY_UP;
  // A key message with no pending event behind it, such as one posted by code, falls through to
  // MessageReceived.
  if (isKey && view != nullptr && view->DeliverPendingKey()) return;
  target.MessageReceived(message);
}

void Window::DispatchToLooper(Message& message) {
  switch (message.what) {
    case B_QUIT_REQUESTED:
      if (QuitRequested()) Quit();
      return;
    case B_WINDOW_RESIZED: {
      float width = 0, height = 0;
      message.FindFloat("width", &width);
      message.FindFloat("height", &height);
      // The size comes from the message, so it is the one at posting time; the widget may have
      // changed again since.
      FrameResized(width, height);
      return;
    }
    default:
      MessageReceived(message);
  }
}

// Gives a copy, so a caller can quit windows while walking through it.
std::vector<Window*> Window::OpenWindows() {
  std::vector<Window*> open;
  const auto& quitting = QuittingWindows();
  for (Window* window : LiveWindows())
    if (std::find(quitting.begin(), quitting.end(), window) == quitting.end())
      open.push_back(window);
  return open;
}

// Deletes the newest window first and includes those still waiting for their destroy message, as
// they stay in the live list until destroyed.
void Window::DestroyAll() {
  while (!LiveWindows().empty()) delete LiveWindows().back();
}

}  // namespace platform::gui
