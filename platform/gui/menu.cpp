/*
 * Wraps Qt's actions, menus and menu bar in objects owned from the bar down, each child holding a
 * plain pointer back to its parent. AddItem sets those pointers, and an item without its own
 * target follows them up to its window. Qt shows the added actions and menus without owning them,
 * so the destructors clear the Qt side before freeing the items.
 */
#include "platform/gui/menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "platform/gui/window.h"

namespace platform::gui {

MenuItem::MenuItem(const std::string& label, std::optional<platform::Message> message,
                   char shortcut)
    : Invoker(std::move(message)),
      action_(std::make_unique<QAction>(QString::fromStdString(label))),
      shortcut_(shortcut) {
  // Qt numbers letter keys by their capitals, so 's' becomes Ctrl + 0x53, which is Qt::Key_S.
  if (shortcut != 0)
    action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(QChar(shortcut).toUpper().unicode())));
  // The action is also the connection's context, so the connection ends with the action, which
  // this item owns. Mouse choice and shortcut both arrive as triggered.
  QObject::connect(action_.get(), &QAction::triggered, action_.get(), [this] { Invoke(); });
}

MenuItem::~MenuItem() = default;

void MenuItem::SetEnabled(bool enabled) { action_->setEnabled(enabled); }

bool MenuItem::IsEnabled() const { return action_->isEnabled(); }

void MenuItem::SetMarked(bool marked) {
  // Must come first: Qt ignores setChecked on an action that is not checkable.
  action_->setCheckable(true);
  action_->setChecked(marked);
}

bool MenuItem::IsMarked() const { return action_->isChecked(); }

bool MenuItem::IsMarkable() const { return action_->isCheckable(); }

std::string MenuItem::Label() const { return action_->text().toStdString(); }

bool MenuItem::Trigger() {
  if (!IsEnabled()) return false;
  // Goes past the QAction, so Qt does not flip the check mark here as it does when the user picks
  // a checkable item.
  Invoke();
  return true;
}

Messenger MenuItem::DefaultTarget() const {
  // The chain is read at each call, so an item may be added before its menu has a bar or the bar a
  // window.
  if (menu_ == nullptr || menu_->Bar() == nullptr || menu_->Bar()->Window() == nullptr)
    return Messenger();
  return Messenger(static_cast<platform::Looper*>(menu_->Bar()->Window()));
}

Menu::Menu(const std::string& title) : menu_(std::make_unique<QMenu>(QString::fromStdString(title))) {}

Menu::~Menu() {
  // The actions go before the menu that shows them.
  menu_->clear();
  items_.clear();
}

MenuItem* Menu::AddItem(std::unique_ptr<MenuItem> item) {
  if (item == nullptr) return nullptr;
  MenuItem* added = item.get();
  added->menu_ = this;
  menu_->addAction(added->Action());
  items_.push_back(std::move(item));
  return added;
}

// Separators live only in the QMenu and are not counted: after item, separator, item, ItemAt(1) is
// the second item.
void Menu::AddSeparatorItem() { menu_->addSeparator(); }

MenuItem* Menu::ItemAt(int32_t index) const {
  if (index < 0 || index >= CountItems()) return nullptr;
  return items_[size_t(index)].get();
}

MenuItem* Menu::FindItem(const std::string& label) const {
  for (const auto& item : items_)
    if (item->Label() == label) return item.get();
  return nullptr;
}

std::string Menu::Title() const { return menu_->title().toStdString(); }

MenuBar::MenuBar(Rect frame, std::string name, uint32_t resizingMode)
    : View(frame, std::move(name), std::make_unique<QMenuBar>(), resizingMode) {
  // On every platform the bar stays inside its window, where the layout puts it.
  static_cast<QMenuBar*>(Widget())->setNativeMenuBar(false);
}

MenuBar::~MenuBar() {
  // The bar widget is still alive here, because the View base is destroyed after this body.
  static_cast<QMenuBar*>(Widget())->clear();
  menus_.clear();
}

Menu* MenuBar::AddItem(std::unique_ptr<Menu> menu) {
  if (menu == nullptr) return nullptr;
  Menu* added = menu.get();
  added->bar_ = this;
  static_cast<QMenuBar*>(Widget())->addMenu(added->Widget());
  menus_.push_back(std::move(menu));
  return added;
}

Menu* MenuBar::SubmenuAt(int32_t index) const {
  if (index < 0 || index >= CountItems()) return nullptr;
  return menus_[size_t(index)].get();
}

void MenuBar::ResizeToPreferred() {
  const int width = Widget()->parentWidget() != nullptr ? Widget()->parentWidget()->width()
                                                        : Widget()->sizeHint().width();
  ResizeTo(float(width), float(Widget()->sizeHint().height()));
}

}  // namespace platform::gui
