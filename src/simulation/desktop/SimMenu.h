#pragma once
// The menus of the simulated windows, written as tables: an item is a caption with its
// sub-items and state, and MakeMenu builds the named menu from such a list.
//
//     using namespace sim::menus;
//     MakeMenu(this, "PPMainR", {S("排列图标(&I)", {}), I("刷新(&E)"), Sep(), Off("粘贴(&P)")});
//
// An item the window connects has a name (Named), and the window finds its action by it
// (NamedAction) after the menu is built.
#include <QIcon>
#include <QString>
#include <vector>

#include "simulation/desktop/SimArt.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace sim::menus {

// One item: a caption with sub-items (a sub-menu) or without (an action), disabled,
// checked, with a shortcut or an icon; or a separator. A name becomes the object name of
// the item's action (a sub-menu's: its menu action).
struct MenuItem {
    QString caption;
    std::vector<MenuItem> items;
    bool disabled = false;
    bool checked = false;
    QString shortcut;
    QIcon icon;
    bool separator = false;
    QString name;
};

MenuItem I(const char* caption); // an action
MenuItem S(const char* caption, std::vector<MenuItem> items); // a sub-menu
MenuItem Off(const char* caption); // a disabled action
MenuItem Chk(const char* caption); // a checked action
MenuItem K(const char* caption, const char* shortcut); // an action with its shortcut
MenuItem Ic(MenuItem item, simart::Icon icon); // the item with its 32 x 32 icon
MenuItem Sep(); // a separator
MenuItem Named(MenuItem item, const char* name); // the item with its action's name

// Adds the items to `menu`, sub-menus included.
void FillMenu(QMenu* menu, const std::vector<MenuItem>& items);
// Adds one menu to the bar for each item, holding the item's sub-items (none for an
// item without).
void FillMenuBar(QMenuBar* bar, const std::vector<MenuItem>& menus);
// A menu with its component name, in 宋体 12 px, holding the items.
QMenu* MakeMenu(QWidget* parent, const char* name, const std::vector<MenuItem>& items = {});
// The same in the application's font (a menu is a window of its own and does not take
// its parent's font).
QMenu* MakePlainMenu(QWidget* parent, const char* name, const std::vector<MenuItem>& items = {});
// The action of the item of that name in a menu or menu bar built from items, sub-menus
// included; nullptr when there is none.
QAction* NamedAction(const QWidget* menu, const char* name);

} // namespace sim::menus
