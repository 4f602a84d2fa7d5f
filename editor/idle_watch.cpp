/*
 * Runs a single-shot timer that input pushes back through an application-wide event filter.
 * IdleWatch only forwards to its Filter, which exists just for a positive idle time; otherwise
 * Start and Stop do nothing.
 */
#include "editor/idle_watch.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace editor {

// Watches every event of the application for input, and restarts the timer on each.
class IdleWatch::Filter : public QObject {
 public:
  Filter(int64_t idle_ms, std::function<void()> idle) {
    timer_.setSingleShot(true);
    timer_.setInterval(std::chrono::milliseconds(idle_ms));
    QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(idle));
    // Needs an existing QApplication. The filter stays installed while stopped, and running_
    // decides whether input counts.
    qApp->installEventFilter(this);
  }
  ~Filter() override {
    // qApp is null when the application was destroyed first.
    if (qApp != nullptr) qApp->removeEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Starting a running timer begins its full interval again. After the timer has fired, running_
    // is still true, so further input begins a new count until Stop.
    if (running_ && IsInput(event->type())) timer_.start();
    return QObject::eventFilter(watched, event);
  }

  void Start() {
    running_ = true;
    timer_.start();
  }
  void Stop() {
    running_ = false;
    timer_.stop();
  }
  bool Running() const { return running_; }

 private:
  // Timer and paint events must not count, or a blinking cursor would put off the idle call.
  static bool IsInput(QEvent::Type type) {
    switch (type) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
        return true;
      default:
        return false;
    }
  }

  QTimer timer_;
  bool running_ = false;
};

IdleWatch::IdleWatch(int64_t idle_ms, std::function<void()> idle) : idle_ms_(idle_ms) {
  if (idle_ms_ > 0) filter_ = std::make_unique<Filter>(idle_ms_, std::move(idle));
}

// Defined here because unique_ptr needs the complete Filter to delete it.
IdleWatch::~IdleWatch() = default;

void IdleWatch::Start() {
  if (filter_) filter_->Start();
}
void IdleWatch::Stop() {
  if (filter_) filter_->Stop();
}
bool IdleWatch::Running() const { return filter_ && filter_->Running(); }

}  // namespace editor
