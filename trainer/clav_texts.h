#pragma once
// The trainer's own texts, labels and internal message codes (the codes between the
// programs and inside the windows are in protocol/protocol.h).
#include <cstdint>
#include <string>

#include "platform/gui/color.h"
#include "platform/core/type_codes.h"

namespace trainer {

inline constexpr const char* STR_APP_NAME = "Clavito 1.0b1";
inline constexpr const char* kVersion = "1.0b1";

// Alerts.
inline constexpr const char* kAlertTitle = "Add menu alert";
inline constexpr const char* kStartQuestion = "What do you want to do ?";
inline constexpr const char* kStartTest = "Test typing style";
inline constexpr const char* kStartRecord = "Record typing styles";
inline constexpr const char* kBookFull = "You have entered 100 patterns. Press Execute of Clear Entry";
inline constexpr const char* kWrongWord = "Please type a correct word";
inline constexpr const char* kForbidden = "Forbidden !!";
inline constexpr const char* kClearQuestion = "Are you sure you want erase all words you typed ?";
inline constexpr const char* kClearNo = "NO !";
inline constexpr const char* kClearYes = "Yes";
inline constexpr const char* kInvalidLearnReply = "[ERROR] Invalid reply from Cogitron";
inline constexpr const char* kInvalidTestReply = "[ERROR] Invalid reply from the server";
inline constexpr const char* STR_TEST_PATTERN_FALSE =
    "You can't choose testing pattern yet\nYou have to train Clav before...";
inline constexpr const char* CantLaunch =
    "WARN ! I can't launch Cogitron.\nVerify that Cogitron is on your disk.\nClavito can't work "
    "if Cogitron is not launched.\n\n(Note : For the first utilisation, double click\non Cogitron)";
inline constexpr const char* LearningOK = "Learning phase finished !\nNow, you can test the result.";
inline constexpr const char* kGranted = "Hello Master !";
inline constexpr const char* kGrantedButton = "Good Boy !";
inline constexpr const char* kDenied = "ACCES DENIED";
inline constexpr const char* kDeniedButton = "OK !";
inline constexpr const char* kLearnedButton = "Good !";
inline constexpr const char* kErrorButton = "OK !";
// Our own text: the server left the bus while the progress window waited for its answer.
inline constexpr const char* kServerLeft =
    "Cogitron stopped before it answered.\nNothing was learned or tested: launch it again.";

// Our own text: no answer to a learning within the server's worst-case learning time.
inline constexpr const char* kLearningTooLong =
    "Cogitron did not finish the learning in the longest time it may take.\n"
    "Nothing was learned: launch the learning again.";

// Our own texts: a learning without impostor words, and a server that did not acknowledge a
// request in time (it may be stopped).
inline constexpr const char* kNeedImpostors =
    "The network needs impostor words first: without them it cannot tell\n"
    "anyone from you and would let everybody in.\n\n"
    "Tick \"Impostors\" and let someone else type the three words,\n"
    "then launch the learning.";
inline constexpr const char* kPlainBookTooLarge =
    "The plain recognition learns from at most 100 words, and your book holds more\n"
    "(recorded with \"Adaptive recognition\").\n\n"
    "Tick \"Adaptive recognition\" in the Window menu, or press \"Clear all\".";
inline constexpr const char* kNotAnswering =
    "Cogitron does not answer.\nPlease try again in a moment.";
// Our own text: a second trainer was started in the same session.
inline constexpr const char* kAlreadyRunning =
    "Clavito is already running.\nUse the trainer that is open already.";

// Our own texts of adaptive recognition.
inline constexpr const char* kAdaptiveItem = "Adaptive recognition";
inline constexpr const char* kSettingNotSaved = "The setting could not be saved:\n";
// The item that sets the profile's threshold for 1 % of impostor logins instead of 5 %.
inline constexpr const char* kStrictItem = "Strict login";
inline constexpr const char* kStrictnessNormal =
    "Login: normal (the threshold lets about 5 % of impostor logins in).";
inline constexpr const char* kStrictnessStrict =
    "Login: strict (the threshold lets about 1 % of impostor logins in).";
// The "Rhythm" window and its menu item.
inline constexpr const char* kRhythmItem = "Rhythm";
inline constexpr const char* kRhythmTitle = "Rhythm";
inline constexpr const char* kProfileNotSaved =
    "The network was learned, but your recognition profile could not be saved:\n";
inline constexpr const char* kNoFigures = "Adaptive recognition cannot learn these words:\n";
// Our own texts of the adaptive enrolment over several sittings.
inline constexpr const char* kOwnWordsFull =
    "You have entered 150 of your own words.\nTick 'Impostors' or launch the learning.";
inline constexpr const char* kImpostorWordsFull =
    "You have entered 100 impostor words.\nUntick 'Impostors' or launch the learning.";
inline constexpr const char* kMoreSittings =
    "Your typing changes from day to day.\nStart Clavito again on another day, and again on a "
    "third one,\nto add your words: the login will know you more reliably.";
inline constexpr const char* kStatusSitting = "  (sitting ";
inline constexpr const char* kStatusSittingOf = " of ";
inline constexpr const char* kRelearnRunning =
    "Clavito is learning your typing again in the background.\nPlease try again in a moment.";

// The about box.
inline constexpr const char* kAboutTitle = "About Menuplex";
inline constexpr const char* kAboutButton = "BigTime!";
inline constexpr const char* STR_ABOUT_DESC =
    "Clavito V1.0b1\n\nMade by the Cogitron typing-rhythm workshop\n\n"
    "Mail : the project's issue tracker\nWeb : the project's README\n"
    "Thanks to everyone who typed impostor words for us.";

// Progress texts.
inline constexpr const char* Waiting_State = "\n Learning in progress...\n\nplease wait.";
inline constexpr const char* Waiting_State2 = "\n Testing in progress...\n\nplease wait.";

// Controls (view names and labels).
inline constexpr const char* kTestName = "Test Pattern";
inline constexpr const char* STR_HIDE_USER_MENUS = "Test phase";
inline constexpr const char* kImpostorName = "Record Impostor";
inline constexpr const char* STR_LARGE_TEST_ICONS = "Impostors";
inline constexpr const char* kAddName = "Add Pattern";
inline constexpr const char* STR_ADD_MENU = "Add Word";
inline constexpr const char* kLaunchName = "Launch Process";
inline constexpr const char* STR_ADD_ITEM = "Launch Learning";
inline constexpr const char* kLaunchTestLabel = "Launch Test";
inline constexpr const char* kClearName = "Clear Pattern";
inline constexpr const char* STR_DELETE_MENU = "Clear all";
inline constexpr const char* kToLearnLabel = "To learn phase";
inline constexpr const char* kWordName = "Pattern";
inline constexpr const char* kCancelName = "Cancel Wait";
inline constexpr const char* kCancelLabel = "Cancel";
inline constexpr const char* STR_LABEL_CTRL = "Word :";

// Menu.
inline constexpr const char* STR_MNU_FILE = "Window";
inline constexpr const char* STR_MNU_FILE_ABOUT = "About...";
inline constexpr const char* STR_MNU_FILE_CLOSE = "Close";
inline constexpr char CMD_FILE_CLOSE = 'W';

// Steps panel.
inline constexpr const char* kStatusPrefix = "# of words : You = ";
inline constexpr const char* kStatusImpostors = " Impostors = ";
inline constexpr const char* Step4 =
    "   For an efficient result : \n[A]-Repeat the previous steps\n[B]-Check 'Impostors' and "
    "ask\nanother people to follow steps 1,2,3\nThen Execute 'Launch Learning'";
inline constexpr const char* kTestStep4 =
    "  FOR TESTING TYPE ONE \nOF THESE WORDS AND EXECUTE\n 'Launch Test'";

// The alert of a damaged profile found at the start: what is damaged, that the earlier
// sittings cannot be used, where the file was kept (or why it could not be) and how to go on.
inline std::string DamagedProfileText(const std::string& why, const std::string& kept_as,
                                      const std::string& not_kept_because) {
  std::string text = "Your recognition profile is damaged and cannot be used:\n" + why +
                     "\n\nThe typings of your earlier sittings cannot be used. ";
  if (!kept_as.empty())
    text += "The damaged file was kept aside as " + kept_as + ".";
  else
    text += "The damaged file could not be kept aside (" + not_kept_because +
            "): the next learning replaces it.";
  return text +
         "\n\nThis start begins a new enrolment, at its first sitting: type the words as the "
         "steps say, let impostors type them, and press \"Launch Learning\".";
}

// Colours.
inline constexpr platform::gui::rgb_color BKG_GREY{216, 216, 216, 0};
inline constexpr platform::gui::rgb_color color{178, 0, 0, 0};   // the current step
inline constexpr platform::gui::rgb_color color2{152, 152, 152, 0};  // the other steps

// Messages inside the trainer of this implementation: the outcome of a request's send, the
// outcome of the server's launch, and a change of the server's bus owner.
inline constexpr uint32_t kLearnSent = platform::FourCC("kLSN");
inline constexpr uint32_t kTestSent = platform::FourCC("kTSN");
inline constexpr uint32_t kServerLaunched = platform::FourCC("kLCH");
inline constexpr uint32_t kServerOwnerChanged = platform::FourCC("kOWN");
inline constexpr uint32_t kAdaptiveToggled = platform::FourCC("kADT");  // the menu item
inline constexpr uint32_t kStrictToggled = platform::FourCC("kSTR");    // "Strict login"
inline constexpr uint32_t kServerRelaunched = platform::FourCC("kRLN");  // a retry's launch
// The learning session tells the view: the learning was acknowledged (the test phase), the
// test request's send has its outcome (the test slot is done with), the learning failed
// (the learning phase as it was when launched).
inline constexpr uint32_t kLearningAcknowledged = platform::FourCC("kLAK");
inline constexpr uint32_t kTestSendDone = platform::FourCC("kTSD");
inline constexpr uint32_t kLearningFailed = platform::FourCC("kLFL");
inline constexpr uint32_t kCancelWait = platform::FourCC("kCNW");       // the progress window's "Cancel"
inline constexpr uint32_t kShowRhythm = platform::FourCC("kRHY");    // opens the "Rhythm" window
// The view asks the start-up question once its window is whole, and tells the application
// once it is answered (the server is launched then, so that no alert of the launch comes
// while the question waits).
inline constexpr uint32_t kAskAtStart = platform::FourCC("kASK");
inline constexpr uint32_t kStartAnswered = platform::FourCC("kANS");
inline constexpr uint32_t kLearningWaitOver = platform::FourCC("kLWO");  // the bound of a wait
inline constexpr uint32_t kNextNetwork = platform::FourCC("kNXN");  // an ensemble's next learning
inline constexpr const char* kWaitField = "wait";  // int32: which wait the bound is of

}  // namespace trainer
