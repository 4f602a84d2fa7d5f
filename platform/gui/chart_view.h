#pragma once
// ChartView: a view that paints a ChartData with Qt's painter, in the view's font (the
// application's, by default). The data is given whole and kept; the view repaints when it
// changes (at once while shown, so that a window opened next finds it drawn) or is resized.
#include "platform/gui/chart_data.h"
#include "platform/gui/view.h"

namespace platform::gui {

class ChartView : public View {
 public:
  ChartView(Rect frame, std::string name, uint32_t resizingMode = B_FOLLOW_NONE);

  void SetData(ChartData data);
  const ChartData& Data() const { return data_; }

 private:
  ChartData data_;
};

}  // namespace platform::gui
