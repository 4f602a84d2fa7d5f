#pragma once
// Window: a looper over a top-level widget. All windows live in the main thread; each has its
// own queue, so its handlers (the window and its views) run one message at a time and are
// never re-entered, also while another looper runs a modal alert.
//
// A window is made with `new`, created hidden, and destroyed by Quit (or, for the windows
// still open when the program ends, by WindowApplication). The close box posts
// B_QUIT_REQUESTED to the window: QuitRequested decides, and the window quits when it agrees.
#include <QByteArray>
#include <QSize>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/view.h"
#include "platform/bus/looper.h"
#include "platform/core/rect.h"

namespace platform::gui {

class Button;
class WindowWidget;

enum window_type {
  B_TITLED_WINDOW,    // a title bar and a border
  B_DOCUMENT_WINDOW,  // the same, meant for documents
  B_MODAL_WINDOW,     // blocks input to the program's other windows while shown
};

// Window flags (may be combined).
inline constexpr uint32_t B_NOT_MOVABLE = 0x1;    // advisory: window managers move windows
inline constexpr uint32_t B_NOT_RESIZABLE = 0x2;  // the user cannot resize it
inline constexpr uint32_t B_NOT_ZOOMABLE = 0x4;   // no maximise button
// Showing the window leaves the keyboard with the window that has it.
inline constexpr uint32_t B_AVOID_FOCUS = 0x8;

class Window : public Looper {
 public:
  // `frame` is the content area in screen coordinates (left, top, right, bottom).
  Window(Rect frame, std::string title, window_type type, uint32_t flags = 0);
  ~Window() override;

  void Show();
  void Hide();
  bool IsHidden() const;
  // Closes the window and destroys it once no handler of it is running (safe from its own
  // handlers and filters). Messages still queued for it are dropped.
  void Quit();
  // Whether the window may close; the base agrees.
  virtual bool QuitRequested() { return true; }
  // Asks QuitRequested as one message of the window (refused while a handler of the window
  // runs) and quits when it agrees. Gives the answer.
  bool AskToQuit();

  void SetTitle(const std::string& title);
  std::string Title() const;
  Rect Frame() const;   // content area, screen coordinates
  Rect Bounds() const;  // 0, 0, width, height
  void MoveTo(float x, float y);
  // Moves the window so that its frame is centred on `area` (screen coordinates).
  void CenterIn(const Rect& area);
  void ResizeTo(float width, float height);
  void Minimize(bool minimize);
  bool IsMinimized() const;

  // Adds `view` to the window's content; the window owns it. Gives the view.
  template <typename V>
  V* AddChild(std::unique_ptr<V> view) {
    V* added = view.get();
    AddChildView(std::move(view));
    return added;
  }
  int32_t CountChildren() const { return int32_t(views_.size()); }
  View* ChildAt(int32_t index) const;
  View* FindView(const std::string& name) const;

  // The button that Enter in a text field clicks; one per window (nullptr: none).
  void SetDefaultButton(Button* button);
  Button* DefaultButton() const { return default_button_; }

  // Hands a message to its target now: a key message of a view's pending key event gives the
  // key to the view's widget (once); messages to the window itself handle B_QUIT_REQUESTED
  // and B_WINDOW_RESIZED; other targets get MessageReceived.
  void DispatchMessage(Message& message, Handler* target) override;
  // The content area changed size (by the user or by ResizeTo), after the views followed it by
  // their resizing modes; called through the window's queue, once per new size.
  virtual void FrameResized(float /*width*/, float /*height*/) {}

  // Windows of this program that are open (not quitting), in the order they were made.
  static std::vector<Window*> OpenWindows();
  // Destroys every window still alive (at the end of the program or of a test).
  static void DestroyAll();

  QWidget* Widget() const;

 protected:
  // A key message of a view's pending key event gives the key to the view's widget (once);
  // other messages go to the handler's MessageReceived.
  void DispatchToHandler(Message& message, Handler& target) override;
  // B_QUIT_REQUESTED and B_WINDOW_RESIZED to the window itself; others to MessageReceived.
  void DispatchToLooper(Message& message) override;

 private:
  friend class KeyRouter;
  friend class View;
  friend class WindowWidget;
  void AddChildView(std::unique_ptr<View> view);
  // The views follow the content's size, and FrameResized is posted for a new size.
  void ContentResized();
  // Writes the control log line after this turn of the event loop (control_log.h).
  void NoteLayoutChange();
  void WriteControlLog();
  bool BeginKeyDispatch() { return BeginDirectDispatch(); }
  void EndKeyDispatch() { EndDirectDispatch(); }

  uint32_t flags_;
  std::unique_ptr<WindowWidget> widget_;
  std::vector<std::unique_ptr<View>> views_;
  Button* default_button_ = nullptr;
  bool quitting_ = false;
  ParentSize views_follow_from_;  // the content size the views were last placed for
  QSize reported_size_;  // the size of the last B_WINDOW_RESIZED (at first, the frame's)
  bool control_log_pending_ = false;
  QByteArray control_log_last_;  // the last line written to the control log
};

}  // namespace platform::gui
