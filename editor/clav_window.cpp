#include "editor/clav_window.h"

#include <algorithm>

#include "editor/editor_texts.h"
#include "editor/login_throttle.h"
#include "platform/bus/application.h"
#include "platform/gui/alert.h"
#include "platform/gui/box.h"
#include "protocol/protocol.h"
#include "typing/config_test.h"
#include "typing/bus/lancement_app.h"
#include "typing/practice_words.h"
#include "typing/window_codes.h"

namespace editor {

using platform::Message;
using platform::Rect;
using namespace platform::gui;

namespace {

constexpr rgb_color BKG_GREY{216, 216, 216, 0};
constexpr rgb_color color{178, 0, 0, 0};
constexpr float kBoxFontSize = 8;
// The room a notice line takes under the box.
constexpr float kNoticeHeight = 44;

// One line of the practice words box: frame, text, alignment. The three rows are stacked
// one under the other (number label beside its word line), the instruction below them.
struct BoxLine {
  // In the box's coordinates, not the window's: the box starts at 6,90, so a row with top 8 shows
  // at 98 in the window.
  Rect frame;
  std::string text;
  alignment align;
};

// The constructor stores one view per row in texts_ without a bounds check, so both arrays must
// keep the same size. The instruction must stay last, because texts_.back() is what the login view
// gets to rewrite.
std::array<BoxLine, 7> BoxLines() {
  auto word = [](const char* w) { return std::string("Type the word : '") + w + "'"; };
  return {{
      {{3, 8, 19, 24}, "1-", B_ALIGN_CENTER},
      {{19, 8, 196, 24}, word(typing::word1), B_ALIGN_CENTER},
      {{3, 26, 19, 42}, "2-", B_ALIGN_CENTER},
      {{19, 26, 196, 42}, word(typing::word2), B_ALIGN_CENTER},
      {{3, 44, 19, 60}, "3-", B_ALIGN_CENTER},
      {{19, 44, 196, 60}, word(typing::word3), B_ALIGN_CENTER},
      {{8, 64, 196, 97}, STR_INSTRUCTION, B_ALIGN_LEFT},
  }};
}

}  // namespace

ClavWindow::ClavWindow(const std::string& title, LoginAttempt* attempt, const std::string& notice)
    : Window(Rect{200, 200, 410, 400 + (notice.empty() ? 0 : kNoticeHeight)}, title, B_MODAL_WINDOW,
             B_NOT_MOVABLE | B_NOT_RESIZABLE | B_NOT_ZOOMABLE) {
  view_ = AddChild(std::make_unique<ClavView>(Bounds(), "ClavView", attempt));
  Box* box = AddChild(std::make_unique<Box>(Rect{6, 90, 205, 190}, ""));
  Font font;
  bool first = true;
  size_t index = 0;
  for (const BoxLine& line : BoxLines()) {
    const Rect textRect{0, 0, line.frame.Width(), line.frame.Height()};
    TextView* text = box->AddChild(std::make_unique<TextView>(line.frame, "Step 1", textRect));
    text->SetViewColor(BKG_GREY);
    if (first) {
      // One font serves all seven: the first view's own, in its bold style.
      font = text->GetFont();
      font.SetFamilyAndStyle(0x00040000);
      // Small enough for a word line to fit the box's width on one line.
      font.SetSize(kBoxFontSize);
      first = false;
    }
    text->SetText(line.text);
    text->MakeEditable(false);
    text->SetAlignment(line.align);
    text->SetFont(font);
    text->SetFontAndColor(font, color);
    texts_[index++] = text;
  }
  view_->SetInstructionView(texts_.back(), STR_INSTRUCTION);
  if (!notice.empty()) {
    const Rect frame{6, 196, 205, 196 + kNoticeHeight - 4};
    notice_ = AddChild(std::make_unique<TextView>(
        frame, "Notice", Rect{0, 0, frame.Width(), frame.Height()}));
    notice_->SetViewColor(BKG_GREY);
    notice_->SetText(notice);
    notice_->MakeEditable(false);
    notice_->SetAlignment(B_ALIGN_CENTER);
  }
}

ClavWindow::~ClavWindow() = default;

void ClavWindow::MessageReceived(Message& message) {
  switch (message.what) {
    case typing::MSG_TEST_PHASE:
      CheckNetwork();
      return;
    case MSG_LOCK_OUT: {
      int64_t ms = kLockOutMs;
      message.FindInt64("ms", &ms);
      // Clamped while still 64 bits wide, so a huge value cannot overflow int: -5 becomes 1, and
      // anything above kLockOutMs becomes kLockOutMs.
      view_->LockOut(int(std::clamp<int64_t>(ms, 1, kLockOutMs)));
      return;
    }
    case MSG_TRAINER_LAUNCHED:
      TrainerLaunched(message);
      return;
    default:
      Window::MessageReceived(message);
  }
}

void ClavWindow::CheckNetwork() {
  if (typing::ConfigTest()) {
    view_->CheckPassed();
    return;
  }
  const int32_t choice = Alert(STR_ALERT_TITLE, STR_TEST_PATTERN_FALSE, "No", "Yes", nullptr,
                               B_WIDTH_FROM_WIDEST, B_WARNING_ALERT)
                             .Go();
  // Buttons count from 0, so 1 is "Yes". The launch is tried only then, and B_OK means just that
  // it is under way; the result arrives as MSG_TRAINER_LAUNCHED.
  if (choice == 1 &&
      typing::LancementApp(platform::Messenger(this), MSG_TRAINER_LAUNCHED, protocol::CLAVITO_SIG) ==
          platform::B_OK) {
    return;  // the editor quits once the launch's outcome is known
  }
  // With "Yes", this point is reached only if the launch could not start; "No" quits without a
  // second alert.
  if (choice == 1) Alert(STR_ALERT_TITLE, CantLaunch, "Ok").Go();
  QuitApplication();
}

void ClavWindow::TrainerLaunched(const Message& outcome) {
  if (!typing::LaunchSucceeded(outcome)) Alert(STR_ALERT_TITLE, CantLaunch, "Ok").Go();
  QuitApplication();
}

void ClavWindow::QuitApplication() {
  platform::Messenger(static_cast<platform::Looper*>(platform::Application::Current()))
      .SendMessage(platform::B_QUIT_REQUESTED);
}

bool ClavWindow::QuitRequested() {
  QuitApplication();
  return true;
}

}  // namespace editor
