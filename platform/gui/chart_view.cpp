/*
 * Paints a ChartData with QPainter, from top to bottom: notes, gauge, legend, then the panels,
 * which share the height left above the caption. A panel first derives its value range and step,
 * then a function from values to pixels that its grid, labels and marks share, so they line up.
 * The widget reads the view's data through a pointer, so SetData changes the data in place and
 * then asks for a paint.
 */
#include "platform/gui/chart_view.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace platform::gui {
namespace {

constexpr int kMargin = 10;
constexpr double kMarkRadius = 4.5;
constexpr double kSampleRadius = 2.0;
const QColor kAxisColour(90, 90, 90);
const QColor kGridColour(225, 225, 225);

QColor ToQColor(rgb_color c, int alpha = 255) { return QColor(c.red, c.green, c.blue, alpha); }
QString Text(const std::string& text) { return QString::fromStdString(text); }

// A step of 1, 2 or 5 times a power of ten that gives about `wanted` steps over `range`.
double NiceStep(double range, int wanted) {
  // Written this way round, the test also catches NaN, for which the logarithm would be of no use.
  if (!(range > 0)) return 1.0;
  // A range of 130 with 4 wanted gives rough 32.5 and power 10; 10 and 20 are too small, so the
  // step is 50. For a range of 37 rough is 9.25, 5 is too small, and the last line gives 10.
  const double rough = range / wanted;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double factor : {1.0, 2.0, 5.0})
    if (factor * power >= rough) return factor * power;
  return 10.0 * power;
}

struct ValueRange {
  double low = 0.0, high = 1.0;
};

// From 0 (or the lowest value below it) to the highest, to whole steps.
ValueRange RangeOf(const ChartPanel& panel, double* step) {
  // Starting both ends at 0 keeps zero on the axis whatever the marks hold.
  double low = 0.0, high = 0.0;
  for (const ChartSeries& series : panel.series)
    for (const ChartMark& mark : series.marks) {
      if (!mark.present) continue;
      low = std::min(low, mark.value - mark.spread);
      high = std::max(high, mark.value + mark.spread);
      for (double sample : mark.samples) {
        low = std::min(low, sample);
        high = std::max(high, sample);
      }
    }
  // Without marks, or with nothing but zeros, the axis runs from 0 to 1, so the range is not empty
  // and yOf can divide by it.
  if (high <= low) high = low + 1.0;
  *step = NiceStep(high - low, 4);
  // Both ends become multiples of the step, so a grid line falls on zero. Values from -3 to 37
  // give step 10 and an axis from -10 to 40.
  return {std::floor(low / *step) * *step, std::ceil(high / *step) * *step};
}

void DrawMarker(QPainter& p, ChartMarker marker, QPointF at, const QColor& fill) {
  p.setPen(QPen(QColor(30, 30, 30), 1.0));
  p.setBrush(fill);
  if (marker == ChartMarker::kDot) {
    p.drawEllipse(at, kMarkRadius, kMarkRadius);
    return;
  }
  // A diamond covers less area than a circle of the same radius, so it reaches 2 pixels further to
  // look about as large.
  const double r = kMarkRadius + 2.0;
  QPainterPath diamond;
  diamond.moveTo(at.x(), at.y() - r);
  diamond.lineTo(at.x() + r, at.y());
  diamond.lineTo(at.x(), at.y() + r);
  diamond.lineTo(at.x() - r, at.y());
  diamond.closeSubpath();
  p.drawPath(diamond);
}

class ChartWidget : public QWidget {
 public:
  // The data is not owned and must outlive the painting.
  explicit ChartWidget(const ChartData* data) : data_(data) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    const QFontMetrics fm(font());
    const int line = fm.height();
    int y = kMargin;
    for (const ChartNote& note : data_->notes) {
      QFont f = font();
      f.setBold(note.bold);
      p.setFont(f);
      p.setPen(ToQColor(note.color));
      // Measured with the note's own font, since bold text is wider and would otherwise be cut too
      // late.
      const QString text = QFontMetrics(f).elidedText(Text(note.text), Qt::ElideRight, width() - 2 * kMargin);
      p.drawText(QRect(kMargin, y, width() - 2 * kMargin, line), Qt::AlignLeft | Qt::AlignVCenter, text);
      y += line;
    }
    p.setFont(font());
    if (data_->gauge) {
      y += 4;
      DrawGauge(p, *data_->gauge, QRect(kMargin, y, width() - 2 * kMargin, line));
      y += line + 4;
    }
    if (!data_->panels.empty()) {
      y += 4;
      DrawLegend(p, data_->panels.front(), y, line);
      y += line + 4;
    }
    const int bottom = height() - kMargin - (data_->category_caption.empty() ? 0 : line);
    const int panels = int(data_->panels.size());
    for (int i = 0; i < panels; ++i) {
      // Computing both edges by the same formula leaves no gaps from rounding: 100 pixels for 3
      // panels split at 0, 33, 66 and 100.
      const int top = y + (bottom - y) * i / panels;
      const int end = y + (bottom - y) * (i + 1) / panels;
      DrawPanel(p, data_->panels[size_t(i)], QRect(kMargin, top, width() - 2 * kMargin, end - top));
    }
    if (!data_->category_caption.empty()) {
      p.setPen(kAxisColour);
      p.drawText(QRect(kMargin, bottom, width() - 2 * kMargin, line), Qt::AlignCenter,
                 Text(data_->category_caption));
    }
  }

 private:
  void DrawGauge(QPainter& p, const ChartGauge& gauge, const QRect& area) const {
    const QFontMetrics fm(font());
    const int labelWidth = fm.horizontalAdvance(Text(gauge.label)) + 8;
    p.setPen(Qt::black);
    p.drawText(QRect(area.left(), area.top(), labelWidth, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
               Text(gauge.label));
    const QRectF bar(area.left() + labelWidth, area.top() + 2, area.width() - labelWidth, area.height() - 4);
    // At least 1, so the division below is defined. Value 0.6 with threshold 0.8 is drawn on a
    // scale to 1; value 3 with threshold 4 fills three quarters and puts the tick at the right
    // end.
    const double full = std::max({1.0, gauge.value, gauge.threshold});
    // The clamp draws a negative value as an empty bar instead of one running left over the label.
    const auto xOf = [&](double v) { return bar.left() + bar.width() * std::clamp(v / full, 0.0, 1.0); };
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 235, 235));
    p.drawRect(bar);
    p.setBrush(ToQColor(gauge.color));
    p.drawRect(QRectF(bar.left(), bar.top(), xOf(gauge.value) - bar.left(), bar.height()));
    // The outline comes after the fill, which would otherwise cover its inner half.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kAxisColour, 1.0));
    p.drawRect(bar);
    // The threshold: a tick that stands out of the bar.
    p.setPen(QPen(Qt::black, 2.0));
    const double t = xOf(gauge.threshold);
    p.drawLine(QPointF(t, bar.top() - 3), QPointF(t, bar.bottom() + 3));
  }

  void DrawLegend(QPainter& p, const ChartPanel& panel, int y, int line) const {
    const QFontMetrics fm(font());
    double x = kMargin;
    for (const ChartSeries& series : panel.series) {
      DrawMarker(p, series.marker, QPointF(x + kMarkRadius + 1, y + line / 2.0), ToQColor(series.color));
      x += 2 * kMarkRadius + 8;
      p.setPen(Qt::black);
      const QString label = Text(series.label);
      // Given a point, drawText takes it as the baseline, hence the ascent added to the top.
      p.drawText(QPointF(x, y + fm.ascent() + (line - fm.height()) / 2.0), label);
      x += fm.horizontalAdvance(label) + 18;
    }
  }

  void DrawPanel(QPainter& p, const ChartPanel& panel, const QRect& area) const {
    const QFontMetrics fm(font());
    const int line = fm.height();
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::black);
    p.drawText(QRect(area.left(), area.top(), area.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
               Text(panel.title));
    // Back to the plain font, which fm measures for the axis labels.
    p.setFont(font());

    double step = 1.0;
    const ValueRange range = RangeOf(panel, &step);
    int axisWidth = 0;
    // Widest label first, as the plot's left edge depends on it. The extra half step keeps the top
    // value in the loop when repeated adding overshoots it slightly; the drawing loop below has
    // the same bound.
    for (double v = range.low; v <= range.high + step / 2; v += step)
      axisWidth = std::max(axisWidth, fm.horizontalAdvance(QString::number(std::round(v))));
    // Below the title by half a line more, for the top value's label.
    const QRectF plot(area.left() + axisWidth + 6, area.top() + line * 1.5 + 4,
                      area.width() - axisWidth - 6, area.height() - line * 2.5 - 10);
    // With too little room just the title is left.
    if (plot.height() < 10 || plot.width() < 10) return;
    const auto yOf = [&](double v) {
      // Pixels grow downwards, so the value's share of the range is taken off the bottom: on an
      // axis from 0 to 40 and 200 pixels high, 10 lies 50 pixels above it.
      return plot.bottom() - plot.height() * (v - range.low) / (range.high - range.low);
    };
    for (double v = range.low; v <= range.high + step / 2; v += step) {
      const double at = yOf(v);
      // The sum may miss zero by a rounding error, so the nearest line within half a step counts
      // as the zero line.
      p.setPen(QPen(std::fabs(v) < step / 2 ? kAxisColour : kGridColour, 1.0));
      p.drawLine(QPointF(plot.left(), at), QPointF(plot.right(), at));
      p.setPen(kAxisColour);
      p.drawText(QRectF(area.left(), at - line / 2.0, axisWidth, line), Qt::AlignRight | Qt::AlignVCenter,
                 QString::number(std::round(v)));
    }
    p.setPen(QPen(kAxisColour, 1.0));
    p.drawLine(plot.bottomLeft(), plot.topLeft());

    const int categories = int(data_->categories.size());
    if (categories == 0) return;
    const double band = plot.width() / categories;
    const int count = int(panel.series.size());
    // One slot more than there are series leaves equal room at both sides: two series in a band of
    // 90 pixels stand at 30 and 60. With no series the divisor is still 1.
    const double slot = band / (count + 1);
    for (int c = 0; c < categories; ++c) {
      const double left = plot.left() + band * c;
      // The first band's left edge is the value axis, already drawn.
      if (c > 0) {
        p.setPen(QPen(kGridColour, 1.0, Qt::DotLine));
        p.drawLine(QPointF(left, plot.top()), QPointF(left, plot.bottom()));
      }
      p.setPen(Qt::black);
      p.drawText(QRectF(left, plot.bottom() + 2, band, line), Qt::AlignCenter, Text(data_->categories[size_t(c)]));
      for (int s = 0; s < count; ++s) {
        const ChartSeries& series = panel.series[size_t(s)];
        // A series with fewer marks than categories is treated as having none for the rest.
        if (size_t(c) >= series.marks.size() || !series.marks[size_t(c)].present) continue;
        DrawMark(p, series, series.marks[size_t(c)], left + slot * (s + 1), slot, yOf);
      }
    }
  }

  // Draws the samples, then the spread bar, then the marker, so that the mean-sized mark stays on
  // top of the small dots.
  template <typename YOf>
  void DrawMark(QPainter& p, const ChartSeries& series, const ChartMark& mark, double x, double slot,
                const YOf& yOf) const {
    // The single typings a little to the left, spread out so that equal values stay apart.
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(series.color, 120));
    for (size_t i = 0; i < mark.samples.size(); ++i) {
      // i * 7 % 9 runs through 0, 7, 5, 3, 1, 8, 6, 4, 2 and repeats, so neighbours land apart and
      // a repaint puts the dots in the same places. With a slot of 40 pixels they spread up to 7
      // pixels either side of a point 12 pixels left of the mark.
      const double jitter = (double(i * 7 % 9) / 8.0 - 0.5) * slot * 0.35;
      p.drawEllipse(QPointF(x - slot * 0.3 + jitter, yOf(mark.samples[i])), kSampleRadius, kSampleRadius);
    }
    if (mark.spread > 0) {
      p.setPen(QPen(ToQColor(series.color), 2.0));
      const double top = yOf(mark.value + mark.spread), bottom = yOf(mark.value - mark.spread);
      p.drawLine(QPointF(x, top), QPointF(x, bottom));
      p.drawLine(QPointF(x - 4, top), QPointF(x + 4, top));
      p.drawLine(QPointF(x - 4, bottom), QPointF(x + 4, bottom));
    }
    DrawMarker(p, series.marker, QPointF(x, yOf(mark.value)), ToQColor(series.color));
  }

  const ChartData* data_;
};

}  // namespace

// The View base is built before data_, so the widget gets the address of a member not yet
// constructed. ChartWidget's constructor may store that pointer but must not read through it.
ChartView::ChartView(Rect frame, std::string name, uint32_t resizingMode)
    : View(frame, std::move(name), std::make_unique<ChartWidget>(&data_), resizingMode) {}

void ChartView::SetData(ChartData data) {
  data_ = std::move(data);
  // repaint draws the new data before SetData returns; for a hidden widget update is enough, as
  // showing it brings a paint anyway.
  if (Widget()->isVisible())
    Widget()->repaint();
  else
    Widget()->update();
}

}  // namespace platform::gui
