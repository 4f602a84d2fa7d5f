/*
 * Carries one request to the server and ends the program with an exit code, driven by messages so
 * that the main loop is never held up. The path runs from a self-posted start message through the
 * launch outcome, the sending and the acknowledgement to the answer. The state moves from
 * kStarting to kWaiting to kDone, and messages that come in the wrong state are dropped. Success,
 * error, lost server and timeout all end in the same finishing step, whichever comes first.
 */
#include "cli/cli_app.h"

#include "cli/input_error.h"

#include <cstdio>

#include "cli/duration.h"
#include "cli/requests.h"
#include "platform/bus/messenger.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"

namespace cli {

using platform::Message;

namespace {

// Posted to the application itself so that the exchange starts from the running main loop.
constexpr uint32_t kSendRequest = platform::FourCC("cSND");
// The outcomes of the server's launch and of the request's acknowledgement, and the changes
// of the server's name owner, as messages to the application.
constexpr uint32_t kLaunched = platform::FourCC("cLCH");
constexpr uint32_t kAcknowledged = platform::FourCC("cACK");
constexpr uint32_t kServerOwner = platform::FourCC("cOWN");

// Microseconds, for the platform's timeouts.
platform::bigtime_t Microseconds(std::chrono::milliseconds time) {
  // 1500 ms become 1500000.
  return platform::bigtime_t(time.count()) * 1000;
}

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
  // The timeout counts from here, for every stage of the exchange.
  deadline_.start(int(exchange_.timeout.count()));
  // From here on the steps run as messages, each checked against the state when it is handled
  // rather than when it was sent.
  PostMessage(kSendRequest);
}

void CliApp::MessageReceived(Message& message) {
  switch (message.what) {
    case kSendRequest:
      if (state_ == State::kStarting) StartServer();
      return;
    case kLaunched:
      if (state_ == State::kStarting) HandleLaunched(message);
      return;
    case kAcknowledged:
      if (state_ == State::kWaiting) HandleAcknowledgement(message);
      return;
    case kServerOwner:
      if (state_ == State::kWaiting) HandleOwnerChange(message);
      return;
    case protocol::MSG_LEARN_OK:
      // A success answer counts only if it fits the kind of request sent and comes from the chosen
      // server; otherwise it is dropped and the wait goes on until the deadline.
      if (exchange_.request.what == protocol::MSG_LEARN && FromServer(message)) HandleLearned(message);
      return;
    case protocol::MSG_THINK_OK:
      if (exchange_.request.what == protocol::MSG_THINK && FromServer(message)) HandleThought(message);
      return;
    case protocol::MSG_ERROR:
      if (FromServer(message)) HandleError(message);
      return;
    default:
      platform::Application::MessageReceived(message);
      return;
  }
}

void CliApp::StartServer() {
  spinner_.Start("starting the server");
  // Watching first: every change of the owner after the launch's answer is then noticed.
  serverWatch_ = platform::roster::WatchName(protocol::COGITRON_SIG, platform::Messenger(this),
                                             kServerOwner);
  // B_OK here only means that the launch is under way; its real outcome arrives later as
  // kLaunched.
  const platform::status_t launching =
      platform::roster::LaunchAsync(protocol::COGITRON_SIG, platform::Messenger(this), kLaunched);
  if (serverWatch_ == nullptr || launching != platform::B_OK) {
    spinner_.Stop();
    // When only the watch failed, launching is still B_OK, so B_ERROR is named in its place to
    // keep the message from reporting a success.
    PrintError(std::string("cannot start the server (") +
               platform::StatusName(launching != platform::B_OK ? launching : platform::B_ERROR) +
               ")");
    Finish(kExitUnreachable);
  }
}

void CliApp::HandleLaunched(const Message& outcome) {
  // Preset to a failure, so that an outcome without a status is not taken for a started server.
  int32_t launched = platform::B_ERROR;
  outcome.FindInt32(platform::roster::kLaunchStatusField, &launched);
  // A server that runs already is as good as one just launched, and the request goes to it.
  if (launched != platform::B_OK && launched != platform::B_ALREADY_RUNNING) {
    spinner_.Stop();
    PrintError(std::string("cannot start the server (") + platform::StatusName(launched) + ")");
    Finish(kExitUnreachable);
    return;
  }
  const std::vector<platform::team_id> servers = platform::roster::GetAppList(protocol::COGITRON_SIG);
  if (servers.empty()) {
    spinner_.Stop();
    PrintError("the server stopped right after it started");
    Finish(kExitUnreachable);
    return;
  }
  // Only the instance that takes the request answers it; answers may come in while the
  // request is still on its way, so they count from now on.
  server_ = servers.front();
  // Owner changes are handled from this state on and compared with server_, which therefore has to
  // be set first. Changes reported earlier are dropped, as the list above already shows the
  // current owner.
  state_ = State::kWaiting;
  spinner_.Start(exchange_.request.what == protocol::MSG_LEARN ? "learning" : "thinking");
  // The acknowledgement may take what is left of the timeout, no more.
  const auto left = std::chrono::milliseconds(std::max(0, deadline_.remainingTime()));
  const platform::status_t sent =
      platform::Messenger(protocol::COGITRON_SIG, server_)
          .SendMessageAsync(exchange_.request, platform::Messenger(this), kAcknowledged,
                            Microseconds(left));
  // Covers only a request that could not be sent off; failures in delivery come back in the
  // kAcknowledged message.
  if (sent != platform::B_OK) {
    spinner_.Stop();
    PrintError(std::string("the server did not take the request (") + platform::StatusName(sent) + ")");
    Finish(kExitUnreachable);
  }
}

// A good acknowledgement changes nothing: the state stays kWaiting and the deadline keeps running
// until the answer comes as a message of its own. If the answer overtakes the acknowledgement, the
// exchange is already done and this is not called.
void CliApp::HandleAcknowledgement(const Message& outcome) {
  int32_t status = platform::B_ERROR;
  outcome.FindInt32(platform::kOutcomeStatusField, &status);
  if (status == platform::B_TIMED_OUT) {
    // Ends just as the deadline timer does, with the same text and exit code, whichever of the two
    // notices first.
    GiveUp();
    return;
  }
  if (status != platform::B_OK) {
    spinner_.Stop();
    PrintError(std::string("the server did not take the request (") + platform::StatusName(status) + ")");
    Finish(kExitUnreachable);
    return;
  }
  if (!protocol::IsAcknowledged(outcome)) {
    spinner_.Stop();
    PrintError("invalid reply from the server: no acknowledgement");
    Finish(kExitUnreachable);
  }
}

void CliApp::HandleOwnerChange(const Message& change) {
  std::string owner;
  change.FindString(platform::roster::kWatchTeamField, &owner);
  // A notice that names the chosen server changes nothing. No owner, or a different one, ends the
  // wait, because a new instance does not know this request.
  if (owner == server_) return;
  // Killed, crashed or asked to quit: its answer will never come.
  spinner_.Stop();
  PrintError("the server left the session bus before it answered");
  Finish(kExitUnreachable);
}

void CliApp::GiveUp() {
  spinner_.Stop();
  PrintError("no answer from the server within " + FormatDuration(exchange_.timeout));
  Finish(kExitTimeout);
}

void CliApp::HandleLearned(const Message& message) {
  if (state_ != State::kWaiting) return;
  const std::string result = protocol::LearnedText(message);
  spinner_.Stop();
  std::printf("%s\n", result.c_str());
  Finish(kExitSuccess);
}

void CliApp::HandleThought(const Message& message) {
  if (state_ != State::kWaiting) return;
  // The decoder is given the number of vectors sent. An answer it rejects is reported as a server
  // error, and no result line is printed.
  auto answer = protocol::DecodeThinkAnswer(message, exchange_.vectorCount);
  spinner_.Stop();
  if (!answer.ok()) {
    PrintError(answer.status().message());
    Finish(kExitServerError);
    return;
  }
  const protocol::ThinkAnswer& thought = *answer;
  // The network's input count is known only from the answer, so the width is compared here.
  // Vectors of 16 values for a network of 17 inputs end as a usage error, before any output is
  // printed.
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
  // Errors are accepted for learning and thinking alike, but not once the exchange has ended.
  if (state_ != State::kWaiting) return;
  spinner_.Stop();
  PrintError(protocol::ErrorText(message));
  Finish(kExitServerError);
}

bool CliApp::FromServer(const Message& message) const {
  // server_ stays empty until the launch has succeeded. Without the first test, a message with an
  // empty return address would match it before then.
  return !server_.empty() && message.ReturnAddress() == server_;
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
