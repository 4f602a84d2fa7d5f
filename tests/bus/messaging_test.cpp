// Messages between two real programs on the private session bus.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "peer_codes.h"
#include "peer_fixture.h"
#include "peer_process.h"
#include "platform/core/bus_name.h"
#include "platform/bus/bus_transport.h"
#include "platform/bus/messenger.h"
#include "platform/bus/roster.h"
#include "platform/core/thread.h"

namespace bus_test {
namespace {

using platform::B_MESSAGE_TOO_BIG;
using platform::B_NAME_NOT_FOUND;
using platform::B_NO_REPLY;
using platform::B_OK;
using platform::Message;
using platform::Messenger;

// The name the bus gave to QtDBus's shared session connection. The tests compare it with the
// sender that a peer saw, so it has to be read from the connection the messages travel on.
std::string OwnUniqueName() { return QDBusConnection::sessionBus().baseService().toStdString(); }

// The flattened form of a message, cut short by one byte.
QByteArray TruncatedMessageBytes() {
  Message message(kEcho);
  message.AddString("text", "pinecrest");
  const std::vector<std::byte> flat = message.Flatten();
  // The QByteArray copies the bytes, so it stays valid after `flat` goes out of scope. Leaving out
  // the last byte keeps the rest of the message intact, which makes this a nearly correct input
  // and not plain garbage.
  return QByteArray(reinterpret_cast<const char*>(flat.data()), qsizetype(flat.size() - 1));
}

// A message `what` whose flattened form has exactly `size` bytes, most of them one raw item.
Message MessageOfFlattenedSize(uint32_t what, size_t size) {
  // Measures the cost of everything except the payload by flattening the same item with one byte
  // in it. If the probe came to 61 bytes, the overhead would be 60, and a `size` of 1000 would
  // need 940 bytes of bulk. This holds as long as the overhead does not change with the length of
  // the item.
  Message probe(what);
  const std::byte one{0};
  probe.AddData("bulk", platform::B_RAW_TYPE, &one, 1);
  const size_t overhead = probe.Flatten().size() - 1;
  Message message(what);
  // `size` must not be smaller than the overhead, since the subtraction is unsigned and would wrap
  // to a huge length.
  const std::vector<std::byte> bulk(size - overhead, std::byte{'x'});
  message.AddData("bulk", platform::B_RAW_TYPE, bulk.data(), bulk.size());
  return message;
}

using MessagingTest = PeerATest;

TEST_F(MessagingTest, WaitingSendGetsTheReplyOfTheHandlerInTheMainThread) {
  Message request(kEcho);
  // Two items under one name, so that reading index 1 of the reply shows that both the number of
  // items and their order survive the trip there and back.
  request.AddInt32("values", 4);
  request.AddInt32("values", -9);
  request.AddString("text", "pinecrest");
  Message reply(0);
  ASSERT_EQ(Messenger(kPeerA).SendMessage(request, &reply), B_OK);

  EXPECT_EQ(reply.what, kReply);
  int32_t second = 0;
  std::string text, return_address;
  bool was_waiting = false, main_thread = false;
  EXPECT_EQ(reply.FindInt32("values", 1, &second), B_OK);
  EXPECT_EQ(second, -9);
  EXPECT_EQ(reply.FindString("text", &text), B_OK);
  EXPECT_EQ(text, "pinecrest");
  ASSERT_EQ(reply.FindBool("was_waiting", &was_waiting), B_OK);
  EXPECT_TRUE(was_waiting);
  ASSERT_EQ(reply.FindBool("main_thread", &main_thread), B_OK);
  EXPECT_TRUE(main_thread);
  // The receiver saw the bus's name of this program as the return address, and the reply
  // comes from the peer.
  ASSERT_EQ(reply.FindString("return_address", &return_address), B_OK);
  EXPECT_EQ(return_address, OwnUniqueName());
  // The two addresses point in opposite directions: the field holds what the peer saw as its
  // sender, while ReturnAddress() is the sender of the reply itself. The reply in turn expects no
  // answer.
  EXPECT_EQ(reply.ReturnAddress(), peer_name_);
  EXPECT_FALSE(reply.IsSourceWaiting());
}

TEST_F(MessagingTest, AReplySentFromTheReceiversWorkerThreadArrives) {
  // The peer answers after its handler has handed the message to another thread, so the wait must
  // last beyond the return of the handler.
  Message reply;
  ASSERT_EQ(Messenger(kPeerA).SendMessage(Message(kReplyFromThread), &reply), B_OK);
  bool from_thread = false;
  EXPECT_EQ(reply.what, kReply);
  EXPECT_EQ(reply.FindBool("from_thread", &from_thread), B_OK);
  EXPECT_TRUE(from_thread);
}

TEST_F(MessagingTest, AMessageDroppedWithoutReplyEndsTheWaitWithNoReply) {
  for (const uint32_t code : {kDrop, kDropInThread}) {
    // Filled before the send so that a cleared reply can be told from an untouched one. After the
    // failure both the code and the stale field must be gone.
    Message reply(kReply);
    reply.AddInt32("stale", 1);
    EXPECT_EQ(Messenger(kPeerA).SendMessage(Message(code), &reply), B_NO_REPLY);
    EXPECT_EQ(reply.what, 0u);
    EXPECT_EQ(reply.CountFields(), 0);
  }
}

TEST_F(MessagingTest, AWaitingSendEndsWithAnErrorWhenTheReceiverDiesBeforeReplying) {
  Message reply(kReply);
  // Only failure is required here, not a particular status. What matters is that the wait ends and
  // that the reply is emptied.
  EXPECT_NE(Messenger(kPeerA).SendMessage(Message(kExit), &reply), B_OK);
  EXPECT_EQ(reply.what, 0u);
  // WaitForExit gives -1 for a crash and nullopt on a timeout, so 3 proves that the peer ended
  // through its own exit call and was not killed.
  EXPECT_EQ(peer_->WaitForExit(), 3);
}

TEST_F(MessagingTest, SendsToASignatureNobodyOwnsFailAtOnceWithAnEmptyReply) {
  Message reply(kReply);
  reply.AddString("stale", "from an earlier exchange");
  // Both forms of sending are tried, because the one-way form has no reply that could carry the
  // error and must report it through its return value.
  EXPECT_EQ(Messenger(kNobody).SendMessage(Message(kEcho), &reply), B_NAME_NOT_FOUND);
  EXPECT_EQ(reply.what, 0u);
  EXPECT_EQ(reply.CountFields(), 0);
  EXPECT_EQ(Messenger(kNobody).SendMessage(Message(kEcho)), B_NAME_NOT_FOUND);
  EXPECT_FALSE(Messenger(kNobody).IsValid());
  EXPECT_TRUE(Messenger(kPeerA).IsValid());
}

TEST_F(MessagingTest, AMessengerOnATeamReachesOnlyThatInstance) {
  Message reply;
  EXPECT_EQ(Messenger(kPeerA, peer_name_).SendMessage(Message(kEcho), &reply), B_OK);
  EXPECT_TRUE(Messenger(kPeerA, peer_name_).IsValid());
  // The bus name of this test program is no instance of kPeerA.
  EXPECT_FALSE(Messenger(kPeerA, OwnUniqueName()).IsValid());
  // The signature has an owner and the team is a live connection, but the two do not belong
  // together. The send must fail and not fall back to the peer that owns the signature.
  EXPECT_EQ(Messenger(kPeerA, OwnUniqueName()).SendMessage(Message(kEcho), &reply),
            B_NAME_NOT_FOUND);
  EXPECT_EQ(Messenger(kPeerA, OwnUniqueName()).SendMessage(Message(kEcho)), B_NAME_NOT_FOUND);
}

TEST_F(MessagingTest, OneWayMessagesArriveOneAtATimeInTheOrderSent) {
  // All messages are sent before the first line is read, so the peer can have several of them
  // pending at once and has to keep their order.
  constexpr int kCount = 20;
  for (int seq = 0; seq < kCount; ++seq) {
    Message report(kReport);
    report.AddInt32("seq", seq);
    ASSERT_EQ(Messenger(kPeerA).SendMessage(report), B_OK);
  }
  for (int seq = 0; seq < kCount; ++seq) {
    const auto line = peer_->WaitForLine("report ");
    ASSERT_TRUE(line) << "report " << seq << " did not arrive";
    // rfind with position 0 matches only at the start of the line. The space after the number
    // keeps "seq=1" from matching "seq=10". WaitForLine takes each report once, so a lost, doubled
    // or swapped one shifts the numbers and fails here.
    EXPECT_EQ(line->rfind("report seq=" + std::to_string(seq) + " waiting=0 ", 0), 0u) << *line;
  }
}

TEST_F(MessagingTest, OneWaySendsFromDetachedWorkerThreadsArrive) {
  constexpr int kThreads = 4;
  // Shared with the threads, which may outlive a failing test.
  auto sent_ok = std::make_shared<std::atomic<int>>(0);
  // Each thread raises `sent_ok` before `finished`. Once `finished` reaches kThreads, `sent_ok`
  // can no longer change and may be compared.
  auto finished = std::make_shared<std::atomic<int>>(0);
  for (int seq = 0; seq < kThreads; ++seq) {
    ASSERT_EQ(platform::SpawnDetachedThread("bus test sender", [seq, sent_ok, finished] {
                Message report(kReport);
                report.AddInt32("seq", seq);
                if (Messenger(kPeerA).SendMessage(report) == B_OK) ++*sent_ok;
                ++*finished;
                return 0;
              }),
              B_OK);
  }
  // The threads run in no fixed order, so the reports are collected in a set and only the number
  // of different ones is checked. A report delivered twice would leave the set too small.
  std::set<std::string> seen;
  for (int i = 0; i < kThreads; ++i) {
    const auto line = peer_->WaitForLine("report ");
    ASSERT_TRUE(line) << "only " << i << " reports arrived";
    // "report " is 7 characters long, so the search for a space starts at the sequence field and
    // finds its end: "report seq=2 waiting=0 ..." is cut to "report seq=2".
    seen.insert(line->substr(0, line->find(' ', 7)));
  }
  EXPECT_EQ(seen.size(), size_t(kThreads));
  while (finished->load() < kThreads) std::this_thread::yield();
  EXPECT_EQ(sent_ok->load(), kThreads);
}

TEST_F(MessagingTest, OnlyDeliverIsAnsweredAndMalformedCallsAreRefused) {
  const QString destination = QString::fromStdString(*platform::BusNameForSignature(kPeerA));
  // Builds the bus call by hand, without Messenger, so that the method name and the arguments can
  // be anything the test wants.
  auto make = [&](const char* method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        destination, "/io/halvane/Messaging", "io.halvane.Messaging", method);
    message.setArguments(arguments);
    return message;
  };
  const struct {
    const char* what;
    QVariantList arguments;
  } kMalformed[] = {
      {"bytes that are no message", {QByteArray("not a message")}},
      {"a truncated message", {TruncatedMessageBytes()}},
      {"no argument", {}},
      {"a string", {QString("a message")}},
      {"two byte arrays", {QByteArray(), QByteArray()}},
  };
  for (const auto& malformed : kMalformed) {
    // call() blocks until the answer is there, so the error of each case is checked before the
    // same arguments are sent one-way. A true result of send() only means that the message was
    // queued.
    const QDBusMessage answer =
        QDBusConnection::sessionBus().call(make("Deliver", malformed.arguments));
    EXPECT_EQ(answer.type(), QDBusMessage::ErrorMessage) << malformed.what;
    EXPECT_EQ(answer.errorName(), "io.halvane.Messaging.Error.BadMessage") << malformed.what;
    // Sent one-way, they are dropped.
    EXPECT_TRUE(QDBusConnection::sessionBus().send(make("Deliver", malformed.arguments)));
  }
  const QDBusMessage other = QDBusConnection::sessionBus().call(make("Quit", {QByteArray()}));
  EXPECT_EQ(other.type(), QDBusMessage::ErrorMessage);
  // The peer still answers, and nothing malformed reached its handler.
  Message reply;
  // A waiting echo is answered but not printed, while the one-way echo after it prints "echo". The
  // waiting one therefore checks the replies, and the one-way one provides the line that is read
  // next.
  EXPECT_EQ(Messenger(kPeerA).SendMessage(Message(kEcho), &reply), B_OK);
  EXPECT_EQ(Messenger(kPeerA).SendMessage(Message(kEcho)), B_OK);
  // An empty prefix matches every line, so this takes the first line printed since "ready".
  // Anything the peer had printed for an earlier message would come out here in place of "echo".
  const auto line = peer_->WaitForLine("");
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, "echo");
}

TEST_F(MessagingTest, MessagesTooBigForTheBusAreRefusedAndTheConnectionStays) {
  // Sent, such a message would make the bus daemon drop this program's connection.
  const size_t limit = platform::bus::kMaxFlattenedSize;
  // One byte above the limit and, further down, exactly the limit: together they pin the boundary
  // from both sides.
  const Message too_big = MessageOfFlattenedSize(kReport, limit + 1);
  EXPECT_EQ(Messenger(kPeerA).SendMessage(too_big), B_MESSAGE_TOO_BIG);
  Message reply(kReply);
  EXPECT_EQ(Messenger(kPeerA).SendMessage(too_big, &reply), B_MESSAGE_TOO_BIG);
  EXPECT_EQ(reply.what, 0u);

  // The largest message that may travel does, on a bus daemon with its default limit.
  ASSERT_EQ(Messenger(kPeerA).SendMessage(MessageOfFlattenedSize(kReport, limit)), B_OK);
  EXPECT_TRUE(peer_->WaitForLine("report "));
  // Its echo is larger still: the peer cannot reply, and the sender learns so at once.
  EXPECT_EQ(Messenger(kPeerA).SendMessage(MessageOfFlattenedSize(kEcho, limit), &reply),
            B_NO_REPLY);
  // The sender sees only B_NO_REPLY. The line printed by the peer shows that the size of the reply
  // was the cause.
  EXPECT_TRUE(peer_->WaitForLine("reply B_MESSAGE_TOO_BIG"));

  EXPECT_TRUE(QDBusConnection::sessionBus().isConnected());
  // A small exchange after the refusals shows that both programs are still connected and that the
  // peer still handles messages.
  EXPECT_EQ(Messenger(kPeerA).SendMessage(Message(kEcho), &reply), B_OK);
}

// The bus library stops reading a connection while the messages it has read and not yet
// released reach 63 MiB, and reads again once enough of them are released. Released in a
// thread other than the one that owns the connection, they left it deaf for good: with one of
// the largest messages held and a second one dropped in a worker thread, a waited message that
// follows must still be answered.
TEST_F(MessagingTest, AReceiverKeepsReadingOnceTheLargestMessagesAreReleased) {
  const size_t largest = platform::bus::kMaxFlattenedSize;
  QDBusConnection bus = QDBusConnection::sessionBus();
  const auto call = [&](uint32_t what) {
    QDBusMessage deliver = QDBusMessage::createMethodCall(
        *platform::bus::BusName(kPeerA), QLatin1String(platform::bus::kObjectPath),
        QLatin1String(platform::bus::kInterface), QLatin1String(platform::bus::kDeliverMethod));
    deliver << platform::bus::FlattenToBytes(MessageOfFlattenedSize(what, largest));
    return deliver;
  };
  std::vector<QDBusPendingCall> pending;
  for (uint32_t what : {kHold, kDropInThread}) pending.push_back(bus.asyncCall(call(what), 60000));
  Message reply;
  EXPECT_EQ(Messenger(kPeerA).SendMessage(Message(kEcho), &reply, 20'000'000), B_OK);
  EXPECT_EQ(reply.what, kReply);
}

TEST_F(MessagingTest, AQuitRequestEndsTheProgramCleanly) {
  ASSERT_EQ(Messenger(kPeerA).SendMessage(Message(platform::B_QUIT_REQUESTED)), B_OK);
  // Exit code 0 rules out a crash, which WaitForExit reports as -1. The name is checked
  // separately, because the bus drops it on its own time.
  EXPECT_EQ(peer_->WaitForExit(), 0);
  EXPECT_TRUE(WaitForOwner(kPeerA, false, 10s));
}

// Two peers: A sends to B, and B asks the bus whether the sender owns the signature that the
// message names.
class SenderCheckTest : public MessagingTest {
 protected:
  void SetUp() override {
    MessagingTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so the failure has to be
    // checked here before a second peer is started.
    if (HasFatalFailure()) return;
    receiver_ = std::make_unique<PeerProcess>(kPeerB);
    ASSERT_FALSE(receiver_->WaitUntilReady().empty()) << "bus_peer did not claim " << kPeerB;
  }

  // Has peer A send a one-way report naming `signature` to peer B; gives A's send status.
  int32_t RelayThroughPeerA(const std::string& signature, int32_t seq, bool worker) {
    Message order(kSend);
    order.AddString("target", kPeerB);
    order.AddString("signature_app", signature);
    order.AddInt32("seq", seq);
    order.AddBool("worker", worker);
    Message reply;
    // Handed back when the order to peer A fails, so that a broken relay is not mistaken for a
    // successful send.
    int32_t status = -1000;
    if (Messenger(kPeerA).SendMessage(order, &reply) != B_OK) return status;
    reply.FindInt32("status", &status);
    return status;
  }

  // A member of the derived class is destroyed before those of its base, so peer B is ended before
  // peer A.
  std::unique_ptr<PeerProcess> receiver_;
};

TEST_F(SenderCheckTest, AOneWayMessageFromAWorkerThreadOfAnotherProgramArrives) {
  ASSERT_EQ(RelayThroughPeerA(kPeerA, 7, /*worker=*/true), B_OK);
  const auto line = receiver_->WaitForLine("report ");
  ASSERT_TRUE(line);
  // The whole line is compared. The sender must be peer A's connection and not that of this test,
  // which only gave the order.
  EXPECT_EQ(*line, "report seq=7 waiting=0 owner=1 from=" + peer_name_);
}

TEST_F(SenderCheckTest, TheOwnerOfTheNamedSignatureIsRecognised) {
  ASSERT_EQ(RelayThroughPeerA(kPeerA, 1, /*worker=*/false), B_OK);
  const auto line = receiver_->WaitForLine("report ");
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, "report seq=1 waiting=0 owner=1 from=" + peer_name_);
}

TEST_F(SenderCheckTest, NamingASignatureInAFieldDoesNotMakeTheSenderItsOwner) {
  // Peer A names B's signature, which A does not own.
  ASSERT_EQ(RelayThroughPeerA(kPeerB, 2, /*worker=*/false), B_OK);
  auto line = receiver_->WaitForLine("report ");
  ASSERT_TRUE(line);
  // The named signature does have an owner, namely peer B itself. owner=0 therefore shows that the
  // check is about the sender and not about whether anybody owns the name.
  EXPECT_EQ(*line, "report seq=2 waiting=0 owner=0 from=" + peer_name_);

  // This test program, which owns nothing, names A's signature and waits for the answer.
  Message report(kReport);
  report.AddString("signature_app", kPeerA);
  report.AddInt32("seq", 3);
  Message reply;
  ASSERT_EQ(Messenger(kPeerB).SendMessage(report, &reply), B_OK);
  line = receiver_->WaitForLine("report ");
  ASSERT_TRUE(line);
  // The same check for a waiting sender: waiting=1, and the sender is this program, while the
  // signature it names belongs to peer A.
  EXPECT_EQ(*line, "report seq=3 waiting=1 owner=0 from=" + OwnUniqueName());
}

TEST_F(SenderCheckTest, AOneWaySendFromAWorkerThreadToNobodyReportsTheError) {
  Message order(kSend);
  order.AddString("target", kNobody);
  order.AddBool("worker", true);
  Message reply;
  ASSERT_EQ(Messenger(kPeerA).SendMessage(order, &reply), B_OK);
  // Starts as B_OK, the opposite of what is expected, so the error must come from the reply. The
  // outer send succeeds, since peer A is there; only the send that A makes fails.
  int32_t status = B_OK;
  ASSERT_EQ(reply.FindInt32("status", &status), B_OK);
  EXPECT_EQ(status, B_NAME_NOT_FOUND);
}

}  // namespace
}  // namespace bus_test
