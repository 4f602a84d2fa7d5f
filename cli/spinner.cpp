/*
 * Redraws one terminal line every 100 ms from a Qt timer, so it turns only while the event loop
 * runs.
 */
#include "cli/spinner.h"

#include <unistd.h>

#include <cstdio>

namespace cli {

Spinner::Spinner() : enabled_(::isatty(STDERR_FILENO) == 1) {
  timer_.setInterval(100);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { Draw(); });
}

Spinner::~Spinner() { Stop(); }

void Spinner::Start(const std::string& label) {
  if (!enabled_) return;
  label_ = label;
  // A later Start changes the label but keeps the running clock.
  if (!elapsed_.isValid()) elapsed_.start();
  Draw();
  timer_.start();
}

void Spinner::Stop() {
  timer_.stop();
  // Without a drawn line, no escape sequence may reach standard error.
  if (drawn_) {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    drawn_ = false;
  }
}

void Spinner::Draw() {
  static const char kFrames[] = {'|', '/', '-', '\\'};
  const long long seconds = elapsed_.elapsed() / 1000;
  std::fprintf(stderr, "\r\033[K%c %s %llds", kFrames[frame_], label_.c_str(), seconds);
  std::fflush(stderr);
  frame_ = (frame_ + 1) % 4;
  drawn_ = true;
}

}  // namespace cli
