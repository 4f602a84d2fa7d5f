#pragma once
// What a learning or thinking job owns: its copy of the request, the identity of the program
// that sent it, and the store it works on.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/message.h"
#include "platform/bus/messenger.h"
#include "server/job_queue.h"
#include "store/network_store.h"

namespace server {

struct Job {
  platform::Message request;       // the job's own copy
  platform::team_id sender;        // the sending program, from the request's return address
  std::shared_ptr<store::NetworkStore> store;
  // The bytes the server's requests hold; a thinking job holds its answer's bytes from it.
  std::shared_ptr<RequestBudget> budget;
  // Where the job writes its work (link updates) once it knows it; may be null.
  int64_t* work_done = nullptr;
};

// The sender check: when `signature` is a well-formed application signature
// (platform::IsApplicationSignature, tested first) and the program that sent the job owns it
// now (answered by the bus, never by a field of the request), a messenger on `signature`,
// whose running owner the answers go to; nullopt otherwise. A question the bus daemon does not
// answer is asked again (kSenderCheckAttempts in all); after the last one the connection that
// sent the job gets a 'boko' (protocol::ERR_BUS_REFUSED) and the check gives nullopt.
std::optional<platform::Messenger> SenderAs(const Job& job, const std::string& signature);

// The sender check of a short job (thinking), asked of the bus once: as SenderAs, but the
// messenger is on the connection that passed the check, and its answers go there without
// asking the bus again who owns `signature`.
std::optional<platform::Messenger> CheckedSender(const Job& job, const std::string& signature);

// The reply target of a request, through the sender check: the owner ("signature_app") of a
// learning request; "signature_app_client", else the owner, of a thinking request.
std::optional<platform::Messenger> ReplyTargetOf(const Job& job);

// The bytes a request holds in the server, waiting or running: its message in memory, twice
// (its job decodes the request beside the message, then builds a learning request's patterns
// beside the decoded vectors).
size_t HeldBytesOf(const platform::Message& request);

// The work a request is expected to cost, in link updates: passes x links x patterns of a
// learning request (the passes its job may train); for a thinking request the values of its
// vectors, until the job has read the network and knows links x vectors. At least 1.
int64_t ExpectedWorkOf(const platform::Message& request);

// The bytes a network of `layers` holds in memory once built or read (0 for no layers).
size_t NetworkHeldBytes(const std::vector<int32_t>& layers);

// The bytes a thinking job holds while it makes and sends an answer of `answerBytes`
// flattened bytes: the answer, its flattened form and the bus's copy.
size_t AnswerHeldBytes(size_t answerBytes);

// Holds `bytes` of the job's budget in `*hold` (nothing when the job has no budget); false when
// they do not fit, and nothing is held.
bool HoldInBudget(const Job& job, size_t bytes, std::optional<HeldBytes>* hold);

// Sends `answer` one-way through `target`. When the bus daemon could not be asked who owns
// the target's signature (it refused the question or its answer, or did not answer), the send
// is tried again, kSenderCheckAttempts times in all. Gives the last send's status.
platform::status_t SendAnswer(const platform::Messenger& target, const platform::Message& answer);

// Sends `'boko'` with "CogitrnErr" = `text` through `target` when it is set (SendAnswer).
void ReportError(const std::optional<platform::Messenger>& target, std::string_view text);

// True when an answer of `bytes` flattened bytes (protocol::ThinkAnswerSize for a 'thok') can
// travel on the bus.
bool AnswerCanTravel(size_t bytes);

// Writes `text` to standard output at once, never waiting (the jobs' diagnostic marks).
void WriteDiagnostic(const char* text);

}  // namespace server
