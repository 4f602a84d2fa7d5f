#pragma once
// Tells the user that a learning job finished for an application that no longer runs, so
// its result could not be delivered: a desktop notification, or standard error when no
// notification service is on the session bus.
#include <string>

namespace server {

// The text of the notice: "Cogitron information\n" + signature + "\nLearning phase finished".
std::string LearningFinishedText(const std::string& signature);

// Shows the notice without waiting for the user; callable from any thread. Gives true when a
// notification service took it, false when it went to standard error instead.
bool ShowLearningFinished(const std::string& signature);

// Shows a desktop notification of `title` and `body`; true when a notification service took
// it. Nothing goes to standard error: the caller decides.
bool ShowNotification(const std::string& title, const std::string& body);

}  // namespace server
