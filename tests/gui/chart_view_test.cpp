// ChartView paints its data: each present mark in its series' colour, in its category's band,
// higher for a larger value; a mark that is not present leaves its band empty.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <optional>

#include "platform/gui/chart_view.h"

namespace {

using platform::gui::ChartData;
using platform::gui::ChartMark;
using platform::gui::ChartView;

constexpr platform::gui::rgb_color kRed{255, 0, 0, 255};

// The topmost row of the band's pixels that are the series' colour; none when there are none.
std::optional<int> TopOfColour(const QImage& image, int left, int right) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = left; x < right; ++x)
      if (image.pixelColor(x, y) == QColor(255, 0, 0)) return y;
  return std::nullopt;
}

TEST(ChartView, EachMarkIsPaintedInItsBandAtItsHeight) {
  ChartData data;
  data.categories = {"1", "2", "3"};
  platform::gui::ChartPanel panel;
  panel.title = "Values";
  // Category 1 at 10, category 2 at 30, category 3 none.
  panel.series.push_back({"red", kRed, platform::gui::ChartMarker::kDot,
                          {ChartMark{true, 10, 0, {}}, ChartMark{true, 30, 0, {}}, ChartMark{}}});
  data.panels.push_back(panel);
  ChartView view(platform::Rect{0, 0, 400, 300}, "Chart");
  view.SetData(data);
  EXPECT_EQ(view.Data().panels.size(), 1u);
  const QImage image = view.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(image.isNull());

  // The bands share the plot's width; the value axis (and the legend's marker) take a little
  // on the left.
  const QImage& plot = image;
  const int band = (plot.width() - 40) / 3;
  const auto bandTop = [&](int c) { return TopOfColour(plot, 40 + c * band + 4, 40 + (c + 1) * band - 4); };
  const std::optional<int> low = bandTop(0), high = bandTop(1), none = bandTop(2);
  ASSERT_TRUE(low.has_value());
  ASSERT_TRUE(high.has_value());
  EXPECT_LT(*high, *low) << "a larger value is drawn higher";
  EXPECT_FALSE(none.has_value()) << "a missing mark is drawn";
}

}  // namespace
