/*
 * Turns the plain recogniser's yes or no on an answer into the login's verdict.
 */
#include "editor/login_decision.h"

#include "typing/recognition/plain_recogniser.h"

namespace editor {

LoginVerdict DecideLogin(const platform::Message& answer) {
  return recognition::PlainAccepts(answer) ? LoginVerdict::kGranted : LoginVerdict::kRefused;
}

}  // namespace editor
