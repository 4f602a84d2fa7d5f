/*
 * Builds a fixed modal window from top to bottom (text, busy bar, elapsed time, button) and then
 * runs on messages. A progress text restarts the clock and its ticks; each tick either redraws the
 * elapsed time or, once the window is hidden, ends the ticking. The button's message goes straight
 * to the messenger given at construction, so a cancel never passes through MessageReceived here.
 * The views belong to the window's view tree, and the members only point into it.
 */
#include "trainer/temp_window.h"

#include <cstdio>

#include "platform/bus/application.h"
#include "platform/gui/box.h"
#include "platform/gui/button.h"
#include "protocol/protocol.h"
#include "trainer/clav_texts.h"
#include "typing/window_codes.h"

namespace trainer {
namespace {

using platform::Rect;
using platform::gui::TextView;

constexpr uint32_t kTick = platform::FourCC("kTIK");
// The strip below the progress text that holds the busy indicator and the elapsed time, and
// the one below it with "Cancel".
constexpr float kStripHeight = 40;
constexpr float kCancelStripHeight = 40;
constexpr platform::gui::rgb_color kTextGreen{0, 178, 0, 0};

}  // namespace

TempWindow::TempWindow(const std::string& /*name*/, const platform::Messenger& cancel_to)
    : Window(Rect{60, 60, 300, 150 + kStripHeight + kCancelStripHeight}, "", platform::gui::B_MODAL_WINDOW,
             platform::gui::B_NOT_ZOOMABLE | platform::gui::B_NOT_RESIZABLE) {
  // The layout follows from these bounds. The frame is 240 wide and 170 high, so the text takes 0
  // to 90, the busy bar 94 to 106, the elapsed time 108 to 130 and the button 135 to 163. A change
  // to either strip height moves everything below the text and the window's height with it.
  const Rect bounds = Bounds();
  auto* background = AddChild(
      std::make_unique<platform::gui::Box>(bounds, "top", platform::gui::B_NO_BORDER));
  background->SetViewColor({0, 30, 0, 255});

  const Rect textFrame{0, 0, bounds.right, bounds.bottom - kStripHeight - kCancelStripHeight};
  text_ = background->AddChild(std::make_unique<TextView>(
      textFrame, "QueryText", Rect{0, 0, textFrame.Width(), textFrame.Height()}));
  text_->SetViewColor({0, 0, 0, 255});
  text_->MakeEditable(false);
  text_->MakeSelectable(false);  // no caret in a text that only informs
  text_->SetAlignment(platform::gui::B_ALIGN_CENTER);
  platform::gui::Font font = text_->GetFont();
  font.SetFamilyAndStyle(platform::gui::kFixedFamilyAndStyle);
  font.SetSize(font.Size() + 2);
  text_->SetFont(font);
  text_->SetFontAndColor(font, kTextGreen);

  const float stripTop = textFrame.bottom;
  busy_ = background->AddChild(std::make_unique<platform::gui::BusyIndicator>(
      Rect{20, stripTop + 4, bounds.right - 20, stripTop + 16}, "Busy"));
  const Rect elapsedFrame{0, stripTop + 18, bounds.right, stripTop + kStripHeight};
  elapsed_ = background->AddChild(std::make_unique<TextView>(
      elapsedFrame, "Elapsed", Rect{0, 0, elapsedFrame.Width(), elapsedFrame.Height()}));
  elapsed_->SetViewColor({0, 0, 0, 255});
  elapsed_->MakeEditable(false);
  elapsed_->MakeSelectable(false);
  elapsed_->SetAlignment(platform::gui::B_ALIGN_CENTER);
  elapsed_->SetFontAndColor(platform::gui::Font(), kTextGreen);

  // Ends the wait, not the program: the learning session gives the request up.
  const float cancelTop = stripTop + kStripHeight + 5;
  // Centred by its half width of 45: at a width of 240 it spans 75 to 165.
  cancel_ = background->AddChild(std::make_unique<platform::gui::Button>(
      Rect{bounds.right / 2 - 45, cancelTop, bounds.right / 2 + 45, cancelTop + 28}, kCancelName,
      kCancelLabel, platform::Message(kCancelWait)));
  cancel_->SetTarget(cancel_to);

  // Gives since_ a defined value before the first progress text, which sets it again.
  since_ = std::chrono::steady_clock::now();
}

void TempWindow::ShowElapsed() {
  // The steady clock keeps the count right when the system time is changed. The cast drops
  // fractions, so 59.9 seconds still shows as 0:59.
  const long long seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - since_)
          .count();
  char text[48];
  // Minutes are not carried into hours: 125 seconds give 2:05 and 3600 give 60:00.
  std::snprintf(text, sizeof text, "Elapsed: %lld:%02lld", seconds / 60, seconds % 60);
  elapsed_->SetText(text);
}

void TempWindow::MessageReceived(platform::Message& message) {
  switch (message.what) {
    case typing::MSG_PROGRESS_TEXT: {
      std::string text;
      message.FindString("Texte", &text);
      text_->SetText(text);
      since_ = std::chrono::steady_clock::now();
      // Shows 0:00 at once, instead of leaving the previous text's time standing until the first
      // tick. Replacing tick_ below also drops the earlier runner, so a second text does not
      // double the ticks.
      ShowElapsed();
      // The clock's ticks come through the window's queue, like every other change of it.
      tick_ = std::make_unique<platform::MessageRunner>(platform::Messenger(this),
                                                        platform::Message(kTick), 1'000'000);
      break;
    }
    // A hidden window stops its clock at the next tick. Only a new progress text starts it again,
    // so showing the window without one leaves the time standing still.
    case kTick:
      if (IsHidden())
        tick_.reset();
      else
        ShowElapsed();
      break;
    default:
      Window::MessageReceived(message);
  }
}

bool TempWindow::QuitRequested() {
  // Posted rather than called, so the application handles the quit in its own loop while this
  // window goes on closing.
  if (platform::Application* app = platform::Application::Current())
    app->PostMessage(platform::B_QUIT_REQUESTED);
  return true;
}

}  // namespace trainer
