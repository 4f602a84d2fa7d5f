#include "trainer/learning_session.h"

#include <cstdio>

#include "platform/bus/message_runner.h"
#include "platform/bus/messenger.h"
#include "platform/gui/alert.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "trainer/clav_texts.h"
#include "typing/server_error_text.h"
#include "trainer/clav_window.h"
#include "typing/recognition_choice.h"
#include "typing/step_up_text.h"
#include "typing/window_codes.h"

namespace trainer {
namespace {

using platform::Message;
using platform::Status;

void Tell(const std::string& text, const char* button = "OK") {
  platform::gui::Alert(kAlertTitle, text, button, nullptr, nullptr,
                       platform::gui::B_WIDTH_AS_USUAL, platform::gui::B_INFO_ALERT)
      .Go();
}

const char* SendFailureText(const Message& outcome, const char* otherwise) {
  switch (typing::ResultOf(outcome)) {
    case typing::SendResult::kLaunchFailed:
      return CantLaunch;
    case typing::SendResult::kNotAnswering:
      return kNotAnswering;
    default:
      return otherwise;
  }
}

}  // namespace

LearningSession::LearningSession(AdaptiveRecognition* adaptive, std::string profile_path)
    : adaptive_(adaptive), send_(kServerRelaunched) {
  relearner_ = std::make_unique<Relearner>(
      std::move(profile_path),
      [this](RelearnOutcome outcome, const std::string& detail, const std::string& server) {
        if (outcome != RelearnOutcome::kRelearned)
          std::fprintf(stderr, "clavito: the background relearn failed (%s%s%s)\n",
                       RelearnOutcomeText(outcome), detail.empty() ? "" : ": ", detail.c_str());
        // Its late answer must not be taken for the answer of a learning of the windows.
        request_.OweLearningAnswer(server);
      });
}

LearningSession::~LearningSession() = default;

void LearningSession::Open() {
  if (Looper() == nullptr) return;
  Looper()->AddHandler(relearner_.get());
  progress_ = new TempWindow("bonjour", platform::Messenger(this));
  watch_ = platform::roster::WatchName(protocol::COGITRON_SIG, platform::Messenger(this),
                                       kServerOwnerChanged);
}

void LearningSession::MessageReceived(Message& message) {
  switch (message.what) {
    case kLearnSent:
      LearningSent(message);
      break;
    case kTestSent:
      TestSent(message);
      break;
    case kServerRelaunched:
      send_.Launched(message);
      break;
    case kServerOwnerChanged:
      ServerOwnerChanged(message);
      break;
    case kCancelWait:
      // The server may still run the request: a learning's answer is then owed, a test's is
      // told apart by its vectors.
      if (WaitingForAnswer()) GiveUpWait(true, nullptr);
      break;
    case kLearningWaitOver: {
      int32_t wait = 0;
      message.FindInt32(kWaitField, &wait);
      LearningWaitOver(wait);
      break;
    }
    default:
      Handler::MessageReceived(message);
  }
}

Status LearningSession::StartLearning(const typing::PatternBook& book, int32_t inputs) {
  if (Busy()) return Status(platform::B_BUSY, "a request is with the server already");
  // A network that never saw an impostor cannot tell anyone from the user: it would let
  // everybody in.
  if (book.Impostors() == 0) return Status(platform::B_BAD_VALUE, kNeedImpostors);
  // Rows recorded for the adaptive recogniser may exceed what the plain one learns from.
  if (!adaptive_->Enabled() && book.Scheme() > typing::kBookRows)
    return Status(platform::B_BAD_VALUE, kPlainBookTooLarge);
  // A relearn for the editor is with the server: its answer must not be taken for ours.
  if (Relearning()) return Status(platform::B_BUSY, kRelearnRunning);
  Message request;
  const Status built = adaptive_->PrepareLearnRequest(book, inputs, &request);
  if (!built.ok()) return Status(built.code(), std::string(kNoFigures) + built.message());
  return Send(RequestKind::kLearn, request, kLearnSent);
}

Status LearningSession::StartTest(const typing::PatternBook& book, int32_t inputs) {
  if (Busy()) return Status(platform::B_BUSY, "a request is with the server already");
  if (Relearning()) return Status(platform::B_BUSY, kRelearnRunning);
  Message request;
  const Status built = adaptive_->PrepareTestRequest(book, inputs, &request);
  if (built.code() == platform::B_BAD_DATA) return built;  // the unusable profile's text
  if (!built.ok()) return Status(built.code(), kNoFigures);
  return Send(RequestKind::kTest, request, kTestSent);
}

Status LearningSession::Send(RequestKind kind, const Message& request, uint32_t outcome_what) {
  // A test remembers the vectors it sends, to know its answer by their echo.
  std::vector<std::vector<double>> sent_vectors;
  if (kind == RequestKind::kTest) {
    platform::Result<protocol::ThinkRequest> decoded = protocol::DecodeThinkRequest(request);
    if (decoded.ok()) sent_vectors = decoded->inputs.ToVectors();
  }
  request_.Sent(kind, std::move(sent_vectors));
  const platform::status_t sent = send_.Send(request, platform::Messenger(this), outcome_what);
  if (sent == platform::B_OK) return Status();
  // Nothing could be sent: the same as a missing acknowledgement, at once.
  Message failed(outcome_what);
  failed.AddInt32(platform::kOutcomeStatusField, sent);
  if (kind == RequestKind::kTest)
    TestSent(failed);
  else
    LearningSent(failed);
  return Status();
}

bool LearningSession::TakeAcknowledgement(const Message& outcome) {
  const typing::SendResult result = typing::ResultOf(outcome);
  const platform::team_id server = platform::roster::OwnerOf(protocol::COGITRON_SIG);
  if (result == typing::SendResult::kAcknowledged) {
    request_.Acknowledged(server);
    return true;
  }
  // Timed out, the request may still be read by a stopped server, which then answers it.
  request_.GiveUp(server, result == typing::SendResult::kNotAnswering);
  return false;
}

void LearningSession::LearningSent(const Message& outcome) {
  if (!request_.InFlight() || request_.Kind() != RequestKind::kLearn)
    return;  // already answered or given up
  if (!TakeAcknowledgement(outcome)) {
    adaptive_->ForgetPendingEnrolment();
    Tell(SendFailureText(outcome, kInvalidLearnReply));
    return;
  }
  // The view is in the test phase before a wait that ends at once returns it.
  TellView(kLearningAcknowledged);
  StartWaiting(Waiting_State);
}

void LearningSession::TestSent(const Message& outcome) {
  if (!request_.InFlight() || request_.Kind() != RequestKind::kTest) return;
  const bool acknowledged = TakeAcknowledgement(outcome);
  if (!acknowledged) {
    adaptive_->ForgetTest();  // a step-up test it belonged to ends undecided
    Tell(SendFailureText(outcome, kInvalidTestReply));
  }
  // The test slot was sent, or not: either way it is done with.
  TellView(kTestSendDone);
  if (acknowledged) StartWaiting(Waiting_State2);
}

void LearningSession::StartWaiting(const char* text) {
  ++wait_number_;
  if (request_.Kind() == RequestKind::kLearn) {
    // A learning the server has not answered in its worst-case time will not be answered.
    Message over(kLearningWaitOver);
    over.AddInt32(kWaitField, wait_number_);
    platform::PostAfter(platform::Messenger(this), std::move(over), learning_wait_bound_);
  }
  Postage(text);
  // The server left between its acknowledgement and now: nothing of it will answer.
  if (request_.Server().empty()) GiveUpWait(false, kServerLeft);
}

void LearningSession::Postage(const std::string& text) {
  if (progress_ == nullptr) return;
  // Over the main window's content, where it hides neither the menu bar nor other windows.
  if (main_ != nullptr) progress_->CenterIn(main_->ContentFrame());
  progress_->Show();
  Message progress(typing::MSG_PROGRESS_TEXT);
  progress.AddString("Texte", text);
  progress_->PostMessage(std::move(progress));
}

void LearningSession::HideProgress() {
  if (progress_ != nullptr && !progress_->IsHidden()) progress_->Hide();
}

void LearningSession::Answered(const Message& answer) {
  const std::string& sender = answer.ReturnAddress();
  if (answer.what == protocol::MSG_LEARN_OK || answer.what == protocol::MSG_ERROR) {
    if (request_.TakeOwedAnswer(sender)) {
      std::fprintf(stderr, "clavito: ignored the late answer of a learning given up\n");
      if (answer.what == protocol::MSG_LEARN_OK) adaptive_->FollowGivenUpLearning();
      return;
    }
    // A relearn never runs beside a request of the windows (see RelearnRequested).
    if (relearner_->Pending()) {
      relearner_->Answered(answer);
      return;
    }
  }
  const RequestKind kind = request_.Kind();
  if (!request_.TakeAnswer(answer, sender)) {
    // A late answer to a request given up, or a second answer: it decides nothing, but the
    // network it announces may be the one of a learning or relearn given up.
    std::fprintf(stderr, "clavito: ignored an answer that belongs to no request in flight\n");
    if (answer.what == protocol::MSG_LEARN_OK) adaptive_->FollowGivenUpLearning();
    return;
  }
  HideProgress();
  switch (answer.what) {
    case protocol::MSG_LEARN_OK:
      Learned();
      break;
    case protocol::MSG_THINK_OK:
      TestDecided(answer);
      break;
    case protocol::MSG_ERROR:
      Refused(answer, kind);
      break;
  }
}

void LearningSession::Learned() {
  const Status enrolled = adaptive_->EnrolLearnedNetwork();
  if (!enrolled.ok()) Tell(kProfileNotSaved + enrolled.message());
  Tell(LearningOK, kLearnedButton);
  if (adaptive_->FirstSittingEnrolled()) Tell(kMoreSittings);
  if (main_ != nullptr) main_->PostMessage(kShowRhythm);
}

void LearningSession::TestDecided(const Message& thok) {
  const TestVerdict verdict = adaptive_->DecideTest(thok);
  // Drawn before the verdict's alert, which may lie over the "Rhythm" window.
  if (main_ != nullptr) main_->RhythmChanged();
  switch (verdict) {
    case TestVerdict::kGranted:
      Tell(kGranted, kGrantedButton);
      break;
    case TestVerdict::kDenied:
      Tell(kDenied, kDeniedButton);
      break;
    case TestVerdict::kAnotherTyping:
      Tell(typing::AnotherTypingText(adaptive_->NextTestWord()));
      break;
  }
}

void LearningSession::Refused(const Message& boko, RequestKind kind) {
  adaptive_->ForgetPendingEnrolment();
  adaptive_->ForgetTest();
  Tell(typing::ServerErrorText(boko), kErrorButton);
  HideProgress();
  if (kind == RequestKind::kLearn) TellView(kLearningFailed);
}

void LearningSession::ServerOwnerChanged(const Message& message) {
  std::string team;
  message.FindString(platform::roster::kWatchTeamField, &team);
  if (!WaitingForAnswer() || team == request_.Server()) return;
  // The server that had the request is gone: nothing of it will answer.
  GiveUpWait(false, kServerLeft);
}

void LearningSession::LearningWaitOver(int32_t wait) {
  if (!WaitingForAnswer() || wait != wait_number_ || request_.Kind() != RequestKind::kLearn)
    return;
  // The server may still answer it some day: that answer is owed and decides nothing.
  GiveUpWait(true, kLearningTooLong);
}

void LearningSession::GiveUpWait(bool server_may_answer, const char* text) {
  const RequestKind kind = request_.Kind();
  const std::string server = request_.Server();
  request_.GiveUp(server, server_may_answer);
  adaptive_->ForgetPendingEnrolment();
  adaptive_->ForgetTest();
  HideProgress();
  if (text != nullptr) Tell(text);
  if (kind == RequestKind::kLearn) TellView(kLearningFailed);
}

void LearningSession::TellView(uint32_t what) const {
  if (main_ != nullptr && main_->View() != nullptr)
    platform::Messenger(main_->View()).SendMessage(what);
}

void LearningSession::RelearnRequested() {
  // One request with the server at a time: the windows' own request goes first, and the
  // editor asks again after its next accepted login.
  if (request_.InFlight() || relearner_->Pending()) {
    std::fprintf(stderr,
                 "clavito: a request is with the server; the relearn waits for the next login\n");
    return;
  }
  const platform::Status started = relearner_->Start();
  if (!started.ok()) std::fprintf(stderr, "clavito: no relearn: %s\n", started.message().c_str());
}

}  // namespace trainer
