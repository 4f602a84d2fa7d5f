#include "cli/cli_app.h"

#include "cli/input_error.h"

#include <cstdio>

#include "cli/duration.h"
#include "cli/requests.h"
#include "platform/messenger.h"
#include "platform/roster.h"
#include "protocol/protocol.h"

namespace cli {

using platform::Message;

namespace {

// Posted to the application itself so that the request leaves from the running main loop.
constexpr uint32_t kSendRequest = platform::FourCC("cSND");

// Whatever the message echoes (input, file names, the server's texts) reaches the terminal
// without control characters.
void PrintError(const std::string& text) {
  std::fprintf(stderr, "cogitron-cli: %s\n", Printable(text).c_str());
}

}  // namespace

CliApp::CliApp(Exchange exchange)
    : platform::Application(protocol::COGITRON_CLI_SIG), exchange_(std::move(exchange)) {
  deadline_.setSingleShot(true);
  QObject::connect(&deadline_, &QTimer::timeout, &context_, [this] {
    spinner_.Stop();
    PrintError("no answer from the server within " + FormatDuration(exchange_.timeout));
    Finish(kExitTimeout);
  });
}

CliApp::~CliApp() = default;

void CliApp::ReadyToRun() {
  started_ = true;
  if (AnotherInstanceRuns()) {
    PrintError("another cogitron-cli is running; only one at a time can speak to the server");
    Finish(kExitAlreadyRunning);
    return;
  }
  PostMessage(kSendRequest);
}

void CliApp::MessageReceived(Message& message) {
  switch (message.what) {
    case kSendRequest:
      if (state_ == State::kStarting) SendRequest();
      return;
    case protocol::MSG_LEARN_OK:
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

void CliApp::SendRequest() {
  spinner_.Start("starting the server");
  const platform::status_t launched = platform::roster::Launch(protocol::COGITRON_SIG);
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
  state_ = State::kWaiting;
  deadline_.start(int(exchange_.timeout.count()));
  spinner_.Start(exchange_.request.what == protocol::MSG_LEARN ? "learning" : "thinking");
  Message reply;
  const platform::status_t sent =
      platform::Messenger(protocol::COGITRON_SIG).SendMessage(exchange_.request, &reply);
  if (state_ == State::kDone) return;
  if (sent != platform::B_OK) {
    spinner_.Stop();
    PrintError(std::string("the server did not take the request (") + platform::StatusName(sent) + ")");
    Finish(kExitUnreachable);
    return;
  }
  std::string acknowledgement;
  if (reply.FindString(protocol::FIELD_GET_IT, &acknowledgement) != platform::B_OK) {
    spinner_.Stop();
    PrintError("invalid reply from the server: no acknowledgement");
    Finish(kExitUnreachable);
  }
}

void CliApp::HandleLearned(const Message& message) {
  if (state_ != State::kWaiting) return;
  std::string result;
  if (message.FindString(protocol::FIELD_LEARNING_RESULT, &result) != platform::B_OK) {
    result = protocol::TEXT_LEARNING_OK;
  }
  spinner_.Stop();
  std::printf("%s\n", result.c_str());
  Finish(kExitSuccess);
}

void CliApp::HandleThought(const Message& message) {
  if (state_ != State::kWaiting) return;
  auto answer = ReadThinkAnswer(message, exchange_.vectorCount);
  spinner_.Stop();
  if (auto* reason = std::get_if<std::string>(&answer)) {
    PrintError(*reason);
    Finish(kExitServerError);
    return;
  }
  const ThinkAnswer& thought = std::get<ThinkAnswer>(answer);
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
  if (state_ != State::kWaiting) return;
  spinner_.Stop();
  PrintError(ServerErrorText(message));
  Finish(kExitServerError);
}

bool CliApp::FromServer(const Message& message) const {
  return !server_.empty() && message.ReturnAddress() == server_;
}

void CliApp::Finish(int exitCode) {
  if (state_ == State::kDone) return;
  state_ = State::kDone;
  exitCode_ = exitCode;
  deadline_.stop();
  spinner_.Stop();
  std::fflush(stdout);
  Quit();
}

}  // namespace cli
