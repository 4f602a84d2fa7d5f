/*
 * Runs the word-typing panel: controls post messages to the view, which gathers key events into a
 * capture, checks the typed word, turns the capture into features and stores them in the book as a
 * learning or a test row. Launching hands the book to the session, whose outcome comes back as a
 * further message that changes the phase. The value of test_ tells the two phases apart, and
 * state_ carries the capture, the book and the expected word between messages. Step texts,
 * highlights and counts belong to the window, which is told of changes by message. Button states
 * are worked out afresh after nearly every handled message.
 */
#include "trainer/clav_view.h"

#include "platform/bus/application.h"
#include "platform/gui/alert.h"
#include "platform/gui/window.h"
#include "platform/bus/messenger.h"
#include "trainer/clav_texts.h"
#include "typing/features.h"
#include "trainer/gestion_vues.h"
#include "typing/config_test.h"
#include "typing/gui/ierror.h"
#include "typing/gui/post_dispatch_invoker.h"
#include "typing/practice_words.h"
#include "typing/gui/record_key_event.h"
#include "typing/window_codes.h"

namespace trainer {
namespace {

using platform::Message;
using platform::gui::Alert;
using trainer::GestionVues;

void Inform(const char* text) {
  Alert(kAlertTitle, text, "OK", nullptr, nullptr, platform::gui::B_WIDTH_AS_USUAL,
        platform::gui::B_INFO_ALERT)
      .Go();
}

}  // namespace

ClavView::ClavView(uint32_t /*resizingMode*/, AdaptiveRecognition* adaptive,
                   LearningSession* session)
    : View(platform::Rect{0, 0, 0, 0}, "Menu View"), adaptive_(adaptive), session_(session) {
  SetViewColor(BKG_GREY);
  const GestionVues layout;
  // The top of 210 leaves the upper part of the view empty, which is where ClavWindow lays its
  // steps panel. The other controls take their positions from this box, so moving it moves them
  // all.
  test_ = AddChild(layout.MakeCheckBox(kTestName, STR_HIDE_USER_MENUS, typing::MSG_TEST_PHASE,
                                       {20, 210}, GestionVues::TopLeftCorner));
  test_->SetValue(0);
  impostor_ = AddChild(layout.MakeCheckBox(kImpostorName, STR_LARGE_TEST_ICONS,
                                           typing::MSG_IMPOSTOR_TOGGLED,
                                           {20, test_->Frame().bottom + 10},
                                           GestionVues::TopLeftCorner));
  impostor_->SetValue(0);

  const trainer::Point buttonsAt{test_->Frame().right + 15, test_->Frame().top};
  add_ = AddChild(layout.MakeButton(kAddName, STR_ADD_MENU, typing::MSG_ADD_PATTERN, buttonsAt,
                                    GestionVues::TopLeftCorner));
  launch_ = AddChild(layout.MakeButton(kLaunchName, STR_ADD_ITEM, typing::MSG_LAUNCH_PROCESS,
                                       buttonsAt, GestionVues::TopLeftCorner));
  launch_->SetEnabled(false);
  clear_ = AddChild(layout.MakeButton(kClearName, STR_DELETE_MENU, typing::MSG_CLEAR_PATTERN,
                                      buttonsAt, GestionVues::TopLeftCorner));
  clear_->SetEnabled(true);
  // The three buttons are created at the same point, and these two list calls give them one width
  // and set them apart. They must come before the word field, whose size is taken from the right
  // edge of launch_.
  const GestionVues::ViewList buttons{add_, launch_, clear_};
  layout.ResizeToListMax(buttons, GestionVues::DimWidth);
  layout.Align(buttons, GestionVues::SideLeft, launch_->Frame().Height() + 15);

  field_ = AddChild(layout.MakeTextControl(kWordName, STR_LABEL_CTRL, "",
                                           {20, test_->Frame().top - 20},
                                           launch_->Frame().right - 20,
                                           GestionVues::BottomLeftCorner));
  state_.book.UnPattern = false;
  state_.LearnOK = false;
}

bool ClavView::Valid() {
  const char* missing = nullptr;
  if (field_ == nullptr)
    missing = "Couldn't find the label edit field.";
  else if (test_ == nullptr)
    missing = "Couldn't find the hide user menus check box.";
  else if (impostor_ == nullptr)
    missing = "Couldn't find the large test icons check box.";
  else if (add_ == nullptr)
    missing = "Couldn't find the add menu button.";
  else if (launch_ == nullptr)
    missing = "Couldn't find the add menu item button.";
  else if (clear_ == nullptr)
    missing = "Couldn't find the delete button.";
  if (missing == nullptr) return true;
  typing::ierror(missing);
  return false;
}

void ClavView::AllAttached() {
  if (!Valid()) return;
  // test_ is given no target here: its MSG_TEST_PHASE is handled by ClavWindow, which checks for a
  // trained network before it changes the controls.
  add_->SetTarget(this);
  clear_->SetTarget(this);
  launch_->SetTarget(this);
  impostor_->SetTarget(this);
  // Made default here: a button has a window to be the default of only once attached.
  add_->MakeDefault(true);
  SetButtonState();
  typing::InstallKeyFilters(*field_, this);
  // The constructor gave the view an empty rectangle. It gets its real size here, and ClavWindow
  // places the status box from that frame.
  GestionVues().ResizeAroundChildren(*this, {20, 20});
  field_->MakeFocus(true);
  for (const char* word : typing::kPracticeWords) elements_liste_.emplace_back(word);
  // A later sitting of an adaptive enrolment starts from the profile's rows.
  if (adaptive_->LoadEarlierSittings(state_.book)) {
    // AddPattern normally sets this when a word is accepted. Loaded rows do not pass through it,
    // and LaunchProcess hands this number to the session along with the book.
    state_.nombre_neurones_entree = typing::kFeatureCount;
    PostCounts();
    SetButtonState();
  }
  // The window is still being built: the question (a modal alert, whose loop would hand the
  // window the counts before it has a status line) waits until it is whole and has shown
  // the counts posted above.
  if (Window() != nullptr) Window()->PostMessage(Message(kAskAtStart), this);
}

void ClavView::AskAtStart() {
  if (const std::optional<std::string> damaged = adaptive_->SetDamagedProfileAside())
    Alert(kAlertTitle, *damaged, "OK", nullptr, nullptr, platform::gui::B_WIDTH_AS_USUAL,
          platform::gui::B_WARNING_ALERT)
        .Go();
  Alert question("", kStartQuestion, kStartTest, kStartRecord, nullptr,
                 platform::gui::B_WIDTH_FIXED, platform::gui::B_WARNING_ALERT);
  // Without a trained network a test can only fail: Enter records.
  if (!typing::ConfigTest()) question.SetDefaultButton(1);
  // Go() gives the index of the chosen button: 0 is kStartTest, 1 is kStartRecord.
  const bool test = question.Go() == 0;
  if (platform::Application* app = platform::Application::Current())
    app->PostMessage(kStartAnswered);
  if (test) {
    // test_ is not set here. The window does it on MSG_TEST_PHASE if a trained network is found;
    // otherwise it says so and shows the learning steps.
    impostor_->SetEnabled(false);
    PostToWindow(Message(typing::MSG_TEST_PHASE));
    return;
  }
  // "Record Impostor" as the counts have it: once the book holds three of the user's words.
  impostor_->SetEnabled(state_.book.Users() > 2);
}

void ClavView::MessageReceived(Message& message) {
  switch (message.what) {
    case typing::MSG_KEY_PRESSED:
      RecordKeyEvent(message);
      SetButtonState();
      break;
    case typing::MSG_KEY_RELEASED:
      RecordKeyEvent(message);
      break;
    case typing::MSG_ADD_PATTERN:
      AddPattern(&message);
      SetButtonState();
      break;
    case typing::MSG_CLEAR_PATTERN:
      ClearPattern(&message);
      SetButtonState();
      break;
    case typing::MSG_LAUNCH_PROCESS:
      LaunchProcess(&message);
      SetButtonState();
      break;
    case typing::MSG_IMPOSTOR_TOGGLED:
      // Both kinds of typing go through the words from the first one, so a switch restarts the
      // sequence. The message makes the window highlight step 1 to match.
      state_.word_number = 0;
      PostToWindow(Message(typing::MSG_IMPOSTOR_STEPS));
      break;
    case kLearningAcknowledged:
      EnterTestPhase();
      SetButtonState();
      break;
    case kTestSendDone:
      TestSendDone();
      SetButtonState();
      break;
    case kLearningFailed:
      ReturnToLearningPhase();
      break;
    case kAskAtStart:
      AskAtStart();
      break;
    default:
      View::MessageReceived(message);
  }
}

void ClavView::RecordKeyEvent(const Message& message) {
  if (!Valid()) return;
  typing::RecordKeyEvent(state_.capture, message, *field_);
}

// Leaves word_number alone, so a caller that has already moved it on must put it back first. Text
// and capture are emptied together so that key times of the refused attempt do not mix with the
// next one.
void ClavView::Refuse(const char* text) {
  Inform(text);
  state_.capture.Empty();
  field_->SetText("");
  SetButtonState();
}

void ClavView::AddPattern(const Message* /*message*/) {
  if (!Valid()) return;
  // The phase can't be switched by hand once a word has been submitted, even a refused one;
  // ClearPattern enables the box again.
  test_->SetEnabled(false);
  const bool impostor = impostor_->Value() != 0;
  const bool test = test_->Value() != 0;
  if (test) {
    field_->SetEnabled(false);
    test_->SetEnabled(false);
    impostor_->SetEnabled(false);
  }
  if (adaptive_->Enabled()) {
    // Its own limits per kind of row: a full kind leaves room for the other.
    if (const char* full = adaptive_->RowRefusal(state_.book, impostor); full != nullptr && !test) {
      Refuse(full);
      return;
    }
  } else if (state_.book.Scheme() > typing::kBookRows - 1) {
    Inform(kBookFull);
    field_->SetText("");
    field_->SetEnabled(false);
  }

  const std::string text = field_->Text();
  // Kept because the match below already moves word_number on, while the later checks can still
  // refuse the typing.
  const int32_t expected = state_.word_number;
  bool accepted = false;
  if (test) {
    // A test takes the practice words in any order and leaves word_number untouched; learning
    // insists on the expected one.
    accepted = typing::IsPracticeWord(text);
  } else if (size_t(expected) < elements_liste_.size()) {
    accepted = text == elements_liste_[size_t(expected)];
    // The modulo wraps to the first word after the last: in a list of three, 2 gives (2 + 1) % 3 =
    // 0.
    if (accepted) state_.word_number = (expected + 1) % int32_t(elements_liste_.size());
  }
  if (!accepted) {
    Refuse(kWrongWord);
    return;
  }
  if (state_.capture.a != typing::kWordPresses) {
    // The text was right but no row is stored, so the same word has to be typed again.
    state_.word_number = expected;
    Refuse(kForbidden);
    return;
  }
  if (!typing::HasKeyTimes(state_.capture)) {
    state_.word_number = expected;
    Refuse(typing::kNoKeyTimesText);
    return;
  }

  // The check above lets only one value of capture.a through, so the result is the same for each
  // accepted word and the rows agree in length. A value of 9 would give 2 * 9 - 1 = 17.
  state_.nombre_neurones_entree = 2 * state_.capture.a - 1;
  const std::vector<int32_t> features = typing::ComputeFeatures(state_.capture);
  if (test) {
    state_.book.StoreTest(features);
    adaptive_->TypedTestWord(text);
  } else {
    state_.book.StoreLearning(features, impostor, adaptive_->BookLimit());
  }
  state_.capture.Empty();
  // Not during a test: the window answers counts by highlighting only the step of word_number,
  // while the test phase has all the steps lit.
  if (!test) PostCounts();
  field_->SetText("");
}

// Serves both phases. In a test it only goes back to learning and keeps the learned rows; in
// learning it asks before deleting them. The resets after the branches run in either case, even
// when the answer is no.
void ClavView::ClearPattern(const Message* /*message*/) {
  if (!Valid()) return;
  if (test_->Value() != 0) {
    Message steps(typing::MSG_SET_STEPS);
    steps.AddInt32("Flag", 0);
    PostToWindow(std::move(steps));
    clear_->SetLabel(STR_DELETE_MENU);
  } else {
    Alert question("", kClearQuestion, kClearNo, kClearYes, nullptr,
                   platform::gui::B_WIDTH_FIXED, platform::gui::B_WARNING_ALERT);
    // Index 1 is kClearYes. Any other answer leaves the rows and the earlier sittings alone.
    if (question.Go() == 1) {
      state_.book.ClearLearning();
      adaptive_->ClearSittings();
      state_.nombre_neurones_entree = 0;
      impostor_->SetValue(0);
    }
  }
  state_.capture.Empty();
  // The counts sent below carry no word_number, which the window reads as the first word; this
  // reset keeps the two in step.
  state_.word_number = 0;
  field_->SetText("");
  if (state_.book.Scheme() == 0) state_.book.UnPattern = false;
  field_->SetEnabled(true);
  // The window may turn this off again when it gets the counts: with Scheme 0 and Impostors 0 the
  // two are equal and it disables the box.
  impostor_->SetEnabled(true);
  test_->SetEnabled(true);
  test_->SetValue(0);
  launch_->SetLabel(STR_ADD_ITEM);
  Message counts(typing::MSG_STATUS_BAR);
  counts.AddInt32("Scheme", state_.book.Scheme());
  counts.AddInt32("Impostors", state_.book.Impostors());
  PostToWindow(std::move(counts));
}

// Reports only a refusal to start. A request that did start is answered later through
// kLearningAcknowledged, kLearningFailed or kTestSendDone.
void ClavView::LaunchProcess(const Message* /*message*/) {
  if (!Valid()) return;
  // One request at a time: a second launch waits for the first one's answer.
  if (session_->Busy()) return;
  const int32_t n = state_.nombre_neurones_entree;
  const platform::Status started = test_->Value() != 0 ? session_->StartTest(state_.book, n)
                                                       : session_->StartLearning(state_.book, n);
  if (!started.ok()) Inform(started.message().c_str());
}

void ClavView::EnterTestPhase() {
  if (!Valid()) return;
  // What a failed learning returns to.
  before_learning_ =
      ControlsBeforeLearning{impostor_->Value(), impostor_->IsEnabled(), test_->IsEnabled()};
  // Everything from here on overwrites the controls, so the values above have to be saved first.
  // With UnPattern false, SetButtonState keeps Launch disabled.
  state_.book.UnPattern = false;
  test_->SetValue(1);
  test_->SetEnabled(false);
  impostor_->SetValue(0);
  impostor_->SetEnabled(false);
  launch_->SetLabel(kLaunchTestLabel);
  clear_->SetLabel(kToLearnLabel);
  Message steps(typing::MSG_SET_STEPS);
  steps.AddInt32("Flag", 1);
  PostToWindow(std::move(steps));
  state_.capture.Empty();
  field_->SetText("");
}

void ClavView::ReturnToLearningPhase() {
  if (!Valid()) return;
  // The book is as it was when the learning was launched: its words wait to be sent again.
  state_.book.UnPattern = state_.book.Scheme() > 0;
  state_.capture.Empty();
  field_->SetText("");
  field_->SetEnabled(true);
  test_->SetValue(0);
  test_->SetEnabled(before_learning_.test_enabled);
  impostor_->SetValue(before_learning_.impostor_value);
  impostor_->SetEnabled(before_learning_.impostor_enabled);
  launch_->SetLabel(STR_ADD_ITEM);
  clear_->SetLabel(STR_DELETE_MENU);
  // The steps must be posted before the counts. The window answers Flag 0 by lighting step 1 and
  // dimming step 4, and the counts then correct both: a word_number of 2 moves the light to step
  // 3.
  Message steps(typing::MSG_SET_STEPS);
  steps.AddInt32("Flag", 0);
  PostToWindow(std::move(steps));
  Message counts(typing::MSG_STATUS_BAR);
  counts.AddInt32("word_number", state_.word_number);
  counts.AddInt32("Scheme", state_.book.Scheme());
  counts.AddInt32("Impostors", state_.book.Impostors());
  PostToWindow(std::move(counts));
  SetButtonState();
}

// The window takes the user's own rows as Scheme minus Impostors. With 5 and 2 that is 3, which is
// above 2, so it enables Launch, Clear and the impostor box.
void ClavView::PostCounts() {
  Message counts(typing::MSG_STATUS_BAR);
  counts.AddInt32("word_number", state_.word_number);
  counts.AddInt32("Scheme", state_.book.Scheme());
  counts.AddInt32("Impostors", state_.book.Impostors());
  PostToWindow(std::move(counts));
}

void ClavView::TestSendDone() {
  if (!Valid()) return;
  // With this set, SetButtonState enables the word field again, which AddPattern disabled when the
  // test word was submitted.
  state_.LearnOK = true;
  state_.book.ClearTest();
  state_.book.UnPattern = false;
  state_.book.z = 0;
}

void ClavView::PostToWindow(Message message) {
  // Without a window the message is dropped, so changes made before the view is attached are not
  // shown there.
  if (Window() != nullptr) Window()->PostMessage(std::move(message));
}

// The order of the statements matters, since later ones override earlier ones. In a test with
// nothing pending and LearnOK set, Launch and Clear are first disabled, then the field is enabled
// and the last line enables Clear again as the way back to learning.
void ClavView::SetButtonState() {
  if (!Valid()) return;
  const bool test = test_->Value() != 0;
  const bool hasText = !field_->Text().empty();
  const bool pending = state_.book.UnPattern;
  add_->SetEnabled(hasText);
  if (pending) {
    // Only a test is launched by Enter: in the learning phase a stray Enter on the empty
    // field must not start a learning, so the add button stays the default there.
    if (test) launch_->MakeDefault(true);
    clear_->SetEnabled(true);
  } else {
    launch_->SetEnabled(false);
    clear_->SetEnabled(false);
  }
  if (test) {
    if (pending) {
      // Launch is enabled here only for a test. In the learning phase the window does it, once the
      // counts show more than two rows of the user's.
      launch_->SetEnabled(true);
      field_->SetEnabled(false);
    }
    if (state_.LearnOK) {
      field_->SetEnabled(true);
      if (pending) field_->SetEnabled(false);
    }
  }
  // Comes after the default given to Launch above, so that Enter adds the word as long as there is
  // text in the field.
  if (hasText) add_->MakeDefault(true);
  if (test) clear_->SetEnabled(true);
}

}  // namespace trainer
