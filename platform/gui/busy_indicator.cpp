#include "platform/gui/busy_indicator.h"

#include <QProgressBar>

namespace platform::gui {
namespace {

std::unique_ptr<QWidget> MakeBar() {
  auto bar = std::make_unique<QProgressBar>();
  bar->setRange(0, 0);  // no known end: the bar shows activity, not progress
  bar->setTextVisible(false);
  return bar;
}

}  // namespace

BusyIndicator::BusyIndicator(Rect frame, std::string name)
    : View(frame, std::move(name), MakeBar()) {}

}  // namespace platform::gui
