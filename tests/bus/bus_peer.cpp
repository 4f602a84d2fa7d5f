// bus_peer: a program of the tests. It owns the signature given as its argument (kLaunchee
// without one), prints what happens on standard output, one line per event, and obeys the
// commands of peer_codes.h.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "peer_codes.h"
#include "platform/bus/application.h"
#include "platform/bus/messenger.h"
#include "platform/bus/roster.h"

namespace {

using namespace bus_test;
using platform::Message;

// Flushed line by line, because output to a pipe is otherwise held in a buffer: a waiting test
// would not see the line, and kExit could lose it.
void Print(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Takes the bytes from the highest down, so 0x41424344 prints as "ABCD".
std::string Code(uint32_t what) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) text.push_back(char((what >> shift) & 0xFF));
  return text;
}

// Keeps the request's fields and adds what the receiver saw. It must run in the thread that
// replies, since "main_thread" describes the calling thread.
Message EchoOf(const Message& request) {
  Message reply(request);
  reply.what = kReply;
  reply.AddString("return_address", request.ReturnAddress());
  reply.AddBool("was_waiting", request.IsSourceWaiting());
  reply.AddBool("main_thread", QThread::currentThread() == QCoreApplication::instance()->thread());
  return reply;
}

// Sends one report to `target` and gives the status of the send.
platform::status_t SendReport(const Message& order) {
  std::string target, signature;
  int32_t seq = 0;
  order.FindString("target", &target);
  Message report(kReport);
  // Optional fields are passed on only when the order has them, so the receiver of the report can
  // tell a missing `seq` (printed as -1) from one that was sent.
  if (order.FindString("signature_app", &signature) == platform::B_OK)
    report.AddString("signature_app", signature);
  if (order.FindInt32("seq", &seq) == platform::B_OK) report.AddInt32("seq", seq);
  return platform::Messenger(target).SendMessage(report);
}

class PeerApp : public platform::Application {
 public:
  using Application::Application;

  // Prints the unique bus name after the state, so a test can learn the address of this process. A
  // second instance says so and then posts its own quit request.
  void ReadyToRun() override {
    const std::string self = QDBusConnection::sessionBus().baseService().toStdString();
    Print((AnotherInstanceRuns() ? "another-instance " : "ready ") + self);
    if (AnotherInstanceRuns()) PostMessage(platform::B_QUIT_REQUESTED);
  }

  void MessageReceived(Message& message) override {
    switch (message.what) {
      case kEcho:
        // A one-way echo has nobody to answer and leaves a printed line instead; a waited one
        // prints only when its reply fails.
        if (!message.IsSourceWaiting()) {
          Print("echo");
        } else if (const platform::status_t replied = message.SendReply(EchoOf(message));
                   replied != platform::B_OK) {
          Print(std::string("reply ") + platform::StatusName(replied));
        }
        return;
      case kReplyFromThread:
        // The request is moved into the thread because it has to outlive this handler, which
        // returns before the reply is sent.
        std::thread([request = std::move(message)]() mutable {
          Message reply = EchoOf(request);
          reply.AddBool("from_thread", true);
          request.SendReply(reply);
        }).detach();
        return;
      case kDrop:
        return;
      case kHold:
        held_.push_back(std::move(message));
        return;
      case kDropInThread:
        // Assigning an empty message lets go of the unanswered request inside the thread, so the
        // drop does not happen in the main thread as it does for kDrop.
        std::thread([request = std::move(message)]() mutable { request = Message(); }).detach();
        return;
      case kExit:
        // Ends the process without running destructors, so neither this request nor the held ones
        // are let go in an orderly way first.
        std::_Exit(3);
      case kReport: {
        std::string signature;
        int32_t seq = -1;
        message.FindString("signature_app", &signature);
        message.FindInt32("seq", &seq);
        // Compares the signature claimed in the report with the address the message came from, so
        // a sender that names a signature it does not own prints owner=0.
        const bool owner = platform::roster::IsOwnedBy(signature, message.ReturnAddress());
        Print("report seq=" + std::to_string(seq) +
              " waiting=" + (message.IsSourceWaiting() ? "1" : "0") +
              " owner=" + (owner ? "1" : "0") + " from=" + message.ReturnAddress());
        if (message.IsSourceWaiting()) message.SendReply(kReply);
        return;
      }
      case kSend: {
        bool worker = false;
        message.FindBool("worker", &worker);
        if (!worker) {
          Message reply(kReply);
          reply.AddInt32("status", SendReport(message));
          message.SendReply(reply);
          return;
        }
        // The same order carried out away from the main thread. The order moves along, because its
        // reply is sent only after the report's status is known.
        std::thread([order = std::move(message)]() mutable {
          Message reply(kReply);
          reply.AddInt32("status", SendReport(order));
          order.SendReply(reply);
        }).detach();
        return;
      }
      default:
        Print("message " + Code(message.what));
        Application::MessageReceived(message);
    }
  }

 private:
  std::vector<Message> held_;  // taken, never answered
};

}  // namespace

int main(int argc, char** argv) {
  // Must be constructed before the application, which relies on Qt, and so is also destroyed after
  // it.
  QCoreApplication qt(argc, argv);
  PeerApp app(argc > 1 ? argv[1] : kLaunchee);
  const int code = app.Run();
  // Printed only when Run returns, so a peer ended by kExit never shows this line.
  Print("quit " + std::to_string(code));
  return code;
}
