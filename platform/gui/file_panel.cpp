/*
 * Gets paths from a dialog or from the installed responder and sends them to the target as one
 * message. Both routes end in Chosen. The dialog is built at the first Show, then kept and reused;
 * Hide only hides it.
 */
#include "platform/gui/file_panel.h"

#include <QFileDialog>

#include "platform/bus/application.h"

namespace platform::gui {
namespace {

// The responder object is never deleted, so it remains usable while other statics are destroyed at
// exit.
FilePanel::Responder& CurrentResponder() {
  static FilePanel::Responder* const responder = new FilePanel::Responder;
  return *responder;
}

}  // namespace

// A messenger with a signature counts as a target even when IsValid is false.
FilePanel::FilePanel(file_panel_mode mode, Messenger target, bool allowMultiple)
    : target_(std::move(target)), has_target_(!target_.Signature().empty() || target_.IsValid()) {
  request_.mode = mode;
  // A save panel takes one name, so allowMultiple is dropped in that mode.
  request_.allowMultiple = mode == B_OPEN_PANEL && allowMultiple;
}

FilePanel::~FilePanel() = default;

FilePanel::Responder FilePanel::SetResponder(Responder responder) {
  // The old responder is moved out before it is replaced, so the caller can put it back later.
  Responder previous = std::move(CurrentResponder());
  CurrentResponder() = std::move(responder);
  return previous;
}

void FilePanel::Show() {
  // Works on a copy, so a responder that calls SetResponder does not destroy itself while running.
  if (const Responder responder = CurrentResponder()) {
    const std::vector<std::string> paths = responder(request_);
    if (!paths.empty()) Chosen(paths);
    return;
  }
  if (dialog_ == nullptr) {
    // Set up once only, as the panel's mode and allowMultiple do not change after construction.
    dialog_ = std::make_unique<QFileDialog>();
    if (request_.mode == B_SAVE_PANEL) {
      dialog_->setAcceptMode(QFileDialog::AcceptSave);
      dialog_->setFileMode(QFileDialog::AnyFile);
    } else {
      dialog_->setAcceptMode(QFileDialog::AcceptOpen);
      dialog_->setFileMode(request_.allowMultiple ? QFileDialog::ExistingFiles
                                                  : QFileDialog::ExistingFile);
    }
    // The panel owns the dialog, which is also the connection's context, so the captured `this` is
    // not used after the panel is gone.
    QObject::connect(dialog_.get(), &QFileDialog::filesSelected, dialog_.get(),
                     [this](const QStringList& files) {
                       std::vector<std::string> paths;
                       for (const QString& file : files) paths.push_back(file.toStdString());
                       Chosen(paths);
                     });
  }
  dialog_->show();
  // Brings a dialog that was already open, perhaps behind other windows, to the front.
  dialog_->raise();
}

void FilePanel::Hide() {
  if (dialog_ != nullptr) dialog_->hide();
}

bool FilePanel::IsShowing() const { return dialog_ != nullptr && dialog_->isVisible(); }

// `paths` must not be empty: save mode reads the first one. The responder route checks this before
// calling.
void FilePanel::Chosen(const std::vector<std::string>& paths) {
  Message message;
  if (request_.mode == B_SAVE_PANEL) {
    const EntryRef chosen = EntryRef::FromPath(paths.front());
    message.what = B_SAVE_REQUESTED;
    message.AddRef("directory", EntryRef::FromPath(chosen.directory));
    message.AddString("name", chosen.name);
  } else {
    message.what = B_REFS_RECEIVED;
    for (const std::string& path : paths) message.AddRef("refs", EntryRef::FromPath(path));
  }
  // The application is looked up at the moment of sending, not when the panel is made.
  const Messenger target =
      has_target_ ? target_ : Messenger(static_cast<platform::Looper*>(Application::Current()));
  target.SendMessage(message);
}

}  // namespace platform::gui
