#pragma once
// The drive list of My Computer and the Explorer.
#include <QList>
#include <QStringList>
#include <QWidget>

#include "platform/WinFileInfo.h"

class QListWidget;
class QTreeWidget;

// One row of a drive list: its icon and the texts of the columns 文件, 大小, 类型,
// 修改日期.
struct TDiskRow {
    win::FileIconKind icon;
    QStringList cells;
};

// A list view with the five presentations (1 thumbnails, 2 tiles, 3 small icons,
// 4 list, 5 details) and sorting by a column: descending, as text compared without
// letter case, empty texts first. Clicking a column header of the details view
// sorts by that column. A right click on the list, the Menu key and Shift+F10 ask for
// its context menu (customContextMenuRequested, in the list's coordinates).
class TDiskList : public QWidget {
    Q_OBJECT
public:
    explicit TDiskList(QWidget* parent = nullptr);

    void SetRows(const QList<TDiskRow>& rows);
    QList<TDiskRow> Rows() const { return m_rows; }
    // The names (first column) in the order shown.
    QStringList Names() const;

    void SetViewStyle(int code);
    int ViewStyle() const { return m_view; }
    void SortByColumn(int column);
    int SortColumn() const { return m_sortColumn; }

    // The two presentations (details; the icon and list views).
    QTreeWidget* Report = nullptr;
    QListWidget* Icons = nullptr;

    // The descending text order with empty texts first, stable.
    static void SortRows(QList<TDiskRow>& rows, int column);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void rebuild();
    QList<TDiskRow> m_rows;
    int m_view = 5;
    int m_sortColumn = -1;
};
