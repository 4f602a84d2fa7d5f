#pragma once
// Menus: a MenuBar (a view, items in a row) holds Menus (items in a column), which hold
// MenuItems and separators. A menu item invokes its message when chosen, by the mouse or by
// its shortcut (Ctrl + the letter); without a target of its own it sends to its window.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/invoker.h"
#include "platform/gui/view.h"

class QAction;
class QMenu;
class QMenuBar;

namespace platform::gui {

class Menu;
class MenuBar;

class MenuItem : public Invoker {
 public:
  // `shortcut`: a letter used with Ctrl, or 0 for none.
  MenuItem(const std::string& label, std::optional<platform::Message> message, char shortcut = 0);
  ~MenuItem() override;

  void SetEnabled(bool enabled);
  bool IsEnabled() const;
  // A marked item shows a check mark; the program sets it when it handles the item's message.
  // Once set either way, the item shows its check box also while it is not marked, so that it
  // reads as a choice to tick.
  void SetMarked(bool marked);
  bool IsMarked() const;
  bool IsMarkable() const;
  std::string Label() const;
  char Shortcut() const { return shortcut_; }
  Menu* Parent() const { return menu_; }
  // Chooses the item as the user would: invokes it when enabled. Gives whether it did.
  bool Trigger();
  QAction* Action() const { return action_.get(); }

 protected:
  Messenger DefaultTarget() const override;

 private:
  friend class Menu;
  std::unique_ptr<QAction> action_;
  char shortcut_;
  Menu* menu_ = nullptr;
};

class Menu {
 public:
  explicit Menu(const std::string& title);
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  // The menu owns its items. Gives the item.
  MenuItem* AddItem(std::unique_ptr<MenuItem> item);
  void AddSeparatorItem();
  int32_t CountItems() const { return int32_t(items_.size()); }
  MenuItem* ItemAt(int32_t index) const;
  MenuItem* FindItem(const std::string& label) const;
  std::string Title() const;
  MenuBar* Bar() const { return bar_; }
  QMenu* Widget() const { return menu_.get(); }

 private:
  friend class MenuBar;
  std::unique_ptr<QMenu> menu_;
  std::vector<std::unique_ptr<MenuItem>> items_;
  MenuBar* bar_ = nullptr;
};

class MenuBar : public View {
 public:
  MenuBar(Rect frame, std::string name, uint32_t resizingMode = B_FOLLOW_NONE);
  ~MenuBar() override;

  // The bar owns its menus. Gives the menu.
  Menu* AddItem(std::unique_ptr<Menu> menu);
  int32_t CountItems() const { return int32_t(menus_.size()); }
  Menu* SubmenuAt(int32_t index) const;
  // The bar's own height at its width (as a menu bar "resized to fit").
  void ResizeToPreferred() override;

 private:
  std::vector<std::unique_ptr<Menu>> menus_;
};

}  // namespace platform::gui
