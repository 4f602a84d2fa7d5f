// A client program for the server tests: it owns the signature given as its first argument
// (or "hex:" and the signature's bytes in hexadecimal) and obeys commands read line by line from standard input, reporting on standard output.
//   send <hex>   sends the flattened message to cogitron and waits for the reply
//                -> "reply <status> <hex of the reply>"
//   post <hex>   sends it one-way, no reply wanted -> "posted <status>"
//   quit         ends the program
// Every message that reaches the application is reported as "message <hex>"; "ready" tells
// that the signature's name is owned.
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <string>

#include "platform/bus/application.h"
#include "platform/bus/messenger.h"
#include "protocol/protocol.h"

namespace {

QByteArray Hex(const platform::Message& message) {
  std::vector<std::byte> bytes = message.Flatten();
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toHex();
}

bool FromHex(const QByteArray& hex, platform::Message* message) {
  QByteArray bytes = QByteArray::fromHex(hex);
  auto* data = reinterpret_cast<const std::byte*>(bytes.constData());
  return platform::Message::Unflatten({data, size_t(bytes.size())}, message) == platform::B_OK;
}

void Say(const QByteArray& line) {
  std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

class PeerApp : public platform::Application {
 public:
  explicit PeerApp(std::string signature) : platform::Application(std::move(signature)) {}

  void ReadyToRun() override {
    if (AnotherInstanceRuns()) {
      Say("taken");
      Quit();
      return;
    }
    commands_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(commands_, &QSocketNotifier::activated, [this] { ReadCommands(); });
    Say("ready");
  }

  void MessageReceived(platform::Message& message) override {
    Say("message " + Hex(message));
    if (message.what == platform::B_QUIT_REQUESTED) platform::Application::MessageReceived(message);
  }

 private:
  void ReadCommands() {
    char chunk[65536];
    ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got <= 0) {
      commands_->setEnabled(false);
      Quit();
      return;
    }
    // Only the new bytes are searched for the end of a line: a long line (a big message)
    // arrives in many chunks.
    const qsizetype searched = pending_.size();
    pending_.append(chunk, got);
    qsizetype end = pending_.indexOf('\n', searched);
    while (end >= 0) {
      QByteArray line = pending_.left(end);
      pending_.remove(0, end + 1);
      Obey(line);
      end = pending_.indexOf('\n');
    }
  }

  void Obey(const QByteArray& line) {
    platform::Messenger server(protocol::COGITRON_SIG);
    platform::Message message;
    if (line == "quit") {
      Quit();
    } else if (line.startsWith("send ") && FromHex(line.mid(5), &message)) {
      platform::Message reply;
      platform::status_t status = server.SendMessage(message, &reply);
      Say("reply " + QByteArray::number(status) + " " + Hex(reply));
    } else if (line.startsWith("post ") && FromHex(line.mid(5), &message)) {
      Say("posted " + QByteArray::number(server.SendMessage(message)));
    } else if (line.startsWith("post-times ")) {
      // "post-times <n> <hex>": the message posted n times, one after the other at once.
      const QList<QByteArray> parts = line.split(' ');
      if (parts.size() != 3 || !FromHex(parts[2], &message)) {
        Say("bad-command");
        return;
      }
      int posted = 0;
      for (int n = parts[1].toInt(); n > 0; --n) posted += server.SendMessage(message) == platform::B_OK;
      Say("posted-times " + QByteArray::number(posted));
    } else {
      Say("bad-command");
    }
  }

  QSocketNotifier* commands_ = nullptr;
  QByteArray pending_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qt(argc, argv);
  if (argc < 2) {
    std::fputs("usage: server_test_peer SIGNATURE\n", stderr);
    return 2;
  }
  // "hex:<digits>" stands for a signature that an argument cannot hold (a NUL, say).
  std::string signature = argv[1];
  if (signature.rfind("hex:", 0) == 0) {
    signature = QByteArray::fromHex(QByteArray(argv[1] + 4)).toStdString();
  }
  PeerApp app(signature);
  return app.Run();
}
