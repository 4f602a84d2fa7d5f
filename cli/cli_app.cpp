#include "cli/cli_app.h"

#include "cli/input_error.h"

#include <cstdio>

#include "cli/duration.h"
#include "cli/requests.h"
#include "platform/bus/messenger.h"
#include "platform/bus/roster.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "typing/bus/lancement_app.h"

namespace cli {

using platform::Message;

namespace {

// Posted to the application itself so that the exchange starts from the running main loop.
constexpr uint32_t kSendRequest = platform::FourCC("cSND");
// The messages the conversation asks to get back: the outcomes of the server's launch and of
// the request's send, and the changes of the server's name owner.
constexpr uint32_t kLaunched = platform::FourCC("cLCH");
constexpr uint32_t kAcknowledged = platform::FourCC("cACK");
constexpr uint32_t kServerOwner = platform::FourCC("cOWN");

// Whatever the message echoes (input, file names, the server's texts) reaches the terminal
// without control characters.
void PrintError(const std::string& text) {
  std::fprintf(stderr, "cogitron-cli: %s\n", Printable(text).c_str());
}

}  // namespace

CliApp::CliApp(Exchange exchange)
    : platform::Application(protocol::COGITRON_CLI_SIG), exchange_(std::move(exchange)) {
  // Fires at most once. The connection is tied to context_, so it ends when that object is
  // destroyed.
  deadline_.setSingleShot(true);
  QObject::connect(&deadline_, &QTimer::timeout, &context_, [this] { GiveUp(); });
}

CliApp::~CliApp() = default;

void CliApp::ReadyToRun() {
  started_ = true;
  if (AnotherInstanceRuns()) {
    PrintError("another cogitron-cli is running; only one at a time can speak to the server");
    Finish(kExitAlreadyRunning);
    return;
  }
  // The timeout counts from here, for every stage of the exchange: the timer ends the run,
  // and the acknowledgement is awaited only for what is left of it (after a launch too).
  const auto deadline = std::chrono::steady_clock::now() + exchange_.timeout;
  deadline_.start(int(exchange_.timeout.count()));
  typing::ConversationCodes codes;
  codes.learn_sent = kAcknowledged;
  codes.think_sent = kAcknowledged;
  codes.owner = kServerOwner;
  // No bound of the conversation's own (learn_bound, think_bound 0): the run's is the one.
  conversation_ = std::make_unique<typing::ServerConversation>(
      codes, std::make_unique<typing::ServerSend>(kLaunched, deadline),
      std::make_unique<typing::BusRoster>(), std::make_unique<typing::BusTimer>());
  conversation_->ReplyTo(platform::Messenger(this));
  PostMessage(kSendRequest);
}

void CliApp::MessageReceived(Message& message) {
  switch (message.what) {
    case kSendRequest:
      if (state_ == State::kStarting) Send();
      return;
    case kLaunched:
    case kAcknowledged:
    case kServerOwner: {
      if (state_ != State::kWaiting) return;
      // A launch that succeeded sends the request now (HandBack); its outcome follows.
      const bool launched = message.what == kLaunched && typing::LaunchSucceeded(message);
      const typing::ConversationStep step = conversation_->HandBack(message);
      if (launched) spinner_.Start(WorkLabel());
      Handle(step);
      return;
    }
    case protocol::MSG_LEARN_OK:
    case protocol::MSG_THINK_OK:
    case protocol::MSG_ERROR:
      if (state_ == State::kWaiting) HandleAnswer(message);
      return;
    default:
      platform::Application::MessageReceived(message);
      return;
  }
}

void CliApp::Send() {
  state_ = State::kWaiting;
  spinner_.Start("starting the server");
  const typing::ConversationStep sent = conversation_->Send(KindOfRequest(), exchange_.request);
  if (sent.kind != typing::ConversationStep::Kind::kNothing) {
    Handle(sent);
    return;
  }
  // A server that runs has been sent the request; otherwise it is being started first.
  if (!conversation_->Launching()) spinner_.Start(WorkLabel());
}

void CliApp::Handle(const typing::ConversationStep& step) {
  using Step = typing::ConversationStep;
  switch (step.kind) {
    case Step::Kind::kNothing:
      return;
    case Step::Kind::kAcknowledged:
      // The answer comes later, unless nobody owned the server's name by then.
      if (step.server_gone) Unreachable("the server left the session bus before it answered");
      return;
    case Step::Kind::kNotAcknowledged:
      switch (step.send) {
        case typing::SendResult::kNotAnswering:
          GiveUp();  // the acknowledgement's wait was what was left of the timeout
          return;
        case typing::SendResult::kLaunchFailed:
          Unreachable(std::string("cannot start the server (") + platform::StatusName(step.status) + ")");
          return;
        default:
          if (step.status == platform::B_OK)
            Unreachable("invalid reply from the server: no acknowledgement");
          else
            Unreachable(std::string("the server did not take the request (") +
                        platform::StatusName(step.status) + ")");
          return;
      }
    case Step::Kind::kServerLeft:
      // Killed, crashed or asked to quit: its answer will never come.
      Unreachable("the server left the session bus before it answered");
      return;
    case Step::Kind::kTimedOut:  // the conversation has no bound of its own; the run's passed
      GiveUp();
      return;
  }
}

void CliApp::HandleAnswer(const Message& answer) {
  // Before its acknowledgement the conversation takes an answer of any sender, so the sender
  // must own the server's name (answers may come in while the request is still on its way);
  // after it, the conversation takes only the acknowledging server's.
  if (!conversation_->IsAcknowledged() &&
      (answer.ReturnAddress().empty() ||
       !platform::roster::IsOwnedBy(protocol::COGITRON_SIG, answer.ReturnAddress())))
    return;
  if (!conversation_->TakeAnswer(answer)) return;
  if (answer.what == protocol::MSG_LEARN_OK)
    HandleLearned(answer);
  else if (answer.what == protocol::MSG_THINK_OK)
    HandleThought(answer);
  else
    HandleError(answer);
}

void CliApp::GiveUp() {
  spinner_.Stop();
  PrintError("no answer from the server within " + FormatDuration(exchange_.timeout));
  Finish(kExitTimeout);
}

void CliApp::Unreachable(const std::string& text) {
  spinner_.Stop();
  PrintError(text);
  Finish(kExitUnreachable);
}

void CliApp::HandleLearned(const Message& message) {
  const std::string result = protocol::LearnedText(message);
  spinner_.Stop();
  std::printf("%s\n", result.c_str());
  Finish(kExitSuccess);
}

void CliApp::HandleThought(const Message& message) {
  auto answer = protocol::DecodeThinkAnswer(message, exchange_.vectorCount);
  spinner_.Stop();
  if (!answer.ok()) {
    PrintError(answer.status().message());
    Finish(kExitServerError);
    return;
  }
  const protocol::ThinkAnswer& thought = *answer;
  if (size_t(thought.inputCount) != exchange_.vectorWidth) {
    const std::string source = exchange_.vectorSource == "-" ? "<stdin>" : exchange_.vectorSource;
    PrintError(source + ": the vectors have " + std::to_string(exchange_.vectorWidth) +
               " values, but the network has " + std::to_string(thought.inputCount) + " inputs");
    Finish(kExitUsage);
    return;
  }
  for (const std::vector<double>& outputs : thought.outputs) {
    std::printf("%s\n", FormatThinkLine(outputs, exchange_.threshold).c_str());
  }
  Finish(kExitSuccess);
}

void CliApp::HandleError(const Message& message) {
  spinner_.Stop();
  PrintError(protocol::ErrorText(message));
  Finish(kExitServerError);
}

typing::RequestKind CliApp::KindOfRequest() const {
  return exchange_.request.what == protocol::MSG_LEARN ? typing::RequestKind::kLearn
                                                       : typing::RequestKind::kThink;
}

const char* CliApp::WorkLabel() const {
  return exchange_.request.what == protocol::MSG_LEARN ? "learning" : "thinking";
}

void CliApp::Finish(int exitCode) {
  // The first outcome wins: later calls change neither the exit code nor call Quit again.
  if (state_ == State::kDone) return;
  state_ = State::kDone;
  exitCode_ = exitCode;
  // Stopped so that the timeout cannot report a failure after the outcome is settled.
  deadline_.stop();
  spinner_.Stop();
  // Results may still sit in the stdout buffer, for instance when it is a pipe, so they are
  // written out before quitting.
  std::fflush(stdout);
  Quit();
}

}  // namespace cli
