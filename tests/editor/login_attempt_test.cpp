// The login attempt on its own, its request handed to the test instead of the server: the
// request's form, the plain rule, an answer that decides once and only for the login that
// waits, a login given up that nothing decides any more, and a step-up login that keeps its
// recogniser for all its typings.
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "editor/editor_texts.h"
#include "editor/login_attempt.h"
#include "login_rules_fixture.h"
#include "synthetic_typist.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "tests/platform/result_testing.h"
#include "typed_word.h"
#include "typing/enrolment_rows.h"
#include "typing/recognition/profile_file.h"
#include "typing/server_error_text.h"
#include "typing/stored_network.h"

namespace editor_test {
namespace {

// The first `width` values of the one vector of a 'thin' the attempt sent (empty when it
// holds no such vector).
std::vector<double> FirstInputs(const platform::Message& thin, int32_t width) {
  platform::Result<protocol::ThinkRequest> decoded = protocol::DecodeThinkRequest(thin);
  if (!decoded.ok() || decoded->inputs.size() != 1 ||
      decoded->inputs[0].size() < size_t(width))
    return {};
  const std::span<const double> first = decoded->inputs[0].first(size_t(width));
  return std::vector<double>(first.begin(), first.end());
}

using platform::Message;
using Kind = editor::LoginShow::Kind;

class LoginAttemptTest : public LoginRules {
 protected:
  // An attempt whose requests are kept in sent_ (the fixture's stored network is the plain
  // one: without a profile the plain rule decides).
  std::unique_ptr<editor::LoginAttempt> Attempt(std::string profile_path = {}) {
    return std::make_unique<editor::LoginAttempt>(std::move(profile_path), std::string(),
                                                  [this](const Message& thin) {
                                                    sent_.push_back(thin);
                                                    return platform::B_OK;
                                                  });
  }
  // Types `word` in `rhythm` and expects the request to go out.
  void Type(editor::LoginAttempt& attempt, const std::string& word, const Rhythm& rhythm) {
    const recognition::TypingRow row = RowOf(rhythm);
    const size_t before = sent_.size();
    EXPECT_EQ(attempt.Typed(word, CaptureOf(row)).kind, Kind::kSent);
    EXPECT_EQ(sent_.size(), before + 1);
  }
  // The answer of a network of `width` inputs to the latest request: it echoes the request's
  // vector; `fill` adds the outputs.
  Message AnswerOf(int32_t width, const std::function<void(Message*)>& fill) const {
    const std::vector<double> inputs = FirstInputs(sent_.back(), width);
    protocol::ThinkAnswerWriter writer(width, 1);
    writer.Add(inputs, {});
    Message answer = writer.Finish();
    fill(&answer);
    return answer;
  }
  // The adaptive network's answer that gives the user's typing the score threshold + margin
  // (the score is the geometric mean of the output and the typing's similarity).
  Message ScoredAnswer(const recognition::RecognitionProfile& profile, double margin) const {
    const double similarity = recognition::Similarity(RowOf(UserRhythm()), profile.figures);
    return AnswerOf(recognition::kAdaptiveInputCount, [&](Message* m) {
      const double score = profile.threshold + margin;
      m->AddDouble(protocol::FIELD_I_THINK, score * score / similarity);
    });
  }
  Message PlainAnswer(double output) const {
    return AnswerOf(recognition::kTimingCount,
                    [output](Message* m) { m->AddDouble(protocol::FIELD_I_THINK, output); });
  }

  std::vector<Message> sent_;
};

TEST_F(LoginAttemptTest, ThePlainRequestAsksForTheTrainersGenerationZeroNetworkWithTheAnswerToTheEditor) {
  std::vector<int32_t> features(17);
  for (int32_t k = 0; k < 17; ++k) features[size_t(k)] = 10000 * (k + 1) - 3;
  features[2] = -10000;
  auto attempt = Attempt();
  ASSERT_EQ(attempt->Typed("riverbend", CaptureOf(features)).kind, Kind::kSent);
  EXPECT_EQ(attempt->State(), editor::LoginState::kSending);
  ASSERT_EQ(sent_.size(), 1u);
  const Message& thin = sent_.front();
  EXPECT_EQ(thin.what, protocol::MSG_THINK);
  EXPECT_EQ(thin.FieldName(0), protocol::FIELD_SIGNATURE_APP);
  EXPECT_EQ(thin.FieldName(1), protocol::FIELD_SIGNATURE_APP_CLIENT);
  EXPECT_EQ(thin.FieldName(2), protocol::FIELD_GENERATION);
  EXPECT_EQ(thin.FieldName(3), protocol::FIELD_INPUT_VALUES);
  std::string owner, receiver;
  int32_t generation = -1;
  EXPECT_EQ(thin.FindString(protocol::FIELD_SIGNATURE_APP, &owner), platform::B_OK);
  EXPECT_EQ(owner, protocol::CLAVITO_SIG);
  EXPECT_EQ(thin.FindString(protocol::FIELD_SIGNATURE_APP_CLIENT, &receiver), platform::B_OK);
  EXPECT_EQ(receiver, protocol::SCRIBIO_SIG);
  EXPECT_EQ(thin.FindInt32(protocol::FIELD_GENERATION, &generation), platform::B_OK);
  EXPECT_EQ(generation, 0);

  platform::type_code type = 0;
  int32_t items = 0;
  ASSERT_EQ(thin.GetInfo(protocol::FIELD_INPUT_VALUES, &type, &items), platform::B_OK);
  EXPECT_EQ(type, platform::B_DOUBLE_TYPE);
  EXPECT_EQ(items, 1);
  std::span<const std::byte> bytes;
  ASSERT_EQ(thin.FindData(protocol::FIELD_INPUT_VALUES, platform::B_DOUBLE_TYPE, 0, &bytes),
            platform::B_OK);
  ASSERT_EQ(bytes.size(), 17 * sizeof(double));
  double values[17];
  std::memcpy(values, bytes.data(), sizeof values);
  EXPECT_EQ(values[0], 9997 / 100000.0);
  EXPECT_EQ(values[2], -0.1);
  EXPECT_EQ(values[16], 169997 / 100000.0);
}

// A typing that is not taken: nothing is sent, the attempt stays Ready, and the alert says why.
enum class Typing {
  kAsTyped,
  kEmpty,                      // no key at all
  kStampedZero,                // every press and release at time 0 (a virtual keyboard)
  kKeyReleasedBeforeItsPress,  // key 4's release 1 µs before its press
};

struct RefusedTyping {
  const char* name;
  const char* word;
  Typing typing;
  const char* alert;
};

class RefusedTypingTest : public LoginAttemptTest,
                          public ::testing::WithParamInterface<RefusedTyping> {};

TEST_P(RefusedTypingTest, SendsNothing) {
  auto attempt = Attempt();
  const recognition::TypingRow row = RowOf(UserRhythm());
  typing::KeyCapture capture = CaptureOf(row);
  switch (GetParam().typing) {
    case Typing::kAsTyped:
      break;
    case Typing::kEmpty:
      capture.Empty();
      break;
    case Typing::kStampedZero:
      capture.store_press_key.fill(0);
      capture.store_release_key.fill(0);
      break;
    case Typing::kKeyReleasedBeforeItsPress:
      capture.store_release_key[3] = capture.store_press_key[3] - 1;
      break;
  }
  const editor::LoginShow show = attempt->Typed(GetParam().word, capture);
  EXPECT_EQ(show.kind, Kind::kRefuseTyping);
  EXPECT_EQ(show.alert, GetParam().alert);
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(attempt->State(), editor::LoginState::kReady);
}

INSTANTIATE_TEST_SUITE_P(
    Typings, RefusedTypingTest,
    ::testing::Values(RefusedTyping{"NotAPracticeWord", "Riverbend", Typing::kAsTyped,
                                    editor::STR_WRONG_WORD},
                      RefusedTyping{"NoKeyTimes", "riverbend", Typing::kEmpty, editor::STR_FORBIDDEN},
                      RefusedTyping{"KeysStampedZero", "riverbend", Typing::kStampedZero,
                                    typing::kNoKeyTimesText},
                      RefusedTyping{"AKeyReleasedBeforeItsPress", "riverbend",
                                    Typing::kKeyReleasedBeforeItsPress, typing::kNoKeyTimesText}),
    [](const auto& info) { return std::string(info.param.name); });

// The plain rule: the first "IThink" value must be a number strictly above 0.9.
struct PlainAnswer {
  const char* name;
  std::function<void(Message*)> fill;
  bool granted;
};

void Think(Message* answer, double value) { answer->AddDouble(protocol::FIELD_I_THINK, value); }

class PlainRuleTest : public LoginAttemptTest, public ::testing::WithParamInterface<PlainAnswer> {};

TEST_P(PlainRuleTest, DecidesByTheFirstOutput) {
  auto attempt = Attempt();
  Type(*attempt, "riverbend", UserRhythm());
  const editor::LoginShow show =
      attempt->Answer(AnswerOf(recognition::kTimingCount, GetParam().fill));
  EXPECT_EQ(show.kind, GetParam().granted ? Kind::kGranted : Kind::kEnded);
  EXPECT_EQ(show.alert, GetParam().granted ? "" : editor::STR_ACCESS_DENIED);
}

INSTANTIATE_TEST_SUITE_P(
    Values, PlainRuleTest,
    ::testing::Values(
        PlainAnswer{"ExactlyTheThreshold", [](auto* m) { Think(m, 0.9); }, false},
        PlainAnswer{"NextDoubleAbove", [](auto* m) { Think(m, std::nextafter(0.9, 1.0)); }, true},
        PlainAnswer{"NextDoubleBelow", [](auto* m) { Think(m, std::nextafter(0.9, 0.0)); }, false},
        PlainAnswer{"One", [](auto* m) { Think(m, 1.0); }, true},
        PlainAnswer{"OnlyTheFirstCounts", [](auto* m) { Think(m, 0.1); Think(m, 0.99); }, false},
        PlainAnswer{"NotANumber",
                    [](auto* m) { Think(m, std::numeric_limits<double>::quiet_NaN()); }, false},
        PlainAnswer{"Infinity", [](auto* m) { Think(m, std::numeric_limits<double>::infinity()); },
                    true},
        PlainAnswer{"NoIThink", [](auto*) {}, false},
        PlainAnswer{"IThinkNotADouble",
                    [](auto* m) { m->AddString(protocol::FIELD_I_THINK, "0.95"); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The same answer forwarded twice (the server's, then a copy): the first decides and counts,
// the second decides nothing and counts nothing.
class AnswerTwiceTest : public LoginAttemptTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AnswerTwiceTest, DecidesOnce) {
  const bool granted = GetParam();
  auto attempt = Attempt();
  Type(*attempt, "riverbend", UserRhythm());
  const Message answer = PlainAnswer(granted ? 0.95 : 0.1);
  EXPECT_EQ(attempt->Answer(answer).kind, granted ? Kind::kGranted : Kind::kEnded);
  EXPECT_EQ(attempt->State(), editor::LoginState::kReady);
  EXPECT_EQ(attempt->Answer(answer).kind, Kind::kNothing);
  EXPECT_EQ(attempt->Throttle().RefusalsInARow(), granted ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Verdicts, AnswerTwiceTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Granted" : "Refused"; });

TEST_F(LoginAttemptTest, AnAnswerToAnotherTypingDecidesNothing) {
  auto attempt = Attempt();
  Type(*attempt, "riverbend", ImpostorRhythm());
  const Message impostors = PlainAnswer(0.1);
  ASSERT_EQ(attempt->Answer(impostors).kind, Kind::kEnded);
  Type(*attempt, "riverbend", UserRhythm());
  // The late answer to the first login does not echo the second one's typing.
  EXPECT_EQ(attempt->Answer(impostors).kind, Kind::kNothing);
  EXPECT_EQ(attempt->State(), editor::LoginState::kSending);
  EXPECT_EQ(attempt->Answer(PlainAnswer(0.95)).kind, Kind::kGranted);
  EXPECT_EQ(attempt->Throttle().RefusalsInARow(), 0);
}

// A login given up: what ends it, what the window shows, and that its answer, should it still
// come, decides nothing and counts nothing.
struct GivenUp {
  const char* name;
  std::function<editor::LoginShow(editor::LoginAttempt&)> end;
  Kind kind;
  std::string alert;
  editor::LoginState after;
};

class GivenUpTest : public LoginAttemptTest, public ::testing::WithParamInterface<GivenUp> {};

TEST_P(GivenUpTest, ItsAnswerDecidesNothing) {
  auto attempt = Attempt();
  Type(*attempt, "riverbend", UserRhythm());
  const editor::LoginShow show = GetParam().end(*attempt);
  EXPECT_EQ(show.kind, GetParam().kind);
  EXPECT_EQ(show.alert, GetParam().alert);
  EXPECT_EQ(attempt->State(), GetParam().after);
  EXPECT_EQ(attempt->Answer(PlainAnswer(0.95)).kind, Kind::kNothing);
  EXPECT_EQ(attempt->Throttle().RefusalsInARow(), 0);
}

Message Outcome(platform::status_t status) {
  Message outcome(editor::MSG_THINK_SENT);
  outcome.AddInt32(platform::kOutcomeStatusField, status);
  return outcome;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, GivenUpTest,
    ::testing::Values(
        GivenUp{"NoAcknowledgementInTime",
                [](auto& a) { return a.HandBack(Outcome(platform::B_TIMED_OUT)); },
                Kind::kSendFailed, editor::STR_NOT_ANSWERING, editor::LoginState::kReady},
        GivenUp{"NoSuchServer",
                [](auto& a) { return a.HandBack(Outcome(platform::B_NAME_NOT_FOUND)); },
                Kind::kSendFailed, editor::STR_INVALID_REPLY, editor::LoginState::kReady},
        GivenUp{"TheServerCouldNotBeStarted",
                [](auto& a) {
                  Message outcome = Outcome(platform::B_ERROR);
                  outcome.AddBool(typing::kLaunchFailedField, true);
                  return a.HandBack(outcome);
                },
                Kind::kSendFailed, editor::LaunchKO, editor::LoginState::kReady},
        GivenUp{"TheServersError",
                [](auto& a) { return a.Answer(protocol::EncodeError("no network")); },
                Kind::kEnded, "no network", editor::LoginState::kReady},
        GivenUp{"ADamagedNetwork",
                [](auto& a) { return a.Answer(protocol::EncodeError(protocol::ERR_NETWORK_FILE_UNREADABLE)); },
                Kind::kEnded, typing::kDamagedNetworkText, editor::LoginState::kReady},
        GivenUp{"ALockOut",
                [](auto& a) {
                  a.LockOut(editor::kLockOutMs);
                  return editor::LoginShow{};
                },
                Kind::kNothing, "", editor::LoginState::kLockedOut}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginAttemptTest, AServersErrorWithNoLoginWaitingIsIgnored) {
  auto attempt = Attempt();
  EXPECT_EQ(attempt->Answer(protocol::EncodeError("late")).kind, Kind::kNothing);
  Type(*attempt, "riverbend", UserRhythm());
  ASSERT_EQ(attempt->Answer(PlainAnswer(0.1)).kind, Kind::kEnded);
  EXPECT_EQ(attempt->Answer(protocol::EncodeError("late")).kind, Kind::kNothing);
}

TEST_F(LoginAttemptTest, TheFifthRefusedLoginLocksOutAndNoTypingIsTakenUntilTheLockOutEnds) {
  auto attempt = Attempt();
  for (int login = 1; login <= editor::kMaxRefusalsInARow; ++login) {
    SCOPED_TRACE(login);
    Type(*attempt, "riverbend", ImpostorRhythm());
    const editor::LoginShow show = attempt->Answer(PlainAnswer(0.1));
    EXPECT_EQ(show.alert, editor::STR_ACCESS_DENIED);
    EXPECT_EQ(show.kind, login < editor::kMaxRefusalsInARow ? Kind::kEnded : Kind::kLocksOut);
  }
  attempt->LockOut(editor::kLockOutMs);
  EXPECT_EQ(attempt->Typed("riverbend", CaptureOf(RowOf(UserRhythm()))).kind, Kind::kNothing);
  Message over(editor::MSG_LOCK_OVER);
  over.AddInt32("lock", attempt->LockNumber() - 1);  // the end of an older lock-out
  EXPECT_EQ(attempt->HandBack(over).kind, Kind::kNothing);
  over.ReplaceInt32("lock", attempt->LockNumber());
  EXPECT_EQ(attempt->HandBack(over).kind, Kind::kReady);
  EXPECT_EQ(attempt->State(), editor::LoginState::kReady);
  EXPECT_EQ(attempt->Throttle().RefusalsInARow(), 0);
}

// The count of refused logins found damaged at the start is no failure of the login: it is
// the next step's line for the log, once.
TEST_F(LoginAttemptTest, ADamagedCountOfRefusedLoginsIsTheNextStepsLineForTheLog) {
  const std::string tries = tries_.filePath("login-tries").toStdString();
  {
    QFile damaged(QString::fromStdString(tries));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("refusals lots\n");
  }
  editor::LoginAttempt attempt({}, tries, [this](const Message& thin) {
    sent_.push_back(thin);
    return platform::B_OK;
  });
  const editor::LoginShow sent = attempt.Typed("riverbend", CaptureOf(RowOf(ImpostorRhythm())));
  EXPECT_EQ(sent.kind, Kind::kSent);
  EXPECT_EQ(sent.note.rfind("the count of refused logins is damaged (", 0), 0u) << sent.note;
  const editor::LoginShow refused = attempt.Answer(PlainAnswer(0.1));
  EXPECT_EQ(refused.kind, Kind::kLocksOut) << "one try was left";
  EXPECT_EQ(refused.note, "");
}

// An adaptive login chooses its recogniser at its first typing and keeps it: the profile
// removed meanwhile, the second typing of the same login still goes in the adaptive input
// form and is decided with the first by the step-up rule.
TEST_F(LoginAttemptTest, AStepUpLoginKeepsItsRecogniserForAllItsTypings) {
  QTemporaryDir home;
  const std::string path = home.filePath("clavito/user.profile").toStdString();
  recognition::RecognitionProfile profile;
  ASSERT_OK_AND_ASSIGN(profile, SaveTrainingProfile(path, 0.6));
  auto scored = [&](double margin) { return ScoredAnswer(profile, margin); };

  auto attempt = Attempt(path);
  Type(*attempt, "riverbend", UserRhythm());
  EXPECT_TRUE(attempt->Adaptive());
  ASSERT_EQ(attempt->Answer(scored(-0.10)).kind, Kind::kAnotherTyping);
  ASSERT_TRUE(QFile::remove(QString::fromStdString(path)));
  Type(*attempt, attempt->AskedWord(), UserRhythm());
  EXPECT_TRUE(attempt->Adaptive());
  EXPECT_EQ(FirstInputs(sent_.back(), recognition::kAdaptiveInputCount).size(),
            size_t(recognition::kAdaptiveInputCount));
  EXPECT_EQ(attempt->Answer(scored(0.12)).kind, Kind::kGranted);
}

}  // namespace
}  // namespace editor_test

namespace editor_test {
namespace {

// A step-up login left while undecided, after its first or its second unsure typing: it was
// counted as one refusal before the window could ask for the next word, whatever ends it
// then (the program ended, the server stopped before the next typing's acknowledgement, the
// server's error); after four earlier refusals that one completes the count, and the lock-out
// begins when the login ends (at the next start when the program ended).
struct LeftLogin {
  const char* name;
  // Ends the login after the next typing went out; nullptr: the program ends (closed, killed).
  std::function<editor::LoginShow(editor::LoginAttempt&)> end;
  Kind kind;
};

void PrintTo(const LeftLogin& c, std::ostream* out) { *out << c.name; }

class LeftLoginTest : public LoginAttemptTest,
                      public ::testing::WithParamInterface<std::tuple<LeftLogin, int>> {};

// A lock-out that began just now (the wall clock moves on while the test runs), or none.
bool LockedOutJustNow(const editor::LoginThrottle& throttle, bool locked) {
  const int64_t remaining = throttle.RemainingLockOutMs();
  return locked ? remaining > editor::kLockOutMs - 5000 : remaining == 0;
}

std::string TriesText(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "(no file)";
}

TEST_P(LeftLoginTest, CountsOneRefusal) {
  const LeftLogin& left = std::get<0>(GetParam());
  const int unsure_typings = std::get<1>(GetParam());
  QTemporaryDir home;
  const std::string path = home.filePath("clavito/user.profile").toStdString();
  recognition::RecognitionProfile profile;
  ASSERT_OK_AND_ASSIGN(profile, SaveTrainingProfile(path, 0.6));
  auto scored = [&](double margin) { return ScoredAnswer(profile, margin); };
  // Two margins that leave the login unsure after one typing and after two.
  const double margins[] = {-0.20, -0.02};

  for (const int earlier : {0, editor::kMaxRefusalsInARow - 1}) {
    SCOPED_TRACE(std::to_string(earlier) + " earlier refusals");
    const std::string tries = tries_.filePath("login-tries-" + QString::number(earlier)).toStdString();
    {
      editor::LoginThrottle earlierRun(tries);
      for (int i = 0; i < earlier; ++i) earlierRun.Refused();
    }
    const std::string counted = "refusals " + std::to_string(earlier + 1) + "\nlocked_until_ms 0\n";
    auto attempt = std::make_unique<editor::LoginAttempt>(path, tries, [this](const Message& thin) {
      sent_.push_back(thin);
      return platform::B_OK;
    });
    std::string word = "riverbend";
    for (int k = 0; k < unsure_typings; ++k) {
      Type(*attempt, word, UserRhythm());
      ASSERT_EQ(attempt->Answer(scored(margins[k])).kind, Kind::kAnotherTyping);
      // Written before the window asks for the next word.
      EXPECT_EQ(TriesText(tries), counted) << "unsure typing " << k + 1;
      word = attempt->AskedWord();
    }
    const bool completes = earlier + 1 == editor::kMaxRefusalsInARow;
    if (left.end) {
      Type(*attempt, word, UserRhythm());
      const editor::LoginShow show = left.end(*attempt);
      EXPECT_EQ(show.kind, left.kind);
      EXPECT_EQ(show.locks_out, completes);
      EXPECT_FALSE(attempt->SteppingUp());
      EXPECT_EQ(attempt->Throttle().RefusalsInARow(), completes ? 0 : earlier + 1);
      EXPECT_TRUE(LockedOutJustNow(attempt->Throttle(), completes));
      // Its late answer decides nothing and counts nothing.
      EXPECT_EQ(attempt->Answer(scored(0.3)).kind, Kind::kNothing);
    }
    attempt.reset();
    const editor::LoginThrottle next(tries);
    EXPECT_EQ(next.RefusalsInARow(), completes ? 0 : earlier + 1);
    EXPECT_TRUE(LockedOutJustNow(next, completes));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, LeftLoginTest,
    ::testing::Combine(
        ::testing::Values(
            LeftLogin{"TheProgramEnds", nullptr, Kind::kNothing},
            LeftLogin{"TheServerStopped",
                      [](auto& a) { return a.HandBack(Outcome(platform::B_TIMED_OUT)); },
                      Kind::kSendFailed},
            LeftLogin{"TheServersError",
                      [](auto& a) { return a.Answer(protocol::EncodeError("no network")); },
                      Kind::kEnded}),
        ::testing::Values(1, 2)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "AtUnsureTyping" +
             std::to_string(std::get<1>(info.param));
    });

// After an undecided login, a grant at a later typing clears the count; a refusal at the last
// typing counts nothing more, and locks out only when the login completed the count.
struct DecidedLater {
  const char* name;
  double last_margin;
  Kind kind;
};

class DecidedLaterTest : public LoginAttemptTest, public ::testing::WithParamInterface<DecidedLater> {};

TEST_P(DecidedLaterTest, TheLoginCountsOnce) {
  QTemporaryDir home;
  const std::string path = home.filePath("clavito/user.profile").toStdString();
  recognition::RecognitionProfile profile;
  ASSERT_OK_AND_ASSIGN(profile, SaveTrainingProfile(path, 0.6));
  auto scored = [&](double margin) { return ScoredAnswer(profile, margin); };
  for (const int earlier : {0, editor::kMaxRefusalsInARow - 1}) {
    SCOPED_TRACE(std::to_string(earlier) + " earlier refusals");
    const std::string tries = tries_.filePath("tries-" + QString::number(earlier)).toStdString();
    {
      editor::LoginThrottle earlierRun(tries);
      for (int i = 0; i < earlier; ++i) earlierRun.Refused();
    }
    auto attempt = std::make_unique<editor::LoginAttempt>(path, tries, [this](const Message& thin) {
      sent_.push_back(thin);
      return platform::B_OK;
    });
    Type(*attempt, "riverbend", UserRhythm());
    ASSERT_EQ(attempt->Answer(scored(-0.20)).kind, Kind::kAnotherTyping);
    Type(*attempt, attempt->AskedWord(), UserRhythm());
    const Kind kind = GetParam().kind == Kind::kEnded && earlier + 1 == editor::kMaxRefusalsInARow
                          ? Kind::kLocksOut
                          : GetParam().kind;
    EXPECT_EQ(attempt->Answer(scored(GetParam().last_margin)).kind, kind);
    const bool granted = GetParam().kind == Kind::kGranted;
    const bool locked = kind == Kind::kLocksOut;
    EXPECT_EQ(attempt->Throttle().RefusalsInARow(), granted || locked ? 0 : earlier + 1);
    EXPECT_TRUE(LockedOutJustNow(attempt->Throttle(), locked));
  }
}

INSTANTIATE_TEST_SUITE_P(Verdicts, DecidedLaterTest,
                         ::testing::Values(DecidedLater{"Granted", 0.30, Kind::kGranted},
                                           DecidedLater{"Refused", -0.40, Kind::kEnded}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace editor_test
