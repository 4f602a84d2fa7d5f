#pragma once
// Application: the program's own looper, known on the session bus by its signature.
// Construct it after the Qt application object (QCoreApplication or QApplication) and call
// Run() from main. Run claims the signature's bus name, calls ReadyToRun once, then delivers
// every message sent to the signature to MessageReceived in the main thread, until Quit()
// or an agreed B_QUIT_REQUESTED message. A lost bus connection posts B_BUS_LOST, whose
// default handling is that of a quit request; Run then gives 1 whenever the program ends.
// When the bus cannot be joined at all, Run calls BusUnreachable and gives 1.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/entry_ref.h"
#include "platform/bus/looper.h"
#include "platform/core/storage.h"

namespace platform {

// What a program knows of itself as a running application.
struct app_info {
  std::string signature;
  team_id team;       // its unique name on the bus; empty without a bus
  EntryRef ref;       // its executable
  dev_t device = -1;  // the volume that holds the executable (dev_for_path of ref)
};

// The largest message an application takes from other programs. A message whose flattened
// form is longer than max_bytes, or whose header announces more than max_fields fields, is
// refused by the transport before it is read: a waiting sender gets B_MESSAGE_TOO_BIG. No
// program takes more than the bus carries (bus_transport.h, kMaxFlattenedSize).
struct IncomingLimits {
  size_t max_bytes = SIZE_MAX;
  uint32_t max_fields = UINT32_MAX;
};

class Application : public Looper {
 public:
  explicit Application(std::string signature);
  ~Application() override;

  const std::string& Signature() const { return signature_; }
  // Signature, bus name, executable and the executable's volume. B_ENTRY_NOT_FOUND when the
  // executable cannot be found (the other members are filled all the same).
  status_t GetAppInfo(app_info* info) const;

  // Claims the bus name, calls ReadyToRun, runs the event loop; gives the exit code.
  int Run();
  // The limits of the messages Run takes from the bus; set before Run.
  void SetIncomingLimits(IncomingLimits limits) { incoming_limits_ = limits; }

  // Ends Run's loop (from any thread).
  void Quit();

  // True once Run has found the signature's name owned by another running program
  // (a second instance): such an application is not reachable by its signature.
  bool AnotherInstanceRuns() const { return another_instance_; }

  // Called once, after the name is claimed (or found taken), before the first message.
  virtual void ReadyToRun() {}
  // B_QUIT_REQUESTED ends the run when QuitRequested agrees; every other code is ignored.
  void MessageReceived(Message& message) override;

  // Messages to the application itself: B_QUIT_REQUESTED asks QuitRequested and quits when
  // it agrees; B_BUS_LOST calls BusLost; B_REFS_RECEIVED calls RefsReceived;
  // B_ABOUT_REQUESTED calls AboutRequested. None of them reaches MessageReceived.
  void DispatchToLooper(Message& message) override;

  // Whether the program may quit now. The base agrees.
  virtual bool QuitRequested() { return true; }
  // The bus connection is gone. The base treats it as a quit request.
  virtual void BusLost();
  // Files handed to the program ("refs": entry refs). The base ignores them.
  virtual void RefsReceived(Message& /*message*/) {}
  // The user asked about the program. The base does nothing.
  virtual void AboutRequested() {}
  // Run could not join the session bus (`reason`: the bus's own words); called once, instead
  // of ReadyToRun, before Run gives 1. The base does nothing more than Run, which has said so
  // on standard error.
  virtual void BusUnreachable(const std::string& /*reason*/) {}

  // The running application object of this process (nullptr before one exists).
  static Application* Current();

 protected:

 private:
  std::string signature_;
  bool another_instance_ = false;
  std::atomic<bool> quit_requested_{false};
  std::atomic<bool> bus_lost_{false};
  // True while Run's event loop runs; a quit posted from another thread checks it.
  std::shared_ptr<bool> in_loop_ = std::make_shared<bool>(false);
  IncomingLimits incoming_limits_;
  std::unique_ptr<class BusEndpoint> endpoint_;
};

}  // namespace platform
