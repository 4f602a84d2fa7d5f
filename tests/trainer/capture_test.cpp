// Key capture in the real word field: the timing messages come through the field's filters
// after the field has handled the key.
#include <QLineEdit>

#include "platform/gui/key_codes.h"
#include "platform/gui/test_keys.h"
#include "platform/bus/message_filter.h"
#include "protocol/protocol.h"
#include "trainer_fixture.h"
#include "typing/window_codes.h"

namespace trainer_test {
namespace {

namespace keys = platform::gui::test;

class CaptureTest : public TrainerTest {
 protected:
  const typing::KeyCapture& Capture() { return View().State().capture; }
  platform::gui::TextControl* Field() { return View().WordField(); }
};

TEST_F(CaptureTest, NineLettersGiveNinePressesAndReleasesAndEnterAddsNothing) {
  RunTrainer([&] {
    Type("riverbeng", 5000);  // not a practice word: Enter refuses it, which empties the capture
    EXPECT_EQ(Capture().a, 9);
    EXPECT_EQ(Capture().b, 9);
    keys::SendKeyDown(Field(), Qt::Key_Return, "\r", 9000);
    keys::SendKeyUp(Field(), Qt::Key_Return, "\r", 9050);
    // Enter itself is neither a press nor a release of the word.
    EXPECT_EQ(Capture().a, 9);
    EXPECT_EQ(Capture().b, 9);
  });
}

TEST_F(CaptureTest, BackspaceAfterThreeLettersEmptiesFieldAndCapture) {
  RunTrainer([&] {
    Type("pin", 5000);
    keys::SendKeyDown(Field(), Qt::Key_Backspace, "", 6000);
    keys::SendKeyUp(Field(), Qt::Key_Backspace, "", 6050);
    Settle();
    EXPECT_EQ(Field()->Text(), "");
    EXPECT_EQ(Capture().a, 0);
    EXPECT_EQ(Capture().b, 0);  // the Backspace release is not recorded
    Type("p", 7000);
    EXPECT_EQ(Capture().store_press_key[0], 7000 * 1000);
    EXPECT_EQ(Capture().store_release_key[0], 7080 * 1000);
  });
}

TEST_F(CaptureTest, HomeBeforeTheWordShiftsTheReleasesByOne) {
  RunTrainer([&] {
    keys::SendKeyDown(Field(), Qt::Key_Home, "", 4000);
    keys::SendKeyUp(Field(), Qt::Key_Home, "", 4040);
    Settle();
    Type("pin", 5000);
    EXPECT_EQ(Capture().a, 3);
    EXPECT_EQ(Capture().b, 4);
    EXPECT_EQ(Capture().store_release_key[0], 4040 * 1000);
    EXPECT_EQ(Capture().store_release_key[1], 5080 * 1000);
  });
}

TEST_F(CaptureTest, AHeldKeyGivesOnePressPerRepeatAndOneRelease) {
  RunTrainer([&] {
    keys::SendKeyDown(Field(), Qt::Key_E, "e", 5000);
    for (quint64 t : {5500, 5530}) {
      keys::SendKeyUp(Field(), Qt::Key_E, "e", t, /*autoRepeat=*/true);
      keys::SendKeyDown(Field(), Qt::Key_E, "e", t, /*autoRepeat=*/true);
    }
    keys::SendKeyUp(Field(), Qt::Key_E, "e", 5600);
    Settle();
    EXPECT_EQ(Field()->Text(), "eee");
    EXPECT_EQ(Capture().a, 3);
    EXPECT_EQ(Capture().b, 1);
    EXPECT_EQ(Capture().store_release_key[0], 5600 * 1000);
  });
}

TEST_F(CaptureTest, AWordTypedAcrossTheWrapOfTheLowBitsKeepsItsTimes) {
  RunTrainer([&] {
    // 2^32 us is 4294967.296 ms: the first press lies before the wrap, its release after it.
    const quint64 beforeWrap = 4294967;
    Type("p", beforeWrap, Rhythm{80, 0});
    const auto& capture = Capture();
    EXPECT_EQ(typing::TimeDifference(capture.store_release_key[0], capture.store_press_key[0]),
              80000);
  });
}

// Records what the field showed when each timing message reached the view.
class FieldTextAtTiming : public platform::MessageFilter {
 public:
  FieldTextAtTiming(platform::gui::TextControl* field, std::vector<std::string>* seen)
      : MessageFilter(typing::MSG_KEY_PRESSED), field_(field), seen_(seen) {}
  platform::filter_result Filter(platform::Message*, platform::Handler**) override {
    seen_->push_back(field_->Text());
    return platform::B_DISPATCH_MESSAGE;
  }

 private:
  platform::gui::TextControl* field_;
  std::vector<std::string>* seen_;
};

TEST_F(CaptureTest, TheTimingMessageArrivesAfterTheFieldShowsTheCharacter) {
  RunTrainer([&] {
    std::vector<std::string> seen;
    View().AddFilter(std::make_unique<FieldTextAtTiming>(Field(), &seen));
    // Each key's timing message is handled before the next key is typed.
    Type("p", 5000);
    Type("i", 5200);
    Type("n", 5400);
    EXPECT_EQ(seen, (std::vector<std::string>{"p", "pi", "pin"}));
  });
}

}  // namespace
}  // namespace trainer_test
