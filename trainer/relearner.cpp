#include "trainer/relearner.h"

#include <cstdio>

#include "platform/bus/message_runner.h"
#include "platform/bus/messenger.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "trainer/adaptive_requests.h"
#include "typing/gui/server_send.h"
#include "typing/pending_learning.h"
#include "typing/recognition/profile_file.h"
#include "typing/recognition_choice.h"
#include "typing/stored_network.h"

namespace trainer {
namespace {

constexpr uint32_t kRelearnSent = platform::FourCC("kRLS");
constexpr uint32_t kRelearnTimedOut = platform::FourCC("kRLT");
constexpr uint32_t kRelearnServerOwner = platform::FourCC("kRLO");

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

Relearner::Relearner(std::string profile_path, Done done)
    : profile_path_(std::move(profile_path)), done_(std::move(done)) {}

Relearner::~Relearner() = default;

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
  platform::Message less;
  const platform::Status built = BuildAdaptiveLearnRequest(*learning, &less);
  if (built.ok()) {
    // Should the relearn be given up and its network stored all the same, the profile follows
    // that network by this mark.
    recognition::RecognitionProfile planned = choice.profile;
    recognition::AdoptRelearnedNetwork(planned, learning->figures, {});
    if (const platform::Status marked = typing::SavePendingLearning(profile_path_, planned);
        !marked.ok())
      std::fprintf(stderr, "clavito: the pending relearn was not marked: %s\n",
                   marked.message().c_str());
  }
  const platform::status_t status =
      built.ok() ? platform::Messenger(protocol::COGITRON_SIG)
                       .SendMessageAsync(less, platform::Messenger(this), kRelearnSent)
                 : built.code();
  if (status != platform::B_OK)
    return platform::Status(status, "the learning request could not be sent");
  pending_.emplace();
  pending_->figures = learning->figures;
  pending_->profile = std::move(choice.profile);
  return platform::Status();
}

void Relearner::MessageReceived(platform::Message& message) {
  switch (message.what) {
    case kRelearnSent:
      Acknowledged(message);
      break;
    case kRelearnTimedOut: {
      int32_t attempt = 0;
      message.FindInt32("attempt", &attempt);
      if (pending_ && attempt == attempt_)
        Finish(RelearnOutcome::kTimedOut, {}, pending_->server);
      break;
    }
    case kRelearnServerOwner: {
      std::string team;
      message.FindString(platform::roster::kWatchTeamField, &team);
      if (pending_ && pending_->acknowledged && team != pending_->server)
        Finish(RelearnOutcome::kServerLeft);
      break;
    }
    default:
      Handler::MessageReceived(message);
  }
}

void Relearner::Acknowledged(const platform::Message& outcome) {
  if (!pending_ || pending_->acknowledged) return;
  switch (typing::ResultOf(outcome)) {
    case typing::SendResult::kAcknowledged:
      break;
    case typing::SendResult::kNotAnswering:
      // A stopped server may read the request later, and run it.
      Finish(RelearnOutcome::kNotAnswering, {},
             platform::roster::OwnerOf(protocol::COGITRON_SIG));
      return;
    default:
      Finish(RelearnOutcome::kRefused, "no acknowledgement");
      return;
  }
  pending_->acknowledged = true;
  // Watch first, then read the owner: every later change is seen.
  watch_ = platform::roster::WatchName(protocol::COGITRON_SIG, platform::Messenger(this),
                                       kRelearnServerOwner);
  pending_->server = platform::roster::OwnerOf(protocol::COGITRON_SIG);
  const int32_t attempt = ++attempt_;
  platform::Message timeout(kRelearnTimedOut);
  timeout.AddInt32("attempt", attempt);
  platform::PostAfter(platform::Messenger(this), std::move(timeout),
                      platform::bigtime_t(timeout_ms_) * 1000);
  if (pending_->server.empty()) Finish(RelearnOutcome::kServerLeft);
}

void Relearner::Answered(const platform::Message& answer) {
  if (!pending_) return;
  if (answer.what == protocol::MSG_LEARN_OK) {
    std::string detail;
    const RelearnOutcome outcome = AdoptNewNetwork(&detail);
    Finish(outcome, detail);
    return;
  }
  Finish(RelearnOutcome::kRefused, protocol::ErrorText(answer));
}

RelearnOutcome Relearner::AdoptNewNetwork(std::string* detail) {
  const platform::Result<std::string> identity = typing::StoredNetworkIdentity();
  if (!identity.ok() && detail) *detail = identity.status().message();
  if (!identity.ok()) return RelearnOutcome::kNotSaved;
  const std::string& network = *identity;
  // Rows admitted while the server learned are kept: the profile is read again, and only
  // the figures that normalised the new network's inputs and its name change.
  recognition::RecognitionProfile profile = pending_->profile;
  platform::Result<std::optional<recognition::RecognitionProfile>> now = recognition::LoadProfile(profile_path_);
  if (now.ok() && *now && (*now)->network == profile.network)
    profile = std::move(**now);
  recognition::AdoptRelearnedNetwork(profile, pending_->figures, network);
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
  watch_.reset();
  ++attempt_;
  if (done_) done_(outcome, detail, server);
}

}  // namespace trainer
