#pragma once
// FilePanel: the window in which the user chooses files to open, or where to save one. It is
// not modal: Show returns at once, and the choice arrives later as a message to the target
// (by default the application):
//   open mode: B_REFS_RECEIVED with "refs", one entry ref per chosen file;
//   save mode: B_SAVE_REQUESTED with "directory" (entry ref of the folder) and "name".
// Cancelling sends nothing.
//
// Test seam: a responder installed with SetResponder answers every panel when it is shown,
// instead of a dialog: the paths it gives are chosen (none: cancelled); the message is posted
// as the dialog's would be.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bus/messenger.h"

class QFileDialog;

namespace platform::gui {

enum file_panel_mode { B_OPEN_PANEL, B_SAVE_PANEL };

struct FilePanelRequest {
  file_panel_mode mode = B_OPEN_PANEL;
  bool allowMultiple = true;
};

class FilePanel {
 public:
  using Responder = std::function<std::vector<std::string>(const FilePanelRequest&)>;

  explicit FilePanel(file_panel_mode mode = B_OPEN_PANEL, Messenger target = Messenger(),
                     bool allowMultiple = true);
  ~FilePanel();
  FilePanel(const FilePanel&) = delete;
  FilePanel& operator=(const FilePanel&) = delete;

  void SetTarget(Messenger target) { target_ = std::move(target); }
  void Show();
  void Hide();
  bool IsShowing() const;
  file_panel_mode Mode() const { return request_.mode; }

  // Installs the process-wide responder (empty: show dialogs again); gives the previous one.
  static Responder SetResponder(Responder responder);

 private:
  void Chosen(const std::vector<std::string>& paths);

  FilePanelRequest request_;
  Messenger target_;
  bool has_target_;
  std::unique_ptr<QFileDialog> dialog_;
};

}  // namespace platform::gui
