#pragma once
// The editor that locks again: an EditorOnBus whose recovery folder is a folder of the test,
// with the steps the lock tests share.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "editor/clav_window.h"
#include "editor/editor_texts.h"
#include "editor/recovery_folder.h"
#include "editor_fixture.h"
#include "platform/gui/test_keys.h"

namespace editor_test {

class LockingEditor : public EditorOnBus {
 protected:
  void SetUp() override {
    EditorOnBus::SetUp();
    app_->UseRecoveryFolder(std::make_unique<editor::RecoveryFolder>(Folder()));
  }
  std::string Folder() const { return recovery_dir_.path().toStdString() + "/recovery"; }
  // What the recovery folder holds now, as the next run would find it.
  std::vector<editor::RecoveryFolder::Leftover> Leftovers() const {
    return editor::RecoveryFolder(Folder()).Leftovers();
  }
  void TypeInto(editor::TextWindow* window, const std::string& letters) {
    for (char letter : letters) {
      platform::gui::test::TypeKey(window->TextView(), QChar(letter), clock_ms_, clock_ms_ + 50);
      clock_ms_ += 100;
    }
    Drain();
  }
  static QPlainTextEdit* EditOf(editor::TextWindow* window) {
    return static_cast<QPlainTextEdit*>(window->TextView()->Widget());
  }
  // The login window of a locked editor is up and ready for a typing.
  bool LockedLoginReady() {
    return Until([this] {
      editor::ClavWindow* login = app_->LoginWindow();
      return app_->Locked() && login != nullptr && login->Notice() != nullptr &&
             login->View()->State() == editor::LoginState::kReady;
    });
  }
  // Types the user's word into the locked login and waits for the documents.
  bool Unlock() {
    if (!LockedLoginReady()) return false;
    TypeWord("riverbend", UserRhythm());
    PressLogin();
    return Until([this] { return !app_->Locked() && app_->LoginWindow() == nullptr; });
  }
  // Runs the fake service: it emits one signal and exits. Then the bus has delivered it:
  // a call to the daemon made afterwards is answered after it, and the events it posted run.
  bool Emit(const QStringList& arguments) {
    QProcess fake;
    fake.start(FAKE_BUS_SIGNAL_EXE, arguments);
    if (!fake.waitForFinished(20000) || fake.exitCode() != 0) {
      ADD_FAILURE() << "the fake service failed: " << fake.readAllStandardError().toStdString();
      return false;
    }
    QDBusConnection::sessionBus().interface()->isServiceRegistered("org.freedesktop.DBus");
    // The system bus's stand-in delivers on a connection of its own.
    QDBusConnection system("scribio-system-bus");
    if (system.isConnected()) system.interface()->isServiceRegistered("org.freedesktop.DBus");
    Drain();
    return true;
  }

  QTemporaryDir recovery_dir_;
};

}  // namespace editor_test
