/*
 * Simulates the Recycle Bin over the exercise's Recycler folder. Each show lists the files found
 * there, leaving out dot entries, names equal to any answer slot of the current question, and
 * names already recorded as restored or deleted. Restoring, deleting and emptying only remove rows
 * and write the chosen names into the recycle slots of the current question. Emptying goes through
 * enterEmptied, which sets the emptied slot so that later shows open straight in the emptied
 * state.
 */
#include "simulation/explorer/ufrmRcyEandC.h"

#include <QAction>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QTreeWidget>

#include "environment/unDMDB.h"
#include "platform/WinFileInfo.h"
#include "platform/WinPaths.h"
#include "question/TQuestion.h"
#include "simulation/desktop/SimMenu.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/desktop/ufrmOperationMain.h"
#include "simulation/explorer/ExplorerArt.h"

// Each opening replaces the window by a new stay-on-top one on the exercise's folder.
QWidget* TfrmRcyEandC::OpenFromDesktop(const sim::OpenOptions&)
{
    TfrmRcyEandC* w = sim::Recreate<TfrmRcyEandC>();
    // Folder is set before ShowWindow because the listing done on showing reads it; an empty
    // Folder leaves the list empty.
    w->Folder = recycle::CurrentRecycleFolder();
    sim::ShowWindow(w, sim::OpenOptions{true, false, {}}, true);
    return sim::Ref<TfrmRcyEandC>().data();
}

namespace recycle {

// Joins the root, the examinee number twice, the question id and Recycler, each ended by a
// backslash. For example, root "C:\Exam", number "001" and id 7 give
// "C:\Exam\001\001\7\Recycler\". The result is empty when the root or the number is empty.
QString RecycleFolder(const QString& examRoot, const QString& examineeNo, int questionId)
{
    QString root = examRoot.trimmed();
    if (root.isEmpty() || examineeNo.isEmpty())
        return {};
    if (!root.endsWith(QLatin1Char('\\')))
        root += QLatin1Char('\\');
    return QStringLiteral("%1%2\\%2\\%3\\Recycler\\").arg(root, examineeNo).arg(questionId);
}

// Empty when no question is current; otherwise the folder for this examinee under the running exam
// root.
QString CurrentRecycleFolder()
{
    TQuestion* q = sim::CurrentQuestion();
    if (!q)
        return {};
    return RecycleFolder(RunExamRoot(), TStudents.StuNO, q->QuestionId);
}

// Both strings are wrapped in commas so that only a whole entry matches, ignoring case. For
// example, slot "a.txt,b.doc" searched for ",B.DOC," matches, while name "a" finds no ",a," and
// fails.
bool NameListed(const QString& slot, const QString& name)
{
    if (name.isEmpty() || slot.isEmpty())
        return false;
    // A run of whole entries: a name that holds a comma spans several.
    const QChar comma = QLatin1Char(',');
    return (comma + slot + comma).contains(comma + name + comma, Qt::CaseInsensitive);
}

// The first entry gets no leading comma; a name already present is appended again.
QString AppendName(const QString& slot, const QString& name)
{
    return slot.isEmpty() ? name : slot + QLatin1Char(',') + name;
}

// Rounds up to whole kilobytes: 0 gives 0KB, 1 and 1024 give 1KB, and 1025 gives 2KB. Any negative
// size also gives 0KB.
QString SizeText(qint64 bytes)
{
    if (bytes < 0)
        return QStringLiteral("0KB");
    return QString::number((bytes + 1023) / 1024) + QStringLiteral("KB");
}

} // namespace recycle

namespace {

// Two-digit year, used for both the deletion date column and the modified date column.
const char* const kTimeFormat = "yy-MM-dd HH:mm";

// QLabel emits no click signal, so these links become clickable through the event filter this
// window installs on them.
QLabel* taskLink(const QString& caption, QWidget* parent, int top)
{
    auto* l = new QLabel(caption, parent);
    l->setGeometry(40, top, 154, 16);
    l->setFont(sim::SongFont(12));
    l->setCursor(Qt::PointingHandCursor);
    l->setStyleSheet(QStringLiteral("color: rgb(33, 93, 198);"));
    return l;
}

} // namespace

TfrmRcyEandC::TfrmRcyEandC(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmRcyEandC"));
    setWindowTitle(QStringLiteral(" 回收站"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
    setFont(sim::SongFont(12));
    setFixedSize(817, 525);
    sim::Ref<TfrmRcyEandC>() = this;

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 817, 525);
    {
        // Painted once: the blue gradient strip behind the task pane, and the grey address bar
        // under the menu bar with its text.
        QPixmap bg(817, 525);
        bg.fill(Qt::white);
        QPainter p(&bg);
        QLinearGradient g(0, 0, 0, 525);
        g.setColorAt(0, QColor(122, 160, 230));
        g.setColorAt(1, QColor(99, 117, 214));
        p.fillRect(QRect(0, 46, 210, 479), g);
        p.fillRect(QRect(0, 20, 817, 26), QColor(236, 233, 216));
        p.setFont(sim::SongFont(12));
        p.drawText(QRect(8, 20, 300, 26), Qt::AlignVCenter, QStringLiteral("地址    回收站"));
        Image1->setPixmap(bg);
    }

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MainMenu1->setGeometry(0, 0, 817, 20);
    MainMenu1->setFont(sim::SongFont(12));
    using namespace sim::menus;
    FillMenuBar(MainMenu1,
                {Named(S("文件(&F)",
                         {Named(I("清空回收站(&B)"), "mnuEmpty"), Off("创建快捷方式(&S)"), Off("删除(&D)"),
                          Off("重命名(&M)"), Off("属性(&R)"), Named(I("关闭(&C)"), "mnuClose")}),
                       "mnuFile"),
                 S("编辑(&E)",
                   {Named(I("撤销删除(&U)        Ctrl+Z"), "mnuUndoDelete"), I("剪切(&T)"), I("复制(&C)"),
                    I("粘贴(&P)"), I("全选(&A)"), I("反向选择(&I)")}),
                 S("查看(&V)", {}), S("收藏(&A)", {}), S("工具(&T)", {}), S("帮助(&H)", {})});
    // The menus are built from descriptions, so the actions to wire or disable later are looked up
    // by name; mnuFile is the File submenu.
    mnuFile = NamedAction(MainMenu1, "mnuFile")->menu();
    mnuEmpty = NamedAction(MainMenu1, "mnuEmpty");
    mnuClose = NamedAction(MainMenu1, "mnuClose");
    mnuUndoDelete = NamedAction(MainMenu1, "mnuUndoDelete");
    connect(mnuEmpty, &QAction::triggered, this, &TfrmRcyEandC::EmptyClick);
    connect(mnuClose, &QAction::triggered, this, &QWidget::close);
    connect(mnuUndoDelete, &QAction::triggered, this, &TfrmRcyEandC::UndoDeleteClick);

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(12, 56, 186, 84);
    Image2->setPixmap(explorerart::RecycleTaskPane(Image2->size()));
    Image3 = new QLabel(this);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setGeometry(12, 146, 186, 220);
    Image3->setPixmap(explorerart::RecycleDetailsPane(Image3->size()));
    lblEmpty = taskLink(QStringLiteral("清空回收站"), this, 102);
    lblEmpty->setObjectName(QStringLiteral("lblEmpty"));
    lblRestore = taskLink(QStringLiteral("还原所有项目"), this, 122);
    lblRestore->setObjectName(QStringLiteral("lblRestore"));
    lblEmpty->installEventFilter(this);
    lblRestore->installEventFilter(this);

    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblCount->setGeometry(12, 500, 190, 18);
    lblCount->setStyleSheet(QStringLiteral("color: white;"));

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(210, 46, 607, 479);
    ListView1->setRootIsDecorated(false);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setColumnCount(6);
    ListView1->setHeaderLabels({QStringLiteral("文件名"), QStringLiteral("原位置"),
                                QStringLiteral("删除日期"), QStringLiteral("大小"),
                                QStringLiteral("文件类型"), QStringLiteral("修改日期")});
    const int widths[] = {68, 68, 80, 60, 80, 88};
    for (int i = 0; i < 6; ++i)
        ListView1->setColumnWidth(i, widths[i]);
    // Only the header of the size column is aligned here; each row's size cell is aligned in
    // fillList.
    ListView1->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    // Drag events arrive at the viewport, so drops must be accepted there as well as on the tree.
    ListView1->setAcceptDrops(true);
    ListView1->viewport()->setAcceptDrops(true);
    ListView1->viewport()->installEventFilter(this);
    // Both a click and any selection change, including by keyboard, refresh the restore link's
    // caption.
    connect(ListView1, &QTreeWidget::itemClicked, this, [this] { ListView1Click(); });
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { ListView1Click(); });

    PopupMenu1 = MakeMenu(this, "PopupMenu1",
                          {Named(I("还原(&E)"), "mnuRestore"), I("剪切(&T)"),
                           Named(I("删除(&D)"), "mnuDelete"), I("属性(&R)")});
    mnuRestore = NamedAction(PopupMenu1, "mnuRestore");
    mnuDelete = NamedAction(PopupMenu1, "mnuDelete");
    connect(mnuRestore, &QAction::triggered, this, &TfrmRcyEandC::RestoreClick);
    connect(mnuDelete, &QAction::triggered, this, &TfrmRcyEandC::DeleteClick);
    // For a scroll area the requested position is in viewport coordinates, hence the mapping
    // through the viewport.
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(p)); });

    // Checks each second whether the list is empty. This also covers a show that finds no files,
    // which fills nothing and never calls afterRemoval.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmRcyEandC::Timer1Timer);
    Timer1->start();
}

void TfrmRcyEandC::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Only shows started by a show call rebuild the list; a spontaneous show, such as one coming
    // from the window system, keeps the rows and the selection.
    if (!e->spontaneous())
        FormShow();
}

void TfrmRcyEandC::FormShow()
{
    // Cleared first so that a repeated show doesn't add the rows twice. If the emptied slot
    // already holds "1", the window opens emptied with no rows.
    ListView1->clear();
    if (sim::Slot(recycle::SlotEmptied) == QLatin1String("1")) {
        enterEmptied();
        return;
    }
    fillList();
    lblCount->setText(QString::number(ListView1->topLevelItemCount()) + QStringLiteral("个对象"));
}

void TfrmRcyEandC::fillList()
{
    if (Folder.isEmpty())
        return;
    // Every answer slot of the current question; a file whose name equals any non-empty slot text
    // is left out.
    const QStringList allSlots = sim::CurrentQuestion() ? sim::CurrentQuestion()->OpAnswers() : QStringList();
    const QString restored = sim::Slot(recycle::SlotRestored);
    const QString deleted = sim::Slot(recycle::SlotDeleted);
    // Taken once before the loop, so every row shows the time of this listing as its deletion
    // date.
    const QString now = QDateTime::currentDateTime().toString(QString::fromLatin1(kTimeFormat));
    for (const win::FindEntry& e : win::FindFiles(Folder, QStringLiteral("*.*"))) {
        if (e.name.startsWith(QLatin1Char('.')))
            continue;
        bool isSlotText = false;
        for (const QString& s : allSlots)
            if (!s.isEmpty() && s.compare(e.name, Qt::CaseInsensitive) == 0)
                isSlotText = true;
        if (isSlotText)
            continue;
        const win::ShellFileInfo info = win::GetShellFileInfo(Folder + e.name);
        // A file the shell can't describe is left out.
        if (!info.exists)
            continue;
        // Restored and deleted entries stay out of the list: whole names only.
        if (recycle::NameListed(deleted, info.displayName) || recycle::NameListed(restored, info.displayName))
            continue;
        auto* item = new QTreeWidgetItem(ListView1);
        item->setIcon(0, QIcon(explorerart::FileIcon(info.icon, 16)));
        item->setText(0, info.displayName);
        item->setText(1, QStringLiteral("Z:\\abc"));
        item->setText(2, now);
        // Folders show 0KB whatever size the shell reports.
        item->setText(3, recycle::SizeText(info.isDir ? 0 : info.size));
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(4, info.typeName);
        item->setText(5,
                      info.lastWrite.isValid() ? info.lastWrite.toString(QString::fromLatin1(kTimeFormat))
                                               : QString());
        // The raw file name is kept in the item data, while column 0 shows the display name.
        // selectedName reads the display name, the same form that NameListed compares above.
        item->setData(0, Qt::UserRole, e.name);
    }
}

bool TfrmRcyEandC::eventFilter(QObject* obj, QEvent* e)
{
    if (obj == lblEmpty || obj == lblRestore) {
        // Only a left-button release fires a link, and that event is consumed; every other event
        // reaches the base filter.
        if (e->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            if (obj == lblEmpty)
                EmptyClick();
            else
                RestoreLinkClick();
            return true;
        }
    } else if (obj == ListView1->viewport()) {
        // Files dragged onto the list are taken and discarded.
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            static_cast<QDragMoveEvent*>(e)->acceptProposedAction();
            return true;
        case QEvent::Drop:
            static_cast<QDropEvent*>(e)->acceptProposedAction();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(obj, e);
}

// With several rows selected, only the first in list order counts. The result is empty when
// nothing is selected, and every caller below then does nothing.
QString TfrmRcyEandC::selectedName() const
{
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (ListView1->topLevelItem(i)->isSelected())
            return ListView1->topLevelItem(i)->text(0);
    return {};
}

// Removes only the first selected row, the one selectedName returned, and deletes the item taken
// out of the list.
void TfrmRcyEandC::removeSelected()
{
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        if (ListView1->topLevelItem(i)->isSelected()) {
            delete ListView1->takeTopLevelItem(i);
            return;
        }
    }
}

void TfrmRcyEandC::ListView1Click()
{
    // With no selection the caption keeps its last text.
    const int selected = int(ListView1->selectedItems().size());
    if (selected == 1)
        lblRestore->setText(QStringLiteral("还原此项目"));
    else if (selected > 1)
        lblRestore->setText(QStringLiteral("还原选定的项目"));
}

// Runs after each single removal: refreshes the count and enters the emptied state once the last
// row is gone.
void TfrmRcyEandC::afterRemoval()
{
    lblCount->setText(QString::number(ListView1->topLevelItemCount()) + QStringLiteral("个对象"));
    if (ListView1->topLevelItemCount() == 0)
        enterEmptied();
}

void TfrmRcyEandC::RestoreClick()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    // Appends to the restored list: restoring "a.txt" and then "b.txt" leaves "a.txt,b.txt", so
    // both stay out of later listings.
    sim::SetSlot(recycle::SlotRestored, recycle::AppendName(sim::Slot(recycle::SlotRestored), name));
    removeSelected();
    afterRemoval();
}

void TfrmRcyEandC::RestoreLinkClick()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    // Unlike the menu item, the link replaces the restored slot with this one name: with
    // "a.txt,b.txt" recorded, restoring "c.txt" here leaves "c.txt".
    sim::SetSlot(recycle::SlotRestored, name);
    removeSelected();
    afterRemoval();
}

void TfrmRcyEandC::DeleteClick()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    // Appends to the deleted list in the same comma-separated form.
    sim::SetSlot(recycle::SlotDeleted, recycle::AppendName(sim::Slot(recycle::SlotDeleted), name));
    removeSelected();
    afterRemoval();
}

void TfrmRcyEandC::UndoDeleteClick()
{
    const QString name = selectedName();
    // Acts only after something has already been restored and while a row is selected; it then
    // overwrites the restored slot with the selected name.
    if (sim::Slot(recycle::SlotRestored).isEmpty() || name.isEmpty())
        return;
    sim::SetSlot(recycle::SlotRestored, name);
    removeSelected();
    if (ListView1->topLevelItemCount() == 0)
        mnuFile->setEnabled(false);
    afterRemoval();
}

void TfrmRcyEandC::EmptyClick()
{
    // Emptying writes no names to the restored or deleted slots; only the emptied slot set by
    // enterEmptied records it.
    ListView1->clear();
    enterEmptied();
}

void TfrmRcyEandC::Timer1Timer()
{
    if (ListView1->topLevelItemCount() > 0)
        return;
    // With no rows, the File menu is disabled on every tick, but m_emptied lets the emptied state
    // be entered only once.
    mnuFile->setEnabled(false);
    if (!m_emptied)
        enterEmptied();
}

void TfrmRcyEandC::enterEmptied()
{
    m_emptied = true;
    lblEmpty->hide();
    lblRestore->hide();
    Image2->hide();
    // The details pane moves up into the place of the hidden task pane.
    Image3->move(Image3->x(), Image2->y());
    mnuFile->setEnabled(false);
    // The File entry on the menu bar is disabled as well as its submenu.
    mnuFile->menuAction()->setEnabled(false);
    // The desktop's main window, when one exists, is told that the bin has been emptied.
    if (TfrmOperationMain* d = sim::Ref<TfrmOperationMain>().data())
        d->ShowRecycleBinEmptied();
    // Setting this slot makes every later FormShow open straight in the emptied state.
    sim::SetSlot(recycle::SlotEmptied, QStringLiteral("1"));
    lblCount->setText(QString::number(ListView1->topLevelItemCount()) + QStringLiteral("个对象"));
}
