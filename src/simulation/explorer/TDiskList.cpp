/*
 * Keeps one set of drive rows and shows them in two views that sit on top of each other: a details
 * tree and an icon/list widget. Only one of the two is visible at a time. SetRows, SortByColumn
 * and SetViewStyle each change the stored rows or the style, then call rebuild, which makes the
 * items of both views again from m_rows. A key filter on both views turns the Menu key and
 * Shift+F10 into a keyboard context-menu event, so the list's owner gets a menu request however it
 * was asked for.
 */
#include "simulation/explorer/TDiskList.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QTreeWidget>
#include <algorithm>

#include "simulation/explorer/DrivePictures.h"

TDiskList::TDiskList(QWidget* parent) : QWidget(parent)
{
    Report = new QTreeWidget(this);
    Report->setRootIsDecorated(false);
    Report->setColumnCount(5);
    Report->setHeaderLabels({QStringLiteral("文件"), QStringLiteral("大小"), QStringLiteral("类型"),
                             QStringLiteral("修改日期"), QString()});
    Report->setColumnWidth(0, 150);
    Report->setColumnWidth(1, 80);
    Report->setColumnWidth(3, 100);
    Report->setColumnWidth(4, 253);
    Report->setSortingEnabled(false);
    Report->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Report->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Report->header()->setSectionsClickable(true);
    Report->header()->setSortIndicatorShown(false);
    // The header's section index is used directly as the cell index of each row, so header column
    // N sorts by cells[N].
    connect(Report->header(), &QHeaderView::sectionClicked, this, &TDiskList::SortByColumn);

    Icons = new QListWidget(this);
    Icons->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Icons->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Icons->setMovement(QListView::Static);
    Icons->setResizeMode(QListView::Adjust);
    Icons->hide();
    // The two views have no menu of their own: a right click on their viewport (which
    // the scroll area handles for it) and the keyboard's request go on to this list,
    // whose owner gives it its menu.
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(Report), static_cast<QAbstractItemView*>(Icons)}) {
        v->setContextMenuPolicy(Qt::NoContextMenu);
        v->installEventFilter(this);
    }
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

bool TDiskList::eventFilter(QObject* watched, QEvent* e)
{
    // The Menu key and Shift+F10 ask for the menu of the focused list, at its current
    // row (as Windows does); not every window system turns them into a request.
    if (e->type() == QEvent::KeyPress && (watched == Report || watched == Icons)) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // The keypad flag is masked off so a Menu key reported with KeypadModifier still counts as
        // unmodified.
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        if ((k->key() == Qt::Key_Menu && mods == Qt::NoModifier)
            || (k->key() == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
            auto* view = static_cast<QAbstractItemView*>(watched);
            const QRect current = view->visualRect(view->currentIndex());
            // With no current item, visualRect is invalid, and the menu opens near the viewport's
            // top-left corner at (2, 2).
            const QPoint at = current.isValid() ? current.center() : QPoint(2, 2);
            QContextMenuEvent request(QContextMenuEvent::Keyboard, at, view->viewport()->mapToGlobal(at),
                                      k->modifiers());
            // The event is sent to the viewport, so it travels the same way as a right click
            // would. Returning true consumes the key so the view does not also act on it.
            QCoreApplication::sendEvent(view->viewport(), &request);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TDiskList::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Both views always cover the whole widget, so switching styles needs only a change of
    // visibility.
    Report->setGeometry(rect());
    Icons->setGeometry(rect());
}

void TDiskList::SetRows(const QList<TDiskRow>& rows)
{
    // The previous sort column is not applied again here; the rows appear in the order given until
    // SortByColumn is called.
    m_rows = rows;
    rebuild();
}

QStringList TDiskList::Names() const
{
    QStringList names;
    for (const TDiskRow& r : m_rows)
        names << r.cells.value(0);
    return names;
}

void TDiskList::SortRows(QList<TDiskRow>& rows, int column)
{
    // The comparator puts an empty text before a non-empty one; otherwise a comes first when it
    // compares greater, ignoring case. Example for texts "b", "", "A": the result is "", "b", "A".
    // Equal texts keep their previous order because the sort is stable.
    std::stable_sort(rows.begin(), rows.end(), [column](const TDiskRow& a, const TDiskRow& b) {
        const QString x = a.cells.value(column);
        const QString y = b.cells.value(column);
        if (x.isEmpty() != y.isEmpty())
            return x.isEmpty();
        return QString::compare(x, y, Qt::CaseInsensitive) > 0;
    });
}

void TDiskList::SortByColumn(int column)
{
    // Only 0..4 are accepted, one for each of the five header columns; anything else leaves the
    // rows and m_sortColumn unchanged.
    if (column < 0 || column > 4)
        return;
    m_sortColumn = column;
    SortRows(m_rows, column);
    rebuild();
}

void TDiskList::SetViewStyle(int code)
{
    // Codes outside 1..5 are ignored, so m_view always stays a valid style.
    if (code < 1 || code > 5)
        return;
    m_view = code;
    rebuild();
}

void TDiskList::rebuild()
{
    // Clearing deletes the old items. Both views are refilled from m_rows in the same order, which
    // is the order Names reports.
    Report->clear();
    Icons->clear();
    for (const TDiskRow& r : m_rows) {
        auto* item = new QTreeWidgetItem(Report, r.cells);
        // Details rows always take the icon for style 5; the list items below take the icon for
        // the current style.
        item->setIcon(0, explorerart::DiskListIcon(r.icon, 5));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        auto* li = new QListWidgetItem(explorerart::DiskListIcon(r.icon, m_view), r.cells.value(0), Icons);
        Q_UNUSED(li);
    }
    switch (m_view) {
    case 1:
        Icons->setViewMode(QListView::IconMode);
        Icons->setIconSize(QSize(101, 100));
        Icons->setGridSize(QSize(120, 130));
        Icons->setFlow(QListView::LeftToRight);
        Icons->setWrapping(true);
        break;
    case 2:
        Icons->setViewMode(QListView::IconMode);
        Icons->setIconSize(QSize(51, 53));
        Icons->setGridSize(QSize(110, 84));
        Icons->setFlow(QListView::LeftToRight);
        Icons->setWrapping(true);
        break;
    case 3:
        Icons->setViewMode(QListView::ListMode);
        Icons->setIconSize(QSize(16, 16));
        Icons->setGridSize(QSize(160, 22));
        Icons->setFlow(QListView::LeftToRight);
        Icons->setWrapping(true);
        break;
    case 4:
        Icons->setViewMode(QListView::ListMode);
        Icons->setIconSize(QSize(16, 16));
        Icons->setGridSize(QSize(160, 20));
        Icons->setFlow(QListView::TopToBottom);
        Icons->setWrapping(true);
        break;
    // Only style 5 reaches this case, because SetViewStyle filters codes and m_view starts at 5.
    // The hidden list widget keeps its previous settings.
    default:
        break;
    }
    Report->setVisible(m_view == 5);
    Icons->setVisible(m_view != 5);
}
