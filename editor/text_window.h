#pragma once
// TextWindow: a document window of the editor: a plain-text editing area with a vertical
// scroll bar under a menu bar with a File and an Edit menu. It reads its document whole,
// writes it back whole (never losing the old file), numbers itself through the
// application's window registry and takes the frame the registry gives it. A window with
// unsaved changes asks before it closes. Saving over its own file when another program changed
// that file since it was read or last saved asks first.
//
// Unsaved changes are kept in a recovery file (RecoveryFolder): a change starts a 30 s timer
// when none runs (typing on does not postpone it), and the file is written when it fires, or
// at once when the application asks (the editor locks, a signal ends it, the session ends).
// Saving the document, or closing it without saving, removes the file. While the editor is
// locked the window is concealed: hidden with its save panel, and not shown by anything.
#include <memory>
#include <optional>

#include "editor/document_file.h"
#include "editor/recovery_file.h"
#include "platform/core/entry_ref.h"
#include "platform/gui/file_panel.h"
#include "platform/gui/menu.h"
#include "platform/gui/plain_text_view.h"
#include "platform/gui/scroll_view.h"
#include "platform/gui/window.h"

namespace editor {

// Width the text rectangle gives up to the scroll bar (14) and a margin (3).
inline constexpr float kTextRectInset = 17;

class TextWindow : public platform::gui::Window {
 public:
  // An empty window; it shows itself once the registry has placed it.
  explicit TextWindow(platform::Rect frame);
  // A window for the document `ref` names (a symbolic link is followed). A document that
  // cannot be read gives an empty untitled window.
  TextWindow(platform::Rect frame, const platform::EntryRef& ref);
  // A window for a recovered document: its text unsaved, its place (when it had one) its
  // original file, Save enabled; saving there checks the file as it was when last read.
  TextWindow(platform::Rect frame, const RecoveredDocument& recovered);
  ~TextWindow() override;

  void MessageReceived(platform::Message& message) override;
  // True at once without unsaved changes; otherwise asks the user to save, discard or stay.
  bool QuitRequested() override;
  void FrameResized(float width, float height) override;

  // Writes the text to the place `where` names ("directory", "name"), or to the window's own
  // place when nullptr. The byte count on success; a negative status otherwise, and then
  // the old file, the title, the Save item and the saved state are as they were, and the
  // user was told why (unless there was no place at all). Over the window's own file changed
  // by another program meanwhile, the user is asked first: B_NOT_ALLOWED when they cancel.
  platform::status_t Save(const platform::Message* where);

  // Writes the recovery file now when the text is unsaved, removes it otherwise.
  platform::Status WriteRecovery();
  // The recovery file is not needed any more (the document was saved or thrown away).
  void RemoveRecovery();
  // Hides the window and its save panel while the editor is locked, and writes the recovery
  // file; Reveal shows them again (the panel only when it was open), and tries the recovery
  // file again when a write failed meanwhile, telling why when it fails again.
  void Conceal();
  void Reveal();
  bool IsConcealed() const { return concealed_; }
  // The text differs from the file (or there is no file): saving or recovery would keep it.
  bool Unsaved() const;
  const std::string& RecoveryName() const { return recovery_name_; }
  // Whether the 30 s recovery timer runs.
  bool RecoveryDue() const { return recovery_due_; }

  int32_t WindowNumber() const { return window_number_; }
  platform::gui::PlainTextView* TextView() const { return text_view_; }
  platform::gui::MenuBar* Bar() const { return menu_bar_; }
  bool SaveEnabled() const { return save_item_->IsEnabled(); }
  bool HasPlace() const { return save_message_.has_value(); }
  bool IsPlaced() const { return placed_; }

 private:
  void InitWindow();
  void BuildFileMenu();
  void BuildEditMenu();
  void Register(bool needId);
  void Unregister();
  void Placed(const platform::Message& answer);
  void LoadDocument(const platform::EntryRef& ref);
  // Whether the user lets a save over `path` go on: always, unless `path` is the window's own
  // file and another program changed it since it was read or saved; then the user is asked.
  bool MayOverwrite(const std::string& path, const std::string& name);
  std::string OwnPath() const;
  void TextChanged();
  void RecoveryTimerFired();

  platform::gui::MenuBar* menu_bar_ = nullptr;
  platform::gui::PlainTextView* text_view_ = nullptr;
  platform::gui::ScrollView* scroll_view_ = nullptr;
  platform::gui::MenuItem* save_item_ = nullptr;
  std::optional<platform::Message> save_message_;  // where the document lives; none: untitled
  std::optional<DiskVersion> on_disk_;  // the own file as last read or written
  int32_t window_number_ = 0;
  std::unique_ptr<platform::gui::FilePanel> save_panel_;
  bool placed_ = false;
  bool close_after_save_ = false;  // "Save" chosen when asked before closing an untitled one
  bool recovered_unsaved_ = false;  // a recovered text not saved since
  bool concealed_ = false;
  bool panel_was_showing_ = false;  // the save panel was open when the window was concealed
  bool retry_when_revealed_ = false;  // a recovery write failed while concealed
  bool recovery_due_ = false;       // the recovery timer runs
  std::string recovery_name_;       // this window's recovery file; empty until it needs one
  int64_t last_change_ms_ = 0;
};

}  // namespace editor
