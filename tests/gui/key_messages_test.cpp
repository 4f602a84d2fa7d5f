// Key messages of a text field: the filter sees them with the event's own time, after the
// field has handled the key; auto-repeat; Enter and the default button.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <vector>

#include "gui_test_support.h"
#include "platform/gui/button.h"
#include "platform/gui/key_codes.h"
#include "platform/gui/test_keys.h"
#include "platform/gui/text_control.h"
#include "platform/gui/window.h"

namespace platform::gui {
namespace {

using gui_test::DrainEvents;

// Sends key events to a text field in a window and checks what its message filters record, what
// text results and whether the default button fires. RecordAfterDispatch hands each message it
// filters to the looper first, then stores the key, the time and the text the field now shows. The
// records and the click count live in the fixture and the window, so they build up over the sends
// of one test.
struct SeenKey {
  uint32_t what;
  int32_t key;
  int64_t when;
  std::string fieldText;  // what the field showed when the filter saw the message
  bool operator==(const SeenKey&) const = default;
};

// Lets the window handle the key first, then records it (as the typing capture does).
class RecordAfterDispatch : public MessageFilter {
 public:
  // The field and the vector are borrowed: both have to be there whenever a key message is
  // filtered.
  RecordAfterDispatch(uint32_t what, TextControl* field, std::vector<SeenKey>* seen)
      : MessageFilter(what), field_(field), seen_(seen) {}
  filter_result Filter(Message* message, Handler** target) override {
    // Dispatching before reading the text is what makes the record of a press hold the new
    // character already.
    Looper()->DispatchMessage(*message, *target);
    int32_t key = 0;
    int64_t when = 0;
    message->FindInt32("key", &key);
    message->FindInt64("when", &when);
    seen_->push_back({message->what, key, when, field_->Text()});
    // The message was dispatched above; letting it go on would give the key to the field a second
    // time.
    return B_SKIP_MESSAGE;
  }

 private:
  TextControl* field_;
  std::vector<SeenKey>* seen_;
};

constexpr uint32_t kDefaultClicked = FourCC("tDEF");

class DefaultRecorder : public Window {
 public:
  using Window::Window;
  void MessageReceived(Message& message) override {
    if (message.what == kDefaultClicked) ++clicks;
  }
  int clicks = 0;
};

class KeyMessagesTest : public ::testing::Test {
 protected:
  KeyMessagesTest() {
    window_ = new DefaultRecorder(Rect{100, 100, 400, 200}, "keys", B_TITLED_WINDOW);
    field_ = window_->AddChild(
        std::make_unique<TextControl>(Rect{5, 10, 150, 35}, "Pattern", "", "", std::nullopt));
    button_ = window_->AddChild(
        std::make_unique<Button>(Rect{5, 45, 95, 75}, "Add", "Login", Message(kDefaultClicked)));
    // A filter takes one kind of message, so there are two; both write to the same vector, which
    // keeps presses and releases in the order they came.
    field_->TextView()->AddFilter(std::make_unique<RecordAfterDispatch>(B_KEY_DOWN, field_, &seen_));
    field_->TextView()->AddFilter(std::make_unique<RecordAfterDispatch>(B_KEY_UP, field_, &seen_));
  }

  gui_test::WindowsCleanup cleanup_;
  DefaultRecorder* window_;
  TextControl* field_;
  Button* button_;
  std::vector<SeenKey> seen_;
};

TEST_F(KeyMessagesTest, TheFilterSeesTheEventsTimeAfterTheFieldShowsTheCharacter) {
  test::SendKeyDown(field_, Qt::Key_P, "p", 5000123);
  test::SendKeyUp(field_, Qt::Key_P, "p", 5000210);
  test::SendKeyDown(field_, Qt::Key_Backspace, "", 5000400);

  const int32_t p = RawKeyCode(Qt::Key_P);
  // Event times go in as milliseconds and come out as microseconds: 5000123 becomes 5000123000.
  // Backspace is sent without text, so it is known by its code 30 and by the emptied field.
  EXPECT_EQ(seen_, (std::vector<SeenKey>{{B_KEY_DOWN, p, 5000123000, "p"},
                                         {B_KEY_UP, p, 5000210000, "p"},
                                         {B_KEY_DOWN, 30, 5000400000, ""}}));
}

TEST_F(KeyMessagesTest, AHeldKeyGivesOnePressPerRepeatAndOneRelease) {
  test::SendKeyDown(field_, Qt::Key_E, "e", 100);
  // A held key arrives from Qt as a release and a press for each repeat, both marked as
  // auto-repeat. Six events are sent here, and the two repeated releases must give no message,
  // which leaves three presses and one release.
  for (quint64 t : {600, 650}) {
    test::SendKeyUp(field_, Qt::Key_E, "e", t, /*autoRepeat=*/true);
    test::SendKeyDown(field_, Qt::Key_E, "e", t, /*autoRepeat=*/true);
  }
  test::SendKeyUp(field_, Qt::Key_E, "e", 700);

  std::vector<uint32_t> kinds;
  for (const SeenKey& key : seen_) kinds.push_back(key.what);
  EXPECT_EQ(kinds, (std::vector<uint32_t>{B_KEY_DOWN, B_KEY_DOWN, B_KEY_DOWN, B_KEY_UP}));
  EXPECT_EQ(field_->Text(), "eee");
  // 700 ms is the time of the real release, not of a repeated one at 600 or 650.
  EXPECT_EQ(seen_.back().when, 700000);
}

TEST_F(KeyMessagesTest, EnterClicksTheDefaultButtonOnlyWhenItIsEnabled) {
  struct Case {
    bool enabled;
    int clicks;
  };
  for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
    SCOPED_TRACE(c.enabled ? "enabled" : "disabled");
    // The window serves both cases, so the count starts again; seen_ is not emptied, which is why
    // only its last record is checked.
    window_->clicks = 0;
    button_->MakeDefault(true);
    button_->SetEnabled(c.enabled);
    test::SendKeyDown(field_, Qt::Key_Return, "\r", 10);
    test::SendKeyUp(field_, Qt::Key_Return, "\r", 20);
    // The click comes to the window as a message, so waiting events are run before the count is
    // read.
    DrainEvents();
    EXPECT_EQ(window_->clicks, c.clicks);
    EXPECT_EQ(seen_.back().key, 71);
  }
}

TEST_F(KeyMessagesTest, AFilterThatLetsTheMessageGoOnGivesTheKeyToTheFieldOnce) {
  auto* line = field_->TextView();
  class PassOn : public MessageFilter {
   public:
    // Filter is not overridden, so the base class decides what happens to the message.
    PassOn() : MessageFilter(B_KEY_DOWN) {}
  };
  // A second field without the recording filters: only a pass-on filter.
  auto* other = window_->AddChild(
      std::make_unique<TextControl>(Rect{5, 80, 150, 105}, "Other", "", "", std::nullopt));
  other->TextView()->AddFilter(std::make_unique<PassOn>());
  test::SendKeyDown(other, Qt::Key_A, "a", 1);
  EXPECT_EQ(other->Text(), "a");
  // The first field stays empty: the key went to the field it was sent to and no other.
  EXPECT_EQ(static_cast<QLineEdit*>(line->Widget())->text(), "");
}

}  // namespace
}  // namespace platform::gui
