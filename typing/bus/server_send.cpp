/*
 * Gets a request to the server and classifies what came of it. Send posts directly when the server
 * is listed or launching is off; otherwise it starts a launch and keeps the request in kept_ until
 * the owner hands the launch outcome to Launched, which sends it or posts a failure under the same
 * reply code. ResultOf reads either kind of outcome. Answers take a separate path, through filters
 * that steer them to the handler owning the requests.
 */
#include "typing/bus/server_send.h"

#include <algorithm>

#include "platform/bus/roster.h"
#include "platform/bus/looper.h"
#include "platform/bus/message_filter.h"
#include "platform/bus/message_runner.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "typing/bus/lancement_app.h"

namespace typing {

platform::status_t ServerSend::Send(const platform::Message& request,
                                    const platform::Messenger& replyTo, uint32_t replyWhat) {
  // There is room for one kept request: a new send drops the one still waiting for a launch.
  kept_.reset();
  if (launched_what_ == 0 || !platform::roster::GetAppList(protocol::COGITRON_SIG).empty())
    return platform::Messenger(protocol::COGITRON_SIG)
        .SendMessageAsync(request, replyTo, replyWhat, ReplyTimeout());
  // The launch goes to the handler that waits for the outcome, which hands it back here.
  const platform::status_t launching = LancementApp(replyTo, launched_what_);
  // Nothing is kept on this path, so the returned status is the caller's whole report.
  if (launching != platform::B_OK) return launching;
  kept_ = Kept{request, replyTo, replyWhat};
  return platform::B_OK;
}

void ServerSend::Launched(const platform::Message& outcome) {
  if (!kept_) return;  // cancelled, or a launch of someone else's
  // Emptied before sending, so a second launch outcome finds nothing and cannot send the request
  // twice.
  Kept kept = std::move(*kept_);
  kept_.reset();
  platform::status_t status = platform::B_ERROR;
  if (LaunchSucceeded(outcome)) {
    status = platform::Messenger(protocol::COGITRON_SIG)
                 .SendMessageAsync(kept.request, kept.replyTo, kept.replyWhat, ReplyTimeout());
    if (status == platform::B_OK) return;
  } else {
    int32_t launched = platform::B_ERROR;
    outcome.FindInt32(platform::roster::kLaunchStatusField, &launched);
    // The failure message must not carry B_OK as its status.
    status = launched == platform::B_OK ? platform::B_ERROR : launched;
  }
  platform::Message failed(kept.replyWhat);
  failed.AddInt32(platform::kOutcomeStatusField, status);
  // Tells a failed launch from a failed send after a good launch. ResultOf tests this flag first,
  // so a launch that ended in B_TIMED_OUT reads as kLaunchFailed, not kNotAnswering.
  failed.AddBool(kLaunchFailedField, !LaunchSucceeded(outcome));
  kept.replyTo.SendMessage(failed);
}

platform::bigtime_t ServerSend::ReplyTimeout() const {
  if (!deadline_) return platform::kDefaultReplyTimeout;
  // A deadline 1.5 s ahead gives 1500000; one passed 2 ms ago gives -2000, which is raised to 0.
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
      *deadline_ - std::chrono::steady_clock::now());
  // Past the deadline: the send times out at once, as a missing acknowledgement.
  return std::max<platform::bigtime_t>(0, left.count());
}

void BusRoster::Watch(const platform::Messenger& target, uint32_t what) {
  // Assignment alone would create the new watch while the old one still lived.
  watch_.reset();
  watch_ = platform::roster::WatchName(protocol::COGITRON_SIG, target, what);
}

platform::team_id BusRoster::Owner() const {
  return platform::roster::OwnerOf(protocol::COGITRON_SIG);
}

void BusTimer::PostAfter(const platform::Messenger& target, platform::Message message,
                         platform::bigtime_t delay) {
  platform::PostAfter(target, std::move(message), delay);
}

namespace {

// One code of the server's answers, on its way to the handler that owns the requests.
class ServerAnswerRoute : public platform::MessageFilter {
 public:
  ServerAnswerRoute(uint32_t what, platform::Handler* owner) : MessageFilter(what), owner_(owner) {}

  platform::filter_result Filter(platform::Message* answer, platform::Handler** target) override {
    // Only the server that owns its name now answers for it.
    const std::string& sender = answer->ReturnAddress();
    if (sender.empty() || !platform::roster::IsOwnedBy(protocol::COGITRON_SIG, sender))
      return platform::B_DISPATCH_MESSAGE;
    platform::Looper* looper = owner_->Looper();
    // In the same looper a change of target is enough; a handler of another looper is reached by
    // posting, so that it runs in its own thread.
    if (looper == Looper())
      *target = owner_;
    else if (looper != nullptr)
      looper->PostMessage(*answer, owner_);  // the sender goes with it
    return platform::B_DISPATCH_MESSAGE;
  }

 private:
  // Not owned: the handler must outlive the filter.
  platform::Handler* owner_;
};

}  // namespace

void RouteServerAnswers(platform::Handler& application, platform::Handler* owner,
                        std::initializer_list<uint32_t> codes) {
  for (const uint32_t what : codes)
    application.AddFilter(std::make_unique<ServerAnswerRoute>(what, owner));
}

SendResult ResultOf(const platform::Message& outcome) {
  bool launchFailed = false;
  if (outcome.FindBool(kLaunchFailedField, &launchFailed) == platform::B_OK && launchFailed)
    return SendResult::kLaunchFailed;
  int32_t status = platform::B_ERROR;
  outcome.FindInt32(platform::kOutcomeStatusField, &status);
  // B_OK says that a reply came, not that it was an acknowledgement; any other reply ends as
  // kFailed below.
  if (status == platform::B_OK && protocol::IsAcknowledged(outcome)) return SendResult::kAcknowledged;
  return status == platform::B_TIMED_OUT ? SendResult::kNotAnswering : SendResult::kFailed;
}

// For a send that failed at once and has no outcome message; even B_OK would give kFailed here.
SendResult ResultOf(platform::status_t status) {
  return status == platform::B_TIMED_OUT ? SendResult::kNotAnswering : SendResult::kFailed;
}

}  // namespace typing
