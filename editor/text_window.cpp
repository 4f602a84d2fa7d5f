/*
 * Runs one document window through messages: menu picks, the save panel's choice, text changes,
 * the recovery timer and the registry's answer all arrive in MessageReceived, which passes them to
 * the methods below. Construction builds the menus, text view and save panel, then asks the
 * application for a number and a frame. The document's place is kept as a message with the same
 * "directory" and "name" fields the save panel sends, so Save handles both alike. The version
 * noted at load or save lets a later save notice another program's change. Unsaved text also goes
 * to a recovery copy, which a successful save or an agreed close removes.
 */
#include "editor/text_window.h"

#include <chrono>
#include <cstdio>

#include "editor/document_file.h"
#include "editor/editor_texts.h"
#include "editor/recovery_folder.h"
#include "platform/bus/application.h"
#include "platform/bus/message_runner.h"
#include "platform/gui/alert.h"
#include "platform/gui/gui_codes.h"
#include "protocol/protocol.h"

namespace editor {

using platform::Message;
using platform::Rect;
using namespace platform::gui;

namespace {

// This program's own application object: the registry lives there, never in another
// running instance of the editor.
platform::Messenger OwnApplication() {
  return platform::Messenger(static_cast<platform::Looper*>(platform::Application::Current()));
}

// How long after a change the recovery file is written at the latest.
constexpr platform::bigtime_t kRecoveryDelayUs = 30'000'000;

// Wall-clock time, because the value is stored in the recovery document and has to keep its
// meaning in a later run, which a steady clock would not give.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// An item that is given no target of its own is handled by this window's MessageReceived.
std::unique_ptr<MenuItem> Item(const char* label, uint32_t what, char shortcut = 0) {
  return std::make_unique<MenuItem>(label, Message(what), shortcut);
}

}  // namespace

TextWindow::TextWindow(Rect frame) : Window(frame, STR_UNTITLED, B_DOCUMENT_WINDOW) {
  InitWindow();
}

TextWindow::TextWindow(Rect frame, const platform::EntryRef& ref)
    : Window(frame, STR_UNTITLED, B_DOCUMENT_WINDOW) {
  InitWindow();
  LoadDocument(ref);
}

TextWindow::TextWindow(Rect frame, const RecoveredDocument& recovered)
    : Window(frame, STR_UNTITLED, B_DOCUMENT_WINDOW) {
  InitWindow();
  text_view_->SetText(recovered.bytes);
  recovered_unsaved_ = true;
  // Keeps the time of the original edit, so that writing the recovery file again before any new
  // typing does not make the text look newer than it is.
  last_change_ms_ = recovered.changed_ms;
  if (!recovered.path.empty()) {
    const platform::EntryRef target = platform::EntryRef::FromPath(recovered.path);
    Message place(platform::B_SAVE_REQUESTED);
    place.AddRef("directory", platform::EntryRef::FromPath(target.directory));
    place.AddString("name", target.name);
    save_message_ = std::move(place);
    on_disk_ = recovered.on_disk;
    save_item_->SetEnabled(true);
    SetTitle(target.name);
  }
}

// Balances the WINDOW_ADD sent from InitWindow, which every constructor runs.
TextWindow::~TextWindow() { Unregister(); }

// The order matters: the filled menu bar decides where the text starts, and the Edit menu needs
// text_view_ to exist as its target. The constructors call this before they touch the text, title
// or Save item, since those pointers are null until then.
void TextWindow::InitWindow() {
  menu_bar_ = AddChild(std::make_unique<MenuBar>(Bounds(), "menu_bar"));
  BuildFileMenu();
  menu_bar_->ResizeToPreferred();

  Rect textFrame = Bounds();
  textFrame.top = menu_bar_->Frame().bottom + 1;
  textFrame.right -= kScrollBarWidth;
  // In the text view's own coordinates, hence the 0, 0 origin; FrameResized later moves only its
  // right edge.
  const Rect textRect{0, 0, textFrame.Width(), textFrame.Height()};
  auto text = std::make_unique<PlainTextView>(textFrame, "text_view", textRect);
  // The plain pointer is taken before ownership moves into the scroll view; the view itself stays
  // at the same address, so the pointer remains usable.
  text_view_ = text.get();
  scroll_view_ = AddChild(std::make_unique<ScrollView>("scroll_view", std::move(text)));
  text_view_->SetDoesUndo(true);
  text_view_->MakeFocus(true);
  text_view_->SetChangeMessage(platform::Messenger(this), MSG_TEXT_CHANGED);

  BuildEditMenu();
  save_panel_ = std::make_unique<FilePanel>(B_SAVE_PANEL, platform::Messenger(this), false);
  Register(true);
}

void TextWindow::BuildFileMenu() {
  auto file = std::make_unique<Menu>("File");
  file->AddItem(Item("New", editor::MENU_NEW, 'N'));
  MenuItem* open = file->AddItem(Item("Open\u2026", editor::MENU_OPEN, 'O'));
  open->SetTarget(OwnApplication());
  file->AddItem(Item("Close", editor::MENU_CLOSE, 'W'));
  file->AddSeparatorItem();
  save_item_ = file->AddItem(Item("Save", editor::MENU_SAVE, 'S'));
  save_item_->SetEnabled(false);
  file->AddItem(Item("Save as\u2026", editor::MENU_SAVE_AS));
  file->AddSeparatorItem();
  file->AddItem(Item("Page Setup\u2026", editor::MENU_PAGE_SETUP))->SetEnabled(false);
  file->AddItem(Item("Print\u2026", editor::MENU_PRINT, 'P'))->SetEnabled(false);
  file->AddSeparatorItem();
  file->AddItem(Item("Lock", editor::MENU_LOCK, 'L'));
  file->AddItem(Item("Quit", editor::MENU_QUIT, 'Q'));
  menu_bar_->AddItem(std::move(file));
}

void TextWindow::BuildEditMenu() {
  auto edit = std::make_unique<Menu>("Edit");
  edit->AddItem(Item("Undo", B_UNDO, 'Z'))->SetTarget(text_view_);
  edit->AddSeparatorItem();
  edit->AddItem(Item("Cut", B_CUT, 'X'))->SetTarget(text_view_);
  edit->AddItem(Item("Copy", B_COPY, 'C'))->SetTarget(text_view_);
  edit->AddItem(Item("Paste", B_PASTE, 'V'))->SetTarget(text_view_);
  edit->AddSeparatorItem();
  edit->AddItem(Item("Select All", B_SELECT_ALL, 'A'))->SetTarget(text_view_);
  menu_bar_->AddItem(std::move(edit));
}

void TextWindow::LoadDocument(const platform::EntryRef& ref) {
  // The resolved path, not the one in `ref`, becomes the window's place, so a later save goes to
  // the file a link points at and the title shows that file's name.
  const std::string path = ResolveDocumentPath(ref.Path());
  std::string bytes;
  // A document that cannot be read leaves the window empty and untitled, without a message.
  if (path.empty() || ReadDocument(path, &bytes) != platform::B_OK) return;
  const platform::EntryRef target = platform::EntryRef::FromPath(path);
  Message place(platform::B_SAVE_REQUESTED);
  place.AddRef("directory", platform::EntryRef::FromPath(target.directory));
  place.AddString("name", target.name);
  save_message_ = std::move(place);
  // Built from the bytes just read, so it describes exactly what the user sees; MayOverwrite
  // compares the file against it.
  on_disk_ = VersionOnDisk(path, bytes);
  text_view_->SetText(bytes);
  SetTitle(target.name);
}

void TextWindow::Register(bool needId) {
  Message add(editor::WINDOW_ADD);
  add.AddBool("need_id", needId);
  // The answer comes back to this window as 'WRdd' once the application has handled it.
  if (OwnApplication().SendMessageAsync(add, platform::Messenger(this), editor::WINDOW_ADDED) !=
      platform::B_OK) {
    Show();  // no registry to place it: show it where it was made
  }
}

void TextWindow::Unregister() { OwnApplication().SendMessage(editor::WINDOW_SUBTRACT); }

// Both parts of the answer are optional. A window whose document has a place records its number
// but keeps the file name as its title.
void TextWindow::Placed(const Message& answer) {
  int32_t number = 0;
  if (answer.FindInt32("new_window_number", &number) == platform::B_OK) {
    window_number_ = number;
    if (!save_message_) {
      char title[64];
      std::snprintf(title, sizeof title, STR_UNTITLED_NUMBER, long(number));
      SetTitle(title);
    }
  }
  Rect rect;
  if (answer.FindRect("rect", &rect) == platform::B_OK) {
    MoveTo(rect.left, rect.top);
    ResizeTo(rect.Width(), rect.Height());
  }
  // Set even while concealed: if the editor is locked before the answer arrives, nothing is shown
  // here and Reveal does it later.
  placed_ = true;
  if (!concealed_) Show();
}

void TextWindow::MessageReceived(Message& message) {
  switch (message.what) {
    case editor::MENU_SAVE_AS:
      // Forgets an earlier "Save" chosen at closing whose panel was dismissed; otherwise this
      // unrelated save would close the window.
      close_after_save_ = false;
      save_panel_->Show();
      return;
    case editor::MENU_NEW:
      new TextWindow(Frame());
      return;
    case editor::MENU_CLOSE:
      if (QuitRequested()) Quit();
      return;
    case editor::MENU_QUIT:
      OwnApplication().SendMessage(platform::B_QUIT_REQUESTED);
      return;
    case editor::MENU_LOCK:
      OwnApplication().SendMessage(editor::MENU_LOCK);
      return;
    case editor::MENU_SAVE:
      Save(nullptr);
      return;
    case platform::B_SAVE_REQUESTED:
      // Save returns a byte count, so an empty document gives 0 and still counts as saved. After a
      // failed or declined save the window stays open, and the flag is cleared so that the next
      // save does not close it.
      if (Save(&message) >= 0 && close_after_save_) Quit();
      close_after_save_ = false;
      return;
    case editor::WINDOW_ADDED:
      Placed(message);
      return;
    case MSG_TEXT_CHANGED:
      TextChanged();
      return;
    case MSG_RECOVERY_DUE:
      RecoveryTimerFired();
      return;
    default:
      Window::MessageReceived(message);
  }
}

bool TextWindow::QuitRequested() {
  if (!Unsaved()) {
    RemoveRecovery();
    return true;
  }
  Alert ask(STR_ALERT_TITLE, "Save the changes to \"" + Title() + "\" before closing?", "Cancel",
            "Don't Save", "Save", B_WIDTH_AS_USUAL, B_WARNING_ALERT);
  // Go gives the button's position from the left: 0 is Cancel, 1 Don't Save, 2 Save. Anything but
  // 1 or 2 keeps the window open.
  switch (ask.Go()) {
    case 1:
      RemoveRecovery();
      return true;
    case 2:
      if (save_message_) return Save(nullptr) >= 0;
      // No place yet: the window closes once the save panel's choice has been saved.
      close_after_save_ = true;
      save_panel_->Show();
      return false;
    default:
      return false;
  }
}

void TextWindow::FrameResized(float width, float /*height*/) {
  Rect textRect = text_view_->TextRect();
  // With a width of 549 and a left edge of 0, the text wraps at 549 - 17 = 532.
  textRect.right = textRect.left + width - kTextRectInset;
  text_view_->SetTextRect(textRect);
}

// Everything that can fail or be declined comes first. The title, place, disk version and saved
// state change only after the write has succeeded, so an early return leaves them untouched.
platform::status_t TextWindow::Save(const Message* where) {
  const Message* place = where != nullptr ? where : (save_message_ ? &*save_message_ : nullptr);
  if (place == nullptr) return platform::B_ERROR;
  platform::EntryRef directory;
  std::string name;
  if (platform::status_t status = place->FindRef("directory", &directory); status != platform::B_OK)
    return status;
  if (platform::status_t status = place->FindString("name", &name); status != platform::B_OK)
    return status;

  const std::string path = directory.Path() + "/" + name;
  if (!MayOverwrite(path, name)) return platform::B_NOT_ALLOWED;
  const std::string text = text_view_->Text();
  const SaveResult saved = WriteDocument(path, text);
  if (!saved.ok()) {
    Alert(STR_ALERT_TITLE,
          "Could not save \"" + name + "\":\n" + saved.reason + "\nThe file on disk is unchanged.",
          "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_STOP_ALERT)
        .Go();
    return saved.status;
  }
  SetTitle(name);
  save_item_->SetEnabled(true);
  // Skips assigning the stored message to itself when `place` already points at it; a place from
  // the save panel becomes the window's own.
  if (!save_message_ || place != &*save_message_) save_message_ = *place;
  on_disk_ = VersionOnDisk(path, text);
  text_view_->MarkSaved();
  recovered_unsaved_ = false;
  // Comes after the successful write, so the recovery copy is not given up while the document
  // itself is still unwritten.
  RemoveRecovery();
  return platform::status_t(text.size());
}

// The view's own flag does not cover text put in by the recovery constructor, so
// recovered_unsaved_ marks it until a save succeeds.
bool TextWindow::Unsaved() const { return recovered_unsaved_ || text_view_->IsModified(); }

void TextWindow::TextChanged() {
  if (!Unsaved()) return;
  // Updated on later changes too: with edits at 0 s and 29 s, the write due at 30 s carries the
  // time of the second.
  last_change_ms_ = NowMs();
  // The first change starts the timer; later ones wait for it, so that typing on never
  // postpones the write.
  if (recovery_due_) return;
  recovery_due_ = true;
  platform::PostAfter(platform::Messenger(this), Message(MSG_RECOVERY_DUE), kRecoveryDelayUs);
}

void TextWindow::RecoveryTimerFired() {
  // Cleared before the write, so the next change starts a new timer whatever the outcome. A save
  // does not cancel a running timer; WriteRecovery then finds nothing unsaved and only removes the
  // file.
  recovery_due_ = false;
  const platform::Status written = WriteRecovery();
  if (written.ok()) return;
  if (concealed_) {
    // Nothing of the document shows while the editor is locked: the write is tried again,
    // and the failure told, once it is shown.
    retry_when_revealed_ = true;
    return;
  }
  Alert(STR_ALERT_TITLE,
        "Could not keep a recovery copy of \"" + Title() + "\":\n" + written.message() +
            "\nThe document is still open. Save it to keep your changes.",
        "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_STOP_ALERT)
      .Go();
}

platform::Status TextWindow::WriteRecovery() {
  if (!Unsaved()) {
    RemoveRecovery();
    return platform::Status();
  }
  RecoveryFolder* folder = RecoveryFolder::Current();
  if (folder == nullptr) return platform::Status();
  // Chosen once and kept even after RemoveRecovery, so repeated writes replace one file instead of
  // leaving several.
  if (recovery_name_.empty()) recovery_name_ = folder->NewName();
  RecoveredDocument document;
  document.path = OwnPath();
  document.title = Title();
  document.changed_ms = last_change_ms_ != 0 ? last_change_ms_ : NowMs();
  // Stored with the text so that a window restored from it can still tell whether the original
  // file changed in the meantime.
  document.on_disk = on_disk_;
  document.bytes = text_view_->Text();
  // A failure is the caller's to tell (an alert, or the application's log).
  return folder->Write(recovery_name_, document);
}

void TextWindow::RemoveRecovery() {
  RecoveryFolder* folder = RecoveryFolder::Current();
  if (folder != nullptr && !recovery_name_.empty()) folder->Remove(recovery_name_);
}

void TextWindow::Conceal() {
  // A second call would find the panel already hidden and overwrite panel_was_showing_ with false,
  // so Reveal would not bring it back.
  if (concealed_) return;
  concealed_ = true;
  panel_was_showing_ = save_panel_->IsShowing();
  Hide();
  save_panel_->Hide();
  // The unsaved text is kept at once; a failure is told once the window shows again.
  if (!WriteRecovery().ok()) retry_when_revealed_ = true;
}

void TextWindow::Reveal() {
  if (!concealed_) return;
  concealed_ = false;
  // A window still waiting for its frame is left to Placed, which shows it now that concealed_ is
  // false.
  if (placed_) Show();
  if (panel_was_showing_) save_panel_->Show();
  panel_was_showing_ = false;
  // Posted rather than called, so a possible alert comes up after Reveal has finished restoring
  // the window.
  if (retry_when_revealed_) PostMessage(Message(MSG_RECOVERY_DUE));
  retry_when_revealed_ = false;
}

// Joins the parts exactly as Save does, which the direct comparison in MayOverwrite relies on; an
// untitled window gives an empty string.
std::string TextWindow::OwnPath() const {
  platform::EntryRef directory;
  std::string name;
  if (!save_message_ || save_message_->FindRef("directory", &directory) != platform::B_OK ||
      save_message_->FindString("name", &name) != platform::B_OK)
    return {};
  return directory.Path() + "/" + name;
}

bool TextWindow::MayOverwrite(const std::string& path, const std::string& name) {
  const std::string own = OwnPath();
  if (own.empty() || !on_disk_) return true;
  const std::string resolved = ResolveDocumentPath(path);
  // Comparing resolved paths also catches the own file reached through a link. The empty check
  // keeps two paths that cannot be resolved from counting as the same file.
  const bool same = path == own || (!resolved.empty() && resolved == ResolveDocumentPath(own));
  if (!same || !ChangedOnDisk(own, *on_disk_)) return true;
  Alert ask(STR_ALERT_TITLE,
            "\"" + name + "\" was changed by another program\nsince you opened or saved it.\n"
            "Saving now replaces that change.",
            "Cancel", "Save anyway", nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
  // Button 1 is "Save anyway"; any other answer makes Save return B_NOT_ALLOWED before it writes.
  return ask.Go() == 1;
}

}  // namespace editor
