/*
 * Places a Qt label and a one-line editor side by side, the editor in a child view. The left edge
 * of line_ is the only record of the divider, so moving that view moves the divider. Text and
 * focus go to the editor through Line(), and Enter is passed on to the window's default button.
 */
#include "platform/gui/text_control.h"

#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "platform/gui/button.h"
#include "platform/gui/window.h"

namespace platform::gui {
namespace {

constexpr int kLabelGap = 4;

// The editing line of a text control.
class LineView : public View {
 public:
  LineView(Rect frame, const std::string& text)
      : View(frame, "_input_", std::make_unique<QLineEdit>(QString::fromStdString(text))) {}
};

}  // namespace

TextControl::TextControl(Rect frame, std::string name, const std::string& label,
                         const std::string& text, std::optional<platform::Message> message,
                         uint32_t resizingMode)
    : Control(frame, std::move(name), resizingMode) {
  SetMessage(std::move(message));
  label_ = new QLabel(QString::fromStdString(label), Widget());  // a Qt child of the control
  line_ = AddChild(std::make_unique<LineView>(Rect{}, text));
  const Rect bounds = Bounds();
  // An empty label takes no gap either, so the field starts at 0; a label 50 wide puts it at 54.
  const float divider = label.empty() ? 0 : float(label_->sizeHint().width() + kLabelGap);
  label_->setGeometry(0, 0, int(divider), int(bounds.Height()));
  line_->MoveTo(divider, 0);
  // A label wider than the control leaves a field of width 0: 40 - 54 would otherwise give -14.
  line_->ResizeTo(std::max(0.f, bounds.Width() - divider), bounds.Height());
  QObject::connect(Line(), &QLineEdit::returnPressed, Line(), [this] {
    // Looked up at each press, because the control is built before it is in a window and the
    // default button may change.
    if (Window() != nullptr && Window()->DefaultButton() != nullptr)
      Window()->DefaultButton()->Click();
  });
}

// The cast holds because line_ is set once, to a LineView, which is built on a QLineEdit.
QLineEdit* TextControl::Line() const { return static_cast<QLineEdit*>(line_->Widget()); }

QWidget* TextControl::FocusWidget() const { return Line(); }

std::string TextControl::Text() const { return Line()->text().toStdString(); }

void TextControl::SetText(const std::string& text) { Line()->setText(QString::fromStdString(text)); }

void TextControl::SetLabel(const std::string& label) {
  // Only the text changes; the divider stays put until SetDivider or ResizeToPreferred moves it.
  label_->setText(QString::fromStdString(label));
}

std::string TextControl::Label() const { return label_->text().toStdString(); }

void TextControl::SetDivider(float divider) {
  // Read before MoveTo, which changes the edge that Divider() reports.
  const float oldDivider = Divider();
  label_->resize(int(divider), label_->height());
  line_->MoveTo(divider, line_->Frame().top);
  // Keeps the field's right edge in place: from divider 54 to 80 it moves 26 right and becomes 26
  // narrower.
  line_->ResizeBy(oldDivider - divider, 0);
}

float TextControl::Divider() const { return line_->Frame().left; }

void TextControl::GetPreferredSize(float* width, float* height) const {
  const QSize labelHint = label_->text().isEmpty() ? QSize(0, 0) : label_->sizeHint();
  const int divider = labelHint.width() > 0 ? labelHint.width() + kLabelGap : 0;
  const QSize lineHint = Line()->sizeHint();
  // Either pointer may be null when the caller wants just one measure.
  if (width != nullptr) *width = float(divider + lineHint.width());
  if (height != nullptr) *height = float(std::max(labelHint.height(), lineHint.height()));
}

void TextControl::ResizeToPreferred() {
  float width = 0, height = 0;
  GetPreferredSize(&width, &height);
  // The control is resized first and its parts are then set to absolute places, so whatever the
  // resize did to them is overwritten. With hints of 50 and 120 the control is 174 wide and the
  // field starts at 54.
  ResizeTo(width, height);
  const QSize labelHint = label_->text().isEmpty() ? QSize(0, 0) : label_->sizeHint();
  const int divider = labelHint.width() > 0 ? labelHint.width() + kLabelGap : 0;
  label_->setGeometry(0, 0, divider, int(height));
  line_->MoveTo(float(divider), 0);
  line_->ResizeTo(width - float(divider), height);
}

}  // namespace platform::gui
