#pragma once
// The menus of the simulated windows, written as tables: an item is a caption with its
// sub-items and state, and MakeMenu builds the named menu from such a list.
//
//     using namespace sim::menus;
//     MakeMenu(this, "PPMainR", {S("排列图标(&I)", {}), I("刷新(&E)"), Off("粘贴(&P)")});
#include <QIcon>
#include <QString>
#include <vector>

#include "simulation/desktop/SimArt.h"

class QMenu;
class QWidget;

namespace sim::menus {

// One item: a caption with sub-items (a sub-menu) or without (an action), disabled,
// checked, with a shortcut or an icon. Separators are left out.
struct MenuItem {
    QString caption;
    std::vector<MenuItem> items;
    bool disabled = false;
    bool checked = false;
    QString shortcut;
    QIcon icon;
};

MenuItem I(const char* caption); // an action
MenuItem S(const char* caption, std::vector<MenuItem> items); // a sub-menu
MenuItem Off(const char* caption); // a disabled action
MenuItem Chk(const char* caption); // a checked action
MenuItem K(const char* caption, const char* shortcut); // an action with its shortcut
MenuItem Ic(MenuItem item, simart::Icon icon); // the item with its 32 x 32 icon

// Adds the items to `menu`, sub-menus included.
void FillMenu(QMenu* menu, const std::vector<MenuItem>& items);
// A menu with its component name, in 宋体 12 px, holding the items.
QMenu* MakeMenu(QWidget* parent, const char* name, const std::vector<MenuItem>& items = {});

} // namespace sim::menus
