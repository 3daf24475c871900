#include "simulation/desktop/SimMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "simulation/desktop/SimWindows.h"

namespace sim::menus {

MenuItem I(const char* caption) { return MenuItem{QString::fromUtf8(caption), {}, false, false, {}, {}}; }

MenuItem S(const char* caption, std::vector<MenuItem> items)
{
    return MenuItem{QString::fromUtf8(caption), std::move(items), false, false, {}, {}};
}

MenuItem Off(const char* caption) { return MenuItem{QString::fromUtf8(caption), {}, true, false, {}, {}}; }

MenuItem Chk(const char* caption) { return MenuItem{QString::fromUtf8(caption), {}, false, true, {}, {}}; }

MenuItem K(const char* caption, const char* shortcut)
{
    return MenuItem{QString::fromUtf8(caption), {}, false, false, QString::fromLatin1(shortcut), {}};
}

MenuItem Ic(MenuItem item, simart::Icon icon)
{
    item.icon = QIcon(simart::DrawIcon(icon, 32));
    return item;
}

void FillMenu(QMenu* menu, const std::vector<MenuItem>& items)
{
    for (const MenuItem& m : items) {
        if (!m.items.empty()) {
            QMenu* sub = menu->addMenu(m.caption);
            if (!m.icon.isNull())
                sub->setIcon(m.icon);
            FillMenu(sub, m.items);
            continue;
        }
        QAction* a = menu->addAction(m.caption);
        if (!m.icon.isNull())
            a->setIcon(m.icon);
        if (m.checked) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        a->setEnabled(!m.disabled);
        if (!m.shortcut.isEmpty())
            a->setShortcut(QKeySequence(m.shortcut));
    }
}

QMenu* MakeMenu(QWidget* parent, const char* name, const std::vector<MenuItem>& items)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QString::fromLatin1(name));
    menu->setFont(SongFont(12));
    FillMenu(menu, items);
    return menu;
}

} // namespace sim::menus
