#include "editor/login_decision.h"

#include "protocol/protocol.h"

namespace editor {

LoginVerdict DecideLogin(const platform::Message& answer) {
  double first = 0;
  if (answer.FindDouble(protocol::FIELD_I_THINK, &first) != platform::B_OK)
    return LoginVerdict::kRefused;
  // NaN compares false, so it refuses as well.
  return first > kAcceptanceThreshold ? LoginVerdict::kGranted : LoginVerdict::kRefused;
}

}  // namespace editor
