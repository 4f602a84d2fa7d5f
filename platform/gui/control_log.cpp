/*
 * Turns a window's view tree into one compact JSON line. ControlLogLine starts a walk at each
 * top-level view; AddControls goes down depth first and appends to one shared array, and KindOf
 * decides which views are listed.
 */
#include "platform/gui/control_log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>
#include <optional>
#include <string>

#include "platform/gui/button.h"
#include "platform/gui/check_box.h"
#include "platform/gui/text_control.h"
#include "platform/gui/window.h"

namespace platform::gui {
namespace {

struct ControlKind {
  const char* kind;
  std::string label;
};

// The first cast that matches decides, so a class derived from Button is logged as "button". Other
// views give nullopt: they are not listed, but their children are still visited.
std::optional<ControlKind> KindOf(const View& view) {
  if (auto* button = dynamic_cast<const Button*>(&view)) return ControlKind{"button", button->Label()};
  if (auto* box = dynamic_cast<const CheckBox*>(&view)) return ControlKind{"check_box", box->Label()};
  if (auto* text = dynamic_cast<const TextControl*>(&view))
    return ControlKind{"text_control", text->Label()};
  return std::nullopt;
}

void AddControls(const View& view, const QWidget& windowWidget, QJsonArray& controls) {
  const QWidget* widget = view.Widget();
  // isVisibleTo leaves aside whether the window itself is shown, so a window not yet on screen
  // lists its controls too. A hidden view ends the walk here for its whole subtree.
  if (!widget->isVisibleTo(&windowWidget)) return;
  if (const std::optional<ControlKind> control = KindOf(view)) {
    // Adds up the offsets of all parents: a button at (5, 5) in a view at (10, 20) of the window
    // is logged at 15, 25.
    const QPoint topLeft = widget->mapTo(&windowWidget, QPoint(0, 0));
    controls.append(QJsonObject{{"name", QString::fromStdString(view.Name())},
                                {"label", QString::fromStdString(control->label)},
                                {"kind", control->kind},
                                {"x", topLeft.x()},
                                {"y", topLeft.y()},
                                {"width", widget->width()},
                                {"height", widget->height()},
                                {"enabled", widget->isEnabled()}});
  }
  for (int32_t i = 0; i < view.CountChildren(); ++i) AddControls(*view.ChildAt(i), windowWidget, controls);
}

}  // namespace

QByteArray ControlLogLine(const Window& window) {
  QJsonArray controls;
  for (int32_t i = 0; i < window.CountChildren(); ++i)
    AddControls(*window.ChildAt(i), *window.Widget(), controls);
  // winId makes Qt create the native window if there is none yet. A double holds whole numbers
  // exactly up to 2^53.
  return QJsonDocument(QJsonObject{{"window", double(window.Widget()->winId())},
                                   {"title", QString::fromStdString(window.Title())},
                                   {"controls", controls}})
      .toJson(QJsonDocument::Compact);
}

}  // namespace platform::gui
