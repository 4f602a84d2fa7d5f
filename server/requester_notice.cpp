#include "server/requester_notice.h"

#include <cstdio>

#include "platform/notification.h"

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
  if (platform::notification::Show(kAppName, kTitle, signature + "\n" + kFinished) ==
      platform::B_OK)
    return true;
  std::string text = LearningFinishedText(signature) + "\n";
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
  return false;
}

}  // namespace server
