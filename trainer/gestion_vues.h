#pragma once
// GestionVues: layout by computation. Controls are made at their preferred size and moved so
// that a chosen corner lands on a point; lists of views get a common size and are stacked;
// a view is sized to enclose its children. Sizes are those of the frame: width = right -
// left, height = bottom - top. The operations keep no state; the caller owns what they make.
// They run in the thread of the window that holds the views (all windows: the main thread).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/button.h"
#include "platform/gui/check_box.h"
#include "platform/gui/text_control.h"
#include "platform/gui/view.h"

namespace trainer {

struct Point {
  float x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

class GestionVues {
 public:
  enum corner { TopLeftCorner = 0, BottomLeftCorner = 1, TopRightCorner = 2, BottomRightCorner = 3 };
  enum align_side {
    SideLeft = 0,     // left edges in line, stacked downward
    SideTop = 1,      // top edges in line, stacked rightward
    SideRight = 2,    // right edges in line, stacked downward
    SideBottom = 3,   // bottom edges in line, stacked rightward
    SideHCenter = 4,  // vertical middles on one line, stacked rightward
    SideVCenter = 5,  // horizontal middles on one line, stacked downward
  };
  enum rect_dim { DimWidth = 1, DimHeight = 2, DimBoth = 3 };

  using ViewList = std::vector<platform::gui::View*>;  // nullptr entries are skipped

  // A button (or check box) with the given name, label and message code, at its preferred
  // size, with `where` on its `c` corner; not yet added to a parent.
  std::unique_ptr<platform::gui::Button> MakeButton(const std::string& name,
                                                    const std::string& label, uint32_t what,
                                                    Point where, corner c) const;
  std::unique_ptr<platform::gui::CheckBox> MakeCheckBox(const std::string& name,
                                                        const std::string& label, uint32_t what,
                                                        Point where, corner c) const;
  // A text control without a message, laid out by LayoutTextControl.
  std::unique_ptr<platform::gui::TextControl> MakeTextControl(const std::string& name,
                                                              const std::string& label,
                                                              const std::string& text,
                                                              Point where, float width,
                                                              corner c) const;
  // Preferred size, then widened (never narrowed) to `width` together with its editing line,
  // then moved to `where` by its `c` corner.
  void LayoutTextControl(platform::gui::TextControl& control, Point where, float width,
                         corner c) const;
  void MoveViewCorner(platform::gui::View& view, Point where, corner c) const;
  // Stacks the views after the first along `side`; `pitch` is the distance between the
  // reference edges of neighbours (to leave a gap g between views of height h, pass h + g).
  // Fewer than two entries, or an unknown side: nothing. SideVCenter writes a trace line.
  void Align(const ViewList& views, align_side side, float pitch) const;
  // Gives every view the largest width and/or height of the list; top-left corners stay.
  void ResizeToListMax(const ViewList& views, rect_dim dim, corner unused = TopLeftCorner) const;
  // Sizes `view` to its children's largest right and bottom edges plus `margin`.
  void ResizeAroundChildren(platform::gui::View& view, Point margin) const;
};

}  // namespace trainer
