/*
 * Computes positions and sizes of controls from their current frames. The factories size a control
 * first and place it second, because every corner but the top-left is reached by subtracting the
 * view's width or height. For the same reason views are to be given their common size before they
 * are aligned: a later resize keeps the top-left corner and would shift right, bottom and centre
 * lines. All placement ends in MoveTopLeft, and results live only in the views' frames.
 */
#include "trainer/gestion_vues.h"

#include <algorithm>
#include <cstdio>

namespace trainer {
namespace {

using platform::Rect;
using platform::gui::View;

// Serves controls whose constructor takes frame, name, label and message; a text control also
// takes its text and is built separately.
template <typename Control>
std::unique_ptr<Control> MakeControl(const std::string& name, const std::string& label,
                                     uint32_t what, Point where, GestionVues::corner c) {
  auto control = std::make_unique<Control>(Rect{0, 0, 0, 0}, name, label, platform::Message(what));
  control->ResizeToPreferred();
  // The class has no state, so a temporary is enough to reach the corner arithmetic from this free
  // function.
  GestionVues().MoveViewCorner(*control, where, c);
  return control;
}

// Moves `view` so that its top-left corner is at (left, top).
void MoveTopLeft(View& view, float left, float top) { view.MoveTo(left, top); }

}  // namespace

std::unique_ptr<platform::gui::Button> GestionVues::MakeButton(const std::string& name,
                                                               const std::string& label,
                                                               uint32_t what, Point where,
                                                               corner c) const {
  return MakeControl<platform::gui::Button>(name, label, what, where, c);
}

std::unique_ptr<platform::gui::CheckBox> GestionVues::MakeCheckBox(const std::string& name,
                                                                   const std::string& label,
                                                                   uint32_t what, Point where,
                                                                   corner c) const {
  return MakeControl<platform::gui::CheckBox>(name, label, what, where, c);
}

std::unique_ptr<platform::gui::TextControl> GestionVues::MakeTextControl(
    const std::string& name, const std::string& label, const std::string& text, Point where,
    float width, corner c) const {
  auto control = std::make_unique<platform::gui::TextControl>(Rect{0, 0, 0, 0}, name, label, text,
                                                              std::nullopt);
  LayoutTextControl(*control, where, width, c);
  return control;
}

void GestionVues::LayoutTextControl(platform::gui::TextControl& control, Point where, float width,
                                    corner c) const {
  control.ResizeToPreferred();
  // With a preferred width of 120 and a requested 200, control and editing line both grow by 80,
  // so the room beside the line stays the same. A request of 100 gives -20 and changes nothing.
  const float widen = width - control.Frame().Width();
  if (widen > 0) {
    control.ResizeBy(widen, 0);
    control.TextView()->ResizeBy(widen, 0);
  }
  MoveViewCorner(control, where, c);
}

// An 80 by 20 view put at (100, 50) by its bottom-right corner gets its top-left at (20, 30). A
// value outside the enum leaves the view where it is.
void GestionVues::MoveViewCorner(View& view, Point where, corner c) const {
  const Rect frame = view.Frame();
  const float w = frame.Width(), h = frame.Height();
  switch (c) {
    case TopLeftCorner: MoveTopLeft(view, where.x, where.y); break;
    case BottomLeftCorner: MoveTopLeft(view, where.x, where.y - h); break;
    case TopRightCorner: MoveTopLeft(view, where.x - w, where.y); break;
    case BottomRightCorner: MoveTopLeft(view, where.x - w, where.y - h); break;
  }
}

void GestionVues::Align(const ViewList& views, align_side side, float pitch) const {
  if (views.size() < 2 || side < SideLeft || side > SideVCenter) return;
  // The first non-null view is the anchor: it is never moved, and its frame gives the line and the
  // starting point for the others.
  const auto first = std::find_if(views.begin(), views.end(), [](View* v) { return v != nullptr; });
  if (first == views.end()) return;
  const Rect f = (*first)->Frame();
  Point p;
  switch (side) {
    case SideLeft: case SideTop: p = {f.left, f.top}; break;
    case SideRight: p = {f.right, f.top}; break;
    case SideBottom: p = {f.left, f.bottom}; break;
    case SideHCenter: p = {f.left, (f.top + f.bottom) / 2}; break;
    case SideVCenter:
      p = {(f.left + f.right) / 2, f.top};
      std::printf("Aligning along vcenter\nInitial position: Point(x:%.1f, y:%.1f)\n", p.x, p.y);
      std::fflush(stdout);
      break;
  }
  const bool downward = side == SideLeft || side == SideRight || side == SideVCenter;
  for (auto it = first + 1; it != views.end(); ++it) {
    View* view = *it;
    // Skipped before the point advances, so a null entry leaves no gap in the stack.
    if (view == nullptr) continue;
    if (downward)
      p.y += pitch;
    else
      p.x += pitch;
    const Rect r = view->Frame();
    switch (side) {
      case SideLeft: case SideTop: MoveTopLeft(*view, p.x, p.y); break;
      // With the anchor's right edge at 100, its top at 10 and a pitch of 30, a next view 40 wide
      // goes to (60, 40).
      case SideRight: MoveTopLeft(*view, p.x - r.Width(), p.y); break;
      case SideBottom: MoveTopLeft(*view, p.x, p.y - r.Height()); break;
      case SideHCenter: MoveTopLeft(*view, p.x, p.y - r.Height() / 2); break;
      case SideVCenter: MoveTopLeft(*view, p.x - r.Width() / 2, p.y); break;
    }
  }
}

void GestionVues::ResizeToListMax(const ViewList& views, rect_dim dim, corner /*unused*/) const {
  // The maxima need a full pass of their own before any view is resized. Width and height may come
  // from different views.
  float widest = 0, highest = 0;
  for (View* view : views) {
    if (view == nullptr) continue;
    widest = std::max(widest, view->Frame().Width());
    highest = std::max(highest, view->Frame().Height());
  }
  for (View* view : views) {
    if (view == nullptr) continue;
    const Rect r = view->Frame();
    // The dimensions are bits, so DimBoth (3) passes both tests; a dimension not asked for keeps
    // the view's own value.
    view->ResizeTo((dim & DimWidth) ? widest : r.Width(), (dim & DimHeight) ? highest : r.Height());
  }
}

void GestionVues::ResizeAroundChildren(View& view, Point margin) const {
  // Starting from zero, a view without children shrinks to the margin itself. Children with right
  // edges 120 and 90, bottoms 40 and 70 and a margin of (10, 10) give 130 by 80.
  float right = 0, bottom = 0;
  for (int32_t i = 0; i < view.CountChildren(); ++i) {
    View* child = view.ChildAt(i);
    if (child == nullptr) continue;
    right = std::max(right, child->Frame().right);
    bottom = std::max(bottom, child->Frame().bottom);
  }
  view.ResizeTo(right + margin.x, bottom + margin.y);
}

}  // namespace trainer
