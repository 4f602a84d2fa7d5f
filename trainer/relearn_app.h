#pragma once
// RelearnApp: `clavito --relearn`, the trainer without windows. It owns the trainer's
// signature (so the server's answer comes to it, and goes straight to the relearner), makes
// sure the server runs, relearns the adaptive network from the user's profile (Relearner)
// and ends with a status: kRelearnExitOk, or why nothing changed.
#include <memory>
#include <string>

#include "platform/bus/application.h"
#include "trainer/relearner.h"

namespace trainer {

inline constexpr int kRelearnExitOk = 0;
inline constexpr int kRelearnExitFailed = 1;      // sent, but no new network was adopted
inline constexpr int kRelearnExitNoProfile = 2;   // no profile belongs to the stored network
inline constexpr int kRelearnExitBusy = 3;        // another trainer owns the signature
inline constexpr int kRelearnExitNoServer = 4;    // the server could not be started or reached

class RelearnApp : public platform::Application {
 public:
  explicit RelearnApp(std::string profile_path);
  ~RelearnApp() override;

  void ReadyToRun() override;
  void MessageReceived(platform::Message& message) override;
  int ExitStatus() const { return exit_status_; }

 private:
  void ServerLaunched(const platform::Message& outcome);
  void End(int status, const std::string& why);

  std::unique_ptr<Relearner> relearner_;
  int exit_status_ = kRelearnExitFailed;
};

}  // namespace trainer
