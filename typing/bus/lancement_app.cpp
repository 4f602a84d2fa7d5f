/*
 * Hands the launch to the roster, and reduces the outcome message it posts later to a yes or no.
 */
#include "typing/bus/lancement_app.h"

#include "platform/bus/roster.h"

namespace typing {

platform::status_t LancementApp(const platform::Messenger& replyTo, uint32_t replyWhat,
                                std::string_view signature) {
  return platform::roster::LaunchAsync(signature, replyTo, replyWhat);
}

bool LaunchSucceeded(const platform::Message& outcome) {
  // Stays an error unless the field is found, so an outcome without a status counts as failure.
  int32_t status = platform::B_ERROR;
  if (outcome.FindInt32(platform::roster::kLaunchStatusField, &status) != platform::B_OK)
    return false;
  return status == platform::B_OK || status == platform::B_ALREADY_RUNNING;
}

}  // namespace typing
