#include "trainer/relearner.h"

#include "platform/bus/message_runner.h"
#include "platform/bus/messenger.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "trainer/adaptive_requests.h"
#include "typing/pending_learning.h"
#include "typing/recognition/profile_file.h"
#include "typing/recognition_choice.h"
#include "typing/stored_network.h"

namespace trainer {
namespace {

constexpr uint32_t kRelearnSent = platform::FourCC("kRLS");
constexpr uint32_t kRelearnTimedOut = platform::FourCC("kRLT");
constexpr uint32_t kRelearnServerOwner = platform::FourCC("kRLO");
constexpr uint32_t kRelearnNext = platform::FourCC("kRLX");

typing::ConversationCodes Codes() {
  typing::ConversationCodes codes;
  codes.learn_sent = kRelearnSent;
  codes.owner = kRelearnServerOwner;
  codes.bound = kRelearnTimedOut;
  codes.learn_bound = platform::bigtime_t(kRelearnTimeoutMs) * 1000;
  return codes;
}

}  // namespace

const char* RelearnOutcomeText(RelearnOutcome outcome) {
  switch (outcome) {
    case RelearnOutcome::kRelearned:
      return "relearned";
    case RelearnOutcome::kRefused:
      return "the server refused the learning request";
    case RelearnOutcome::kNotAnswering:
      return "the server did not acknowledge the learning request in time";
    case RelearnOutcome::kTimedOut:
      return "the server did not answer in time";
    case RelearnOutcome::kServerLeft:
      return "the server left the session bus before it answered";
    case RelearnOutcome::kNotSaved:
      return "the profile could not be tied to the new network";
  }
  return "unknown outcome";
}

Relearner::Relearner(std::string profile_path, Done done, Note note)
    : profile_path_(std::move(profile_path)),
      done_(std::move(done)),
      note_(std::move(note)),
      conversation_(Codes(), 0) {}

Relearner::~Relearner() = default;

void Relearner::SetTimeoutForTests(int ms) {
  conversation_.SetBound(typing::RequestKind::kLearn, platform::bigtime_t(ms) * 1000);
}

platform::Status Relearner::Start() {
  if (pending_) return platform::Status(platform::B_BUSY, "a relearn is pending");
  typing::RecognitionChoice choice = typing::ChooseRecognitionForStoredNetwork(profile_path_);
  if (choice.recogniser != typing::Recogniser::kAdaptive)
    return platform::Status(platform::B_ENTRY_NOT_FOUND,
                            choice.why.empty() ? "no recognition profile belongs to the stored network"
                                               : choice.why);
  platform::Result<recognition::AdaptiveLearning> learning =
      recognition::PrepareLearning(choice.profile.book);
  if (!learning.ok()) return learning.status();
  conversation_.Join(Looper(), [this](typing::RequestKind, const typing::ConversationStep& step) {
    if (pending_) Show(step);
  });
  pending_.emplace();
  pending_->learning = std::move(learning).value();
  pending_->profile = std::move(choice.profile);
  MarkNext();
  const platform::Status sent = SendNext();
  if (!sent.ok()) pending_.reset();
  return sent;
}

void Relearner::MarkNext() const {
  // Should the relearn be given up and its network stored all the same, the profile follows
  // that network by this mark.
  recognition::RecognitionProfile planned = pending_->profile;
  recognition::AdoptRelearnedNetwork(planned, pending_->learning.figures, {});
  if (const platform::Status marked =
          typing::SavePendingLearning(profile_path_, planned, pending_->learned);
      !marked.ok() && note_)
    note_("the pending relearn was not marked: " + marked.message());
}

platform::Status Relearner::SendNext() {
  platform::Result<platform::Message> less = BuildAdaptiveLearnRequest(pending_->learning);
  if (!less.ok()) return platform::Status(less.status().code(), "the learning request could not be sent");
  const typing::ConversationStep sent = conversation_.Send(typing::RequestKind::kLearn, *less);
  if (sent.kind == typing::ConversationStep::Kind::kNotAcknowledged)
    return platform::Status(sent.status, "the learning request could not be sent");
  return platform::Status();
}

void Relearner::MessageReceived(platform::Message& message) {
  switch (message.what) {
    case protocol::MSG_LEARN_OK:
    case protocol::MSG_ERROR:
      Answered(message);
      break;
    case kRelearnNext: {
      int32_t wait = 0;
      message.FindInt32("wait", &wait);
      if (!pending_ || wait != next_wait_ || conversation_.InFlight()) break;
      if (const platform::Status sent = SendNext(); !sent.ok())
        Finish(RelearnOutcome::kRefused, sent.message());
      break;
    }
    default:
      Handler::MessageReceived(message);
  }
}

void Relearner::Show(const typing::ConversationStep& step) {
  using Kind = typing::ConversationStep::Kind;
  switch (step.kind) {
    case Kind::kAcknowledged:
      if (step.server_gone) Finish(RelearnOutcome::kServerLeft);
      break;
    case Kind::kNotAcknowledged:
      // A stopped server may read the request later, and run it.
      if (step.send == typing::SendResult::kNotAnswering)
        Finish(RelearnOutcome::kNotAnswering, {}, step.server);
      else
        Finish(RelearnOutcome::kRefused, "no acknowledgement");
      break;
    case Kind::kServerLeft:
      Finish(RelearnOutcome::kServerLeft);
      break;
    case Kind::kTimedOut:
      Finish(RelearnOutcome::kTimedOut, {}, step.server);
      break;
    case Kind::kNothing:
      break;
  }
}

void Relearner::Answered(const platform::Message& answer) {
  if (!pending_ || !conversation_.TakeAnswer(answer)) return;
  if (answer.what == protocol::MSG_LEARN_OK) {
    const platform::Result<std::string> identity = typing::StoredNetworkIdentity();
    if (!identity.ok()) {
      Finish(RelearnOutcome::kNotSaved, identity.status().message());
      return;
    }
    pending_->learned.push_back(*identity);
    if (pending_->learned.size() < std::size_t(recognition::kEnsembleNetworks)) {
      // At once: the network just stored is accounted for, not one of a relearn given up.
      MarkNext();
      // The ensemble's next network, in a later second (its own initial weights).
      platform::Message next(kRelearnNext);
      next.AddInt32("wait", ++next_wait_);
      platform::PostAfter(platform::Messenger(this), std::move(next),
                          next_network_delay_.value_or(DelayBeforeNextNetwork()));
      return;
    }
    std::string detail;
    const RelearnOutcome outcome = AdoptNewNetwork(&detail);
    Finish(outcome, detail);
    return;
  }
  Finish(RelearnOutcome::kRefused, protocol::ErrorText(answer));
}

RelearnOutcome Relearner::AdoptNewNetwork(std::string* detail) {
  // Rows admitted while the server learned are kept: the profile is read again, and only
  // the figures that normalised the new networks' inputs and their names change.
  recognition::RecognitionProfile profile = pending_->profile;
  platform::Result<std::optional<recognition::RecognitionProfile>> now = recognition::LoadProfile(profile_path_);
  if (now.ok() && *now && (*now)->networks == profile.networks)
    profile = std::move(**now);
  recognition::AdoptRelearnedNetwork(profile, pending_->learning.figures, pending_->learned);
  if (const platform::Status saved = recognition::SaveProfile(profile_path_, profile); !saved.ok()) {
    if (detail) *detail = saved.message();
    return RelearnOutcome::kNotSaved;
  }
  (void)typing::SettlePendingLearning(profile_path_, profile);
  return RelearnOutcome::kRelearned;
}

void Relearner::Finish(RelearnOutcome outcome, const std::string& detail,
                       const std::string& server) {
  pending_.reset();
  conversation_.GiveUp(false);
  if (done_) done_(outcome, detail, server);
}

}  // namespace trainer
