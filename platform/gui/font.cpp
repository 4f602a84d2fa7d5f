/*
 * Holds a QFont that the setters change in place; heights are measured from it at each call, so
 * they follow a change of family or size.
 */
#include "platform/gui/font.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>

namespace platform::gui {

Font::Font() : font_(QGuiApplication::font()) {}

void Font::SetFamilyAndStyle(uint32_t code) {
  // Read before font_ is replaced below, or the old size would be lost.
  const qreal size = font_.pointSizeF();
  if (code == kBoldFamilyAndStyle) {
    font_ = QGuiApplication::font();
    font_.setBold(true);
  } else if (code == kFixedFamilyAndStyle) {
    font_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  } else {
    return;
  }
  // pointSizeF is -1 for a font sized in pixels; the new font then keeps its own size.
  if (size > 0) font_.setPointSizeF(size);
}

void Font::SetSize(float points) {
  // Zero and negative sizes are ignored.
  if (points > 0) font_.setPointSizeF(points);
}

float Font::Size() const { return float(font_.pointSizeF()); }

void Font::GetHeight(font_height* height) const {
  if (height == nullptr) return;
  const QFontMetricsF metrics(font_);
  height->ascent = float(metrics.ascent());
  height->descent = float(metrics.descent());
  height->leading = float(metrics.leading());
}

float Font::Height() const {
  font_height height;
  GetHeight(&height);
  return height.ascent + height.descent + height.leading;
}

}  // namespace platform::gui
