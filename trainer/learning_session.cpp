#include "trainer/learning_session.h"

#include "platform/bus/message_runner.h"
#include "platform/bus/messenger.h"
#include "platform/gui/alert.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "trainer/adaptive_requests.h"
#include "trainer/clav_texts.h"
#include "trainer/clav_window.h"
#include "typing/server_error_text.h"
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

const char* SendFailureText(typing::SendResult result, const char* otherwise) {
  switch (result) {
    case typing::SendResult::kLaunchFailed:
      return CantLaunch;
    case typing::SendResult::kNotAnswering:
      return kNotAnswering;
    default:
      return otherwise;
  }
}

typing::ConversationCodes Codes() {
  typing::ConversationCodes codes;
  codes.learn_sent = kLearnSent;
  codes.think_sent = kTestSent;
  codes.owner = kServerOwnerChanged;
  codes.bound = kLearningWaitOver;
  // A learning the server has not answered in its worst-case time will not be answered; a
  // test's answer comes at once or never, and "Cancel" ends its wait.
  codes.learn_bound = protocol::kWorstLearningSeconds * 1'000'000;
  return codes;
}

}  // namespace

LearningSession::LearningSession(AdaptiveRecognition* adaptive, std::string profile_path,
                                 Note note)
    : adaptive_(adaptive), note_(std::move(note)), conversation_(Codes(), kServerRelaunched) {
  relearner_ = std::make_unique<Relearner>(
      std::move(profile_path),
      [this](RelearnOutcome outcome, const std::string& detail, const std::string& server) {
        if (outcome != RelearnOutcome::kRelearned)
          Log(std::string("the background relearn failed (") + RelearnOutcomeText(outcome) +
              (detail.empty() ? "" : ": ") + detail + ")");
        // Its late answer must not be taken for the answer of a learning of the windows.
        conversation_.OweLearningAnswer(server);
      },
      [this](const std::string& line) { Log(line); });
}

LearningSession::~LearningSession() = default;

void LearningSession::Open() {
  if (Looper() == nullptr) return;
  Looper()->AddHandler(relearner_.get());
  progress_ = new TempWindow("bonjour", platform::Messenger(this));
  conversation_.Join(Looper(), [this](RequestKind kind, const typing::ConversationStep& step) {
    Show(kind, step);
  });
}

void LearningSession::UseTransportForTests(std::unique_ptr<typing::ServerTransport> transport) {
  conversation_.UseTransport(std::move(transport));
}

void LearningSession::MessageReceived(Message& message) {
  switch (message.what) {
    case protocol::MSG_LEARN_OK:
    case protocol::MSG_THINK_OK:
    case protocol::MSG_ERROR:
      Answered(message);
      break;
    case kNextNetwork: {
      int32_t wait = 0;
      message.FindInt32("wait", &wait);
      SendNextNetwork(wait);
      break;
    }
    case kCancelWait:
      // Between two of an ensemble's learnings nothing is with the server.
      if (between_networks_) {
        between_networks_ = false;
        WaitEnded(RequestKind::kLearn, nullptr);
        break;
      }
      // The server may still run the request: a learning's answer is then owed, a test's is
      // told apart by its vectors.
      if (WaitingForAnswer()) {
        const RequestKind kind = conversation_.Kind();
        conversation_.GiveUp(true);
        WaitEnded(kind, nullptr);
      }
      break;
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
  const platform::Result<Message> request = adaptive_->PrepareLearnRequest(book, inputs);
  if (!request.ok())
    return Status(request.status().code(), std::string(kNoFigures) + request.status().message());
  return Send(RequestKind::kLearn, *request);
}

Status LearningSession::StartTest(const typing::PatternBook& book, int32_t inputs) {
  if (Busy()) return Status(platform::B_BUSY, "a request is with the server already");
  if (Relearning()) return Status(platform::B_BUSY, kRelearnRunning);
  AdaptiveRecognition::PreparedTest prepared = adaptive_->PrepareTestRequest(book, inputs);
  if (const auto* unusable = std::get_if<typing::UnusableProfile>(&prepared)) {
    Log(unusable->why);
    return Status(platform::B_BAD_DATA, typing::kUnusableProfileText);
  }
  if (const auto* failed = std::get_if<Status>(&prepared)) return Status(failed->code(), kNoFigures);
  return Send(RequestKind::kThink, std::get<Message>(prepared));
}

Status LearningSession::Send(RequestKind kind, const Message& request) {
  // Nothing could be sent: the same as a missing acknowledgement, at once.
  Show(kind, conversation_.Send(kind, request));
  return Status();
}

void LearningSession::Show(RequestKind kind, const typing::ConversationStep& step) {
  using Step = typing::ConversationStep::Kind;
  switch (step.kind) {
    case Step::kAcknowledged:
      Acknowledged(kind, step.server_gone);
      break;
    case Step::kNotAcknowledged:
      NotAcknowledged(kind, step.send);
      break;
    case Step::kServerLeft:
      // The server that had the request is gone: nothing of it will answer.
      WaitEnded(kind, kServerLeft);
      break;
    case Step::kTimedOut:
      // The server may still answer it some day: that answer is owed and decides nothing.
      WaitEnded(kind, kLearningTooLong);
      break;
    case Step::kNothing:
      break;
  }
}

void LearningSession::Acknowledged(RequestKind kind, bool server_gone) {
  // The view is in the test phase before a wait that ends at once returns it; the test slot
  // was sent, and is done with. The ensemble's later requests find it there already.
  if (kind == RequestKind::kLearn ? adaptive_->NetworksLearned() == 0 : !adaptive_->TestUnderWay())
    TellView(kind == RequestKind::kLearn ? kLearningAcknowledged : kTestSendDone);
  Postage(kind == RequestKind::kLearn ? Waiting_State : Waiting_State2);
  // The server left between its acknowledgement and now: nothing of it will answer.
  if (server_gone) WaitEnded(kind, kServerLeft);
}

void LearningSession::NotAcknowledged(RequestKind kind, typing::SendResult result) {
  // A later request of the ensemble's found the progress window shown, and the view in the
  // test phase.
  HideProgress();
  if (kind == RequestKind::kLearn) {
    const bool in_test_phase = adaptive_->NetworksLearned() > 0;
    adaptive_->ForgetPendingEnrolment();
    Tell(SendFailureText(result, kInvalidLearnReply));
    if (in_test_phase) TellView(kLearningFailed);
    return;
  }
  adaptive_->ForgetTest();  // a step-up test it belonged to ends undecided
  Tell(SendFailureText(result, kInvalidTestReply));
  // The test slot was not sent: it is done with all the same.
  TellView(kTestSendDone);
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
    if (conversation_.TakeOwedAnswer(sender)) {
      Log("ignored the late answer of a learning given up");
      if (answer.what == protocol::MSG_LEARN_OK) adaptive_->FollowGivenUpLearning();
      return;
    }
    // A relearn never runs beside a request of the windows (see RelearnRequested).
    if (relearner_->Pending()) {
      relearner_->Answered(answer);
      return;
    }
  }
  const RequestKind kind = conversation_.Kind();
  if (!conversation_.TakeAnswer(answer)) {
    // A late answer to a request given up, or a second answer: it decides nothing, but the
    // network it announces may be the one of a learning or relearn given up.
    Log("ignored an answer that belongs to no request in flight");
    if (answer.what == protocol::MSG_LEARN_OK) adaptive_->FollowGivenUpLearning();
    return;
  }
  switch (answer.what) {
    case protocol::MSG_LEARN_OK:
      Learned();
      break;
    case protocol::MSG_THINK_OK:
      TestDecided(answer);
      break;
    case protocol::MSG_ERROR:
      HideProgress();
      Refused(answer, kind);
      break;
  }
}

void LearningSession::Learned() {
  const Status enrolled = adaptive_->EnrolLearnedNetwork();
  if (enrolled.ok() && adaptive_->MoreNetworksToLearn()) {
    // The progress window and its "Cancel" stay for the ensemble's next learning.
    between_networks_ = true;
    Message next(kNextNetwork);
    next.AddInt32("wait", ++next_wait_);
    platform::PostAfter(platform::Messenger(this), std::move(next),
                        next_network_delay_ ? next_network_delay_() : DelayBeforeNextNetwork());
    return;
  }
  HideProgress();
  if (!enrolled.ok()) Tell(kProfileNotSaved + enrolled.message());
  Tell(LearningOK, kLearnedButton);
  if (adaptive_->FirstSittingEnrolled()) Tell(kMoreSittings);
  if (main_ != nullptr) main_->PostMessage(kShowRhythm);
}

void LearningSession::SendNextNetwork(int32_t wait) {
  if (!between_networks_ || wait != next_wait_) return;
  between_networks_ = false;
  const platform::Result<Message> request = adaptive_->NextLearnRequest();
  if (!request.ok()) {
    WaitEnded(RequestKind::kLearn, kInvalidLearnReply);
    return;
  }
  Show(RequestKind::kLearn, conversation_.Send(RequestKind::kLearn, *request));
}

void LearningSession::TestDecided(const Message& thok) {
  const TestVerdict verdict = adaptive_->DecideTest(thok);
  if (verdict == TestVerdict::kAskNextNetwork) {
    // The progress window stays while the ensemble's next network thinks.
    const platform::Result<Message> request = adaptive_->NextTestRequest();
    if (request.ok()) {
      Show(RequestKind::kThink, conversation_.Send(RequestKind::kThink, *request));
      return;
    }
    adaptive_->ForgetTest();
    HideProgress();
    Tell(kInvalidTestReply);
    return;
  }
  HideProgress();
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
    case TestVerdict::kAskNextNetwork:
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

void LearningSession::WaitEnded(RequestKind kind, const char* text) {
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
  if (conversation_.InFlight() || between_networks_ || relearner_->Pending()) {
    Log("a request is with the server; the relearn waits for the next login");
    return;
  }
  const platform::Status started = relearner_->Start();
  if (!started.ok()) Log("no relearn: " + started.message());
}

void LearningSession::Log(const std::string& line) const {
  if (note_) note_(line);
}

}  // namespace trainer
