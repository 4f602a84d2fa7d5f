#include "trainer/clav_window.h"

#include <QFontMetricsF>
#include <QString>
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/bus/application.h"
#include "platform/gui/alert.h"
#include "platform/gui/box.h"
#include "protocol/protocol.h"
#include "trainer/clav_texts.h"
#include "typing/config_test.h"
#include "typing/enrolment_rows.h"
#include "typing/gui/ierror.h"
#include "typing/window_codes.h"

namespace trainer {
namespace {

using platform::Message;
using platform::Rect;
using platform::gui::Box;
using platform::gui::Font;
using platform::gui::TextView;

constexpr uint32_t kStepFontCode = 0x00040000;

struct StepLayout {
  const char* numberText;
  const char* stepText;
};

// The index of the first three entries is compared with word_number in MajStatusBar, so their
// order has to be the one in which ClavView expects the words.
const std::array<StepLayout, 4> kSteps = {{
    {"1-", "Type the word : 'pinecrest'"},
    {"2-", "Type the word : 'riverbend'"},
    {"3-", "Type the word : 'tangerine'"},
    {"4-", Step4},
}};

// The steps panel is laid out from the step font's line height so that no step covers
// another: one line for each of steps 1 to 3, the rest of the panel for step 4.
constexpr float kStepsTop = 4;          // below the menu bar
constexpr float kStepsLabelHeight = 18;  // the panel's "Steps" label
constexpr float kNumberLeft = 4, kNumberRight = 20;
constexpr float kTextLeft = 22;
// The window's width beyond a step text's widest line and its left edge in the panel: the
// panel's insets (6 on each side), the text's right inset (4) and 2 pixels to spare.
constexpr float kStepsTextMargin = 6 + 6 + 4 + 2;
// Lines the view is moved down by, beyond the menu bar, to make room for step 4.
constexpr float kExtraStepLines = 2;

// The rectangle of a view's own bounds for a frame.
Rect TextRectOf(const Rect& frame) { return Rect{0, 0, frame.Width(), frame.Height()}; }

Font StepFont(const Font& base) {
  Font font = base;
  font.SetFamilyAndStyle(kStepFontCode);
  return font;
}

// The width of the widest line of the steps' texts, in both phases, in the step font.
float WidestStepLine(const Font& stepFont) {
  const QFontMetricsF metrics(stepFont.ToQFont());
  qreal widest = 0;
  for (const char* text : {kSteps[0].stepText, kSteps[1].stepText, kSteps[2].stepText,
                           kSteps[3].stepText, kTestStep4})
    for (const QString& line : QString(text).split('\n'))
      widest = std::max(widest, metrics.horizontalAdvance(line));
  return float(std::ceil(widest));
}

}  // namespace

ClavWindow::ClavWindow(AdaptiveRecognition* adaptive, LearningSession* session)
    : Window(Rect{60, 60, 60, 60}, STR_APP_NAME, platform::gui::B_TITLED_WINDOW,
             platform::gui::B_NOT_ZOOMABLE | platform::gui::B_NOT_RESIZABLE),
      adaptive_(adaptive) {
  menu_bar_ = AddChild(std::make_unique<platform::gui::MenuBar>(Rect{0, 0, 0, 0}, "Full Menu Bar"));
  menu_bar_->AddItem(BuildFileMenu());
  menu_bar_->ResizeToPreferred();

  view_ = AddChild(std::make_unique<ClavView>(0, adaptive_, session));
  // Below the menu bar, and low enough that the steps panel above the word field holds the
  // whole text of step 4 in this platform's fonts.
  view_->MoveBy(0, menu_bar_->Frame().Height() + 1 + kExtraStepLines * StepFont(Font()).Height());

  const Rect v = view_->Frame();
  // As wide as the controls, and wider when a line of a step would not fit: each step's
  // lines are laid out as written, no word wrapped onto a line of its own.
  const float width =
      std::max(v.right, WidestStepLine(StepFont(Font())) + kTextLeft + kStepsTextMargin);
  view_->ResizeTo(width - v.left, v.Height());  // its background under the whole width
  const float lineHeight = Font().Height();
  auto* statusBox = AddChild(std::make_unique<Box>(
      Rect{v.left - 2, v.bottom + 1, width + 2, v.bottom + 1 + lineHeight + 20}, ""));
  const Rect inner{2, 2, statusBox->Bounds().right - 2, statusBox->Bounds().bottom - 2};
  status_ = statusBox->AddChild(std::make_unique<TextView>(inner, "Status View", TextRectOf(inner)));
  status_->SetViewColor(BKG_GREY);
  status_->MakeEditable(false);
  status_->MakeSelectable(false);

  ResizeTo(width, statusBox->Frame().bottom - 4);
  menu_bar_->ResizeTo(width, menu_bar_->Frame().Height());

  // Over the view's empty upper part, down to just above the word field.
  const float stepsTop = menu_bar_->Frame().bottom + kStepsTop;
  const float stepsBottom = v.top + view_->WordField()->Frame().top - 8;
  auto* steps = AddChild(std::make_unique<Box>(Rect{6, stepsTop, width - 6, stepsBottom}, ""));
  steps->SetLabel("Steps");
  const Font stepFont = StepFont(Font());
  const float row = stepFont.Height() + 1;
  const float textRight = steps->Bounds().right - 4;
  for (size_t i = 0; i < kSteps.size(); ++i) {
    const StepLayout& step = kSteps[i];
    const float top = kStepsLabelHeight + float(i) * row;
    const float bottom = i == 3 ? steps->Bounds().bottom - 4 : top + row;
    for (bool isNumber : {true, false}) {
      const Rect frame = isNumber ? Rect{kNumberLeft, top, kNumberRight, top + row}
                                  : Rect{kTextLeft, top, textRight, bottom};
      auto* text = steps->AddChild(std::make_unique<TextView>(frame, "Step 1", TextRectOf(frame)));
      text->SetViewColor(BKG_GREY);
      text->SetText(isNumber ? step.numberText : step.stepText);
      text->MakeEditable(false);
      text->SetAlignment(i == 3 && !isNumber ? platform::gui::B_ALIGN_LEFT
                                             : platform::gui::B_ALIGN_CENTER);
      text->SetFont(stepFont);
      text->SetFontAndColor(stepFont, i == 0 ? color : color2);
      (isNumber ? numbers_ : texts_)[i] = text;
    }
  }
}

std::unique_ptr<platform::gui::Menu> ClavWindow::BuildFileMenu() {
  auto menu = std::make_unique<platform::gui::Menu>(STR_MNU_FILE);
  auto* about = menu->AddItem(std::make_unique<platform::gui::MenuItem>(
      STR_MNU_FILE_ABOUT, Message(platform::B_ABOUT_REQUESTED)));
  about->SetTarget(platform::Messenger(protocol::CLAVITO_SIG));
  if (adaptive_ != nullptr) {
    adaptive_item_ = menu->AddItem(
        std::make_unique<platform::gui::MenuItem>(kAdaptiveItem, Message(kAdaptiveToggled)));
    adaptive_item_->SetMarked(adaptive_->Enabled());
    strict_item_ = menu->AddItem(std::make_unique<platform::gui::MenuItem>(kStrictItem, Message(kStrictToggled)));
    strict_item_->SetMarked(adaptive_->Strictness() == recognition::Strictness::kStrict);
  }
  rhythm_item_ = menu->AddItem(std::make_unique<platform::gui::MenuItem>(kRhythmItem, Message(kShowRhythm)));
  menu->AddSeparatorItem();
  // Without a target of its own the item sends to its window.
  menu->AddItem(std::make_unique<platform::gui::MenuItem>(
      STR_MNU_FILE_CLOSE, Message(platform::B_QUIT_REQUESTED), CMD_FILE_CLOSE));
  return menu;
}

// The window's frame is placed on the screen and the menu bar's within the window, so the two are
// added: a window top of 100 and a bar ending at 20 give a content top of 121.
Rect ClavWindow::ContentFrame() const {
  Rect content = Frame();
  content.top += menu_bar_->Frame().bottom + 1;
  return content;
}

bool ClavWindow::Valid() const {
  const char* missing = nullptr;
  if (menu_bar_ == nullptr)
    missing = "Couldn't find the window's menu bar.";
  else if (view_ == nullptr)
    missing = "Couldn't find the window's menu view";
  else if (status_ == nullptr)
    missing = "Couldn't find the window's status view";
  if (missing == nullptr) return true;
  typing::ierror(missing);
  return false;
}

void ClavWindow::MessageReceived(Message& message) {
  switch (message.what) {
    case typing::MSG_STATUS_BAR:
      MajStatusBar(message);
      break;
    case typing::MSG_SET_STEPS: {
      int32_t flag = 0;
      message.FindInt32("Flag", &flag);
      Set_Steps(flag);
      break;
    }
    case typing::MSG_TEST_PHASE:
      TestPhaseRequested();
      break;
    case kAdaptiveToggled:
      ToggleAdaptive();
      break;
    case kStrictToggled:
      ToggleStrict();
      break;
    case kShowRhythm:
      ShowRhythm();
      break;
    case typing::MSG_IMPOSTOR_STEPS:
      Highlight(0, true);
      Highlight(1, false);
      Highlight(2, false);
      break;
    default:
      Window::MessageReceived(message);
  }
}

// Closing this window ends the whole program: the application is asked to quit, and the window
// agrees to close.
bool ClavWindow::QuitRequested() {
  if (platform::Application* app = platform::Application::Current())
    app->PostMessage(platform::B_QUIT_REQUESTED);
  return true;
}

void ClavWindow::ToggleAdaptive() {
  if (adaptive_ == nullptr || adaptive_item_ == nullptr) return;
  const platform::Status saved = adaptive_->SetEnabled(!adaptive_->Enabled());
  if (!saved.ok())
    platform::gui::Alert(kAlertTitle, kSettingNotSaved + saved.message(), "OK", nullptr, nullptr,
                         platform::gui::B_WIDTH_AS_USUAL, platform::gui::B_WARNING_ALERT)
        .Go();
  // The mark is read back from the setting instead of being flipped, so it also agrees with the
  // setting after a failed save.
  adaptive_item_->SetMarked(adaptive_->Enabled());
}

void ClavWindow::ToggleStrict() {
  if (adaptive_ == nullptr || strict_item_ == nullptr) return;
  const bool strict = adaptive_->Strictness() == recognition::Strictness::kStrict;
  const platform::Status saved = adaptive_->SetStrictness(
      strict ? recognition::Strictness::kNormal : recognition::Strictness::kStrict);
  if (!saved.ok())
    platform::gui::Alert(kAlertTitle, kSettingNotSaved + saved.message(), "OK", nullptr, nullptr,
                         platform::gui::B_WIDTH_AS_USUAL, platform::gui::B_WARNING_ALERT)
        .Go();
  strict_item_->SetMarked(adaptive_->Strictness() == recognition::Strictness::kStrict);
  RhythmChanged();
}

RhythmFigures ClavWindow::CurrentRhythm() const {
  const std::optional<TestResult> none;
  return RhythmFiguresOf(typing::EnrolmentBookOf(view_->State().book),
                         adaptive_ != nullptr ? adaptive_->LastTest() : none,
                         adaptive_ != nullptr ? adaptive_->ProfileStrictness() : std::nullopt);
}

// A hidden window is left alone, since ShowRhythm computes fresh figures before showing it.
void ClavWindow::RhythmChanged() {
  if (rhythm_ != nullptr && !rhythm_->IsHidden()) rhythm_->SetFigures(CurrentRhythm());
}

void ClavWindow::ShowRhythm() {
  if (!Valid()) return;
  // Beside the main window, where it covers none of its controls.
  const Rect frame = Frame();
  // Made on first use and kept, so the window has to hide, not delete itself, when it is closed.
  // Its place is taken from the main window that first time only.
  if (rhythm_ == nullptr) rhythm_ = new RhythmWindow(frame.right + 12, frame.top);
  rhythm_->SetFigures(CurrentRhythm());
  if (rhythm_->IsHidden()) rhythm_->Show();
}

// The Test box may already be ticked, when the user clicked it, or not, when the request came from
// the starting question. Both branches therefore set its value themselves.
void ClavWindow::TestPhaseRequested() {
  if (!Valid() || !view_->Valid()) return;
  if (typing::ConfigTest()) {
    view_->ClearButton()->SetLabel(kToLearnLabel);
    view_->ClearButton()->SetEnabled(true);
    // Launch stays shut until the view's SetButtonState finds a test word waiting.
    view_->LaunchButton()->SetEnabled(false);
    view_->LaunchButton()->SetLabel(kLaunchTestLabel);
    view_->TestCheckBox()->SetValue(1);
    view_->TestCheckBox()->SetEnabled(false);
    view_->ImpostorCheckBox()->SetEnabled(false);
    view_->WordField()->SetText("");
    Set_Steps(1);
    return;
  }
  platform::gui::Alert(kAlertTitle, STR_TEST_PATTERN_FALSE, "OK", nullptr, nullptr,
                       platform::gui::B_WIDTH_AS_USUAL, platform::gui::B_INFO_ALERT)
      .Go();
  view_->TestCheckBox()->SetValue(0);
  Set_Steps(0);
}

void ClavWindow::Paint(TextView* view, bool highlighted) {
  Font font;
  font.SetFamilyAndStyle(kStepFontCode);
  view->SetFontAndColor(font, highlighted ? color : color2);
}

// step indexes the arrays unchecked and must be from 0 to 3.
void ClavWindow::Highlight(int step, bool on) {
  Paint(numbers_[size_t(step)], on);
  Paint(texts_[size_t(step)], on);
}

// Flag 0 lights step 1 alone, as the words are typed in order. Any other flag lights all the
// steps, since a test accepts any of the words.
void ClavWindow::Set_Steps(int flag) {
  numbers_[0]->SetText("1-");
  texts_[0]->SetText(kSteps[0].stepText);
  Highlight(0, true);
  numbers_[1]->SetText("2-");
  const bool test = flag != 0;
  texts_[1]->SetText(kSteps[1].stepText);
  numbers_[2]->SetText("3-");
  texts_[2]->SetText(kSteps[2].stepText);
  Highlight(1, test);
  Highlight(2, test);
  if (test) {
    // The test's last step has no number, so just its text is painted.
    numbers_[3]->SetText("");
    texts_[3]->SetText(kTestStep4);
    Paint(texts_[3], true);
  } else {
    numbers_[3]->SetText("4-");
    texts_[3]->SetText(Step4);
    Highlight(3, false);
  }
}

void ClavWindow::MajStatusBar(const Message& counts) {
  int32_t scheme = 0, impostors = 0;
  counts.FindInt32("Scheme", &scheme);
  counts.FindInt32("Impostors", &impostors);
  // Scheme includes the impostors: 12 and 4 are shown as 8 of the user's own rows and 4 impostors.
  std::string text = kStatusPrefix + std::to_string(scheme - impostors) + kStatusImpostors +
                     std::to_string(impostors);
  if (adaptive_ != nullptr && adaptive_->Enabled())
    text += kStatusSitting + std::to_string(adaptive_->SittingNumber()) + kStatusSittingOf +
            std::to_string(recognition::kMostSittings) + ": " +
            std::to_string(adaptive_->SittingRows(scheme - impostors)) + ")";
  if (!Valid()) return;
  status_->SetText(text);
  if (!view_->Valid()) return;
  // From the third row of the user's own. Launch opens here even with no impostors, but
  // LaunchProcess still refuses a learning until there is one.
  if (scheme - impostors > 2) {
    Highlight(3, true);
    view_->ImpostorCheckBox()->SetEnabled(true);
    view_->LaunchButton()->SetEnabled(true);
    view_->ClearButton()->SetEnabled(true);
  }
  // Also true for an empty book, 0 and 0, so clearing the rows closes the impostor box again.
  if (impostors == scheme) {
    Highlight(3, false);
    view_->ImpostorCheckBox()->SetEnabled(false);
  }
  int32_t word = -1;
  if (counts.FindInt32("word_number", &word) != platform::B_OK) {
    // The clear command sends no word: it has just made the first word the expected one.
    word = 0;
  }
  // An index outside 0 to 2 has no step of its own and leaves the highlight as it is.
  if (word >= 0 && word <= 2)
    for (int step = 0; step < 3; ++step) Highlight(step, step == word);
}

}  // namespace trainer
