/*
 * Puts the learning notice on the desktop and falls back to standard error when the notification
 * is not accepted; both ways carry the same three lines.
 */
#include "server/requester_notice.h"

#include <unistd.h>

#include "platform/bus/notification.h"
#include "server/diagnostic_output.h"

namespace server {
namespace {

constexpr const char* kAppName = "Cogitron";
constexpr const char* kTitle = "Cogitron information";
constexpr const char* kFinished = "Learning phase finished";

}  // namespace

std::string LearningFinishedText(const std::string& signature) {
  return std::string(kTitle) + "\n" + signature + "\n" + kFinished;
}

bool ShowLearningFinished(const std::string& signature) {
  // The notification's title is the first line of the text, its body the rest.
  if (ShowNotification(kTitle, signature + "\n" + kFinished)) return true;
  // LearningFinishedText ends without a newline, so one is added to keep later output on standard
  // error from joining the last line.
  std::string text = LearningFinishedText(signature) + "\n";
  WriteWithoutWaiting(STDERR_FILENO, text);
  return false;
}

bool ShowNotification(const std::string& title, const std::string& body) {
  return platform::notification::Show(kAppName, title, body) == platform::B_OK;
}

}  // namespace server
