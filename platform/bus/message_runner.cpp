/*
 * Both ways of sending later use a Qt timer in the calling thread, whose callback makes a one-way
 * send through a Messenger and ignores the status it returns.
 */
#include "platform/bus/message_runner.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <climits>

namespace platform {
namespace {

// Rounds microseconds up so that a timer is not set short: 1500 gives 2 ms and 1 gives 1 ms.
// Negative times become 0.
int Milliseconds(bigtime_t time) {
  return int(std::clamp<bigtime_t>((time + 999) / 1000, 0, INT_MAX));
}

}  // namespace

status_t PostAfter(const Messenger& target, Message message, bigtime_t delay) {
  if (QThread::currentThread()->eventDispatcher() == nullptr) return B_NOT_ALLOWED;
  auto send = [target, message = std::move(message)] { target.SendMessage(message); };
  // In the main thread the application object owns the timer, so that one still waiting when
  // the program ends is released with it.
  QCoreApplication* application = QCoreApplication::instance();
  if (application != nullptr && application->thread() == QThread::currentThread())
    QTimer::singleShot(Milliseconds(delay), application, std::move(send));
  else
    QTimer::singleShot(Milliseconds(delay), std::move(send));
  return B_OK;
}

// The first message goes out after one full interval, not at once. The callback keeps its own
// messenger and message and sends that same message each time.
MessageRunner::MessageRunner(Messenger target, Message message, bigtime_t interval)
    : timer_(std::make_unique<QTimer>()) {
  timer_->setInterval(Milliseconds(interval));
  QObject::connect(timer_.get(), &QTimer::timeout,
                   [target = std::move(target), message = std::move(message)] {
                     target.SendMessage(message);
                   });
  timer_->start();
}

// Defined here, where QTimer is a complete type; destroying the timer ends the sending.
MessageRunner::~MessageRunner() = default;

}  // namespace platform
