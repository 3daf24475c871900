/*
 * Describes menus as trees of MenuItem values and turns them into Qt menus. I, S, Off, Chk, K and
 * Sep each build a fresh item with one field set; Ic and Named take an item by value and return it
 * changed, so calls nest, as in Named(Ic(K(caption, shortcut), icon), name). FillMenu walks the
 * tree recursively, and FillMenuBar and the Make functions start that walk from a menu bar or a
 * new menu.
 */
#include "simulation/desktop/SimMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "simulation/desktop/SimWindows.h"

namespace sim::menus {

namespace {

MenuItem captioned(const char* caption)
{
    MenuItem item;
    item.caption = QString::fromUtf8(caption);
    return item;
}

} // namespace

MenuItem I(const char* caption) { return captioned(caption); }

MenuItem S(const char* caption, std::vector<MenuItem> items)
{
    MenuItem item = captioned(caption);
    item.items = std::move(items);
    return item;
}

MenuItem Off(const char* caption)
{
    MenuItem item = captioned(caption);
    item.disabled = true;
    return item;
}

MenuItem Chk(const char* caption)
{
    MenuItem item = captioned(caption);
    item.checked = true;
    return item;
}

MenuItem K(const char* caption, const char* shortcut)
{
    MenuItem item = captioned(caption);
    item.shortcut = QString::fromLatin1(shortcut);
    return item;
}

MenuItem Ic(MenuItem item, simart::Icon icon)
{
    item.icon = QIcon(simart::DrawIcon(icon, 32));
    return item;
}

MenuItem Sep()
{
    MenuItem item;
    item.separator = true;
    return item;
}

MenuItem Named(MenuItem item, const char* name)
{
    item.name = QString::fromLatin1(name);
    return item;
}

void FillMenu(QMenu* menu, const std::vector<MenuItem>& items)
{
    for (const MenuItem& m : items) {
        // A separator ignores every other field of its item.
        if (m.separator) {
            menu->addSeparator();
            continue;
        }
        // An item with children becomes a submenu; its checked, disabled and shortcut fields are
        // not applied.
        if (!m.items.empty()) {
            QMenu* sub = menu->addMenu(m.caption);
            if (!m.icon.isNull())
                sub->setIcon(m.icon);
            sub->menuAction()->setObjectName(m.name);
            FillMenu(sub, m.items);
            continue;
        }
        QAction* a = menu->addAction(m.caption);
        a->setObjectName(m.name);
        if (!m.icon.isNull())
            a->setIcon(m.icon);
        // Only checked items are made checkable, so an item that is not checked shows no check
        // state at all.
        if (m.checked) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        a->setEnabled(!m.disabled);
        if (!m.shortcut.isEmpty())
            a->setShortcut(QKeySequence(m.shortcut));
    }
}

void FillMenuBar(QMenuBar* bar, const std::vector<MenuItem>& menus)
{
    for (const MenuItem& m : menus) {
        QMenu* menu = bar->addMenu(m.caption);
        menu->menuAction()->setObjectName(m.name);
        FillMenu(menu, m.items);
    }
}

QMenu* MakePlainMenu(QWidget* parent, const char* name, const std::vector<MenuItem>& items)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QString::fromLatin1(name));
    FillMenu(menu, items);
    return menu;
}

QMenu* MakeMenu(QWidget* parent, const char* name, const std::vector<MenuItem>& items)
{
    // The font is set on the menu before FillMenu adds its entries.
    QMenu* menu = MakePlainMenu(parent, name);
    menu->setFont(SongFont(12));
    FillMenu(menu, items);
    return menu;
}

QAction* NamedAction(const QWidget* menu, const char* name)
{
    // findChild searches recursively, so it also finds actions inside submenus; it returns nullptr
    // when no action has that name.
    return menu->findChild<QAction*>(QString::fromLatin1(name));
}

} // namespace sim::menus
