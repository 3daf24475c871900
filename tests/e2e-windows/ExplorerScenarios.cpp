// The student scenario of the Windows Virtual file windows (sample windows-explorer):
// My Computer (drive D: in details sorted by size, the properties of drive C:), the
// Explorer (the properties of My Documents, page "常规"), the Recycle Bin (restore
// "旧文件.txt", delete "草稿.doc", reopen) and its property sheet (10 %).
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include "app/ufrmTool.h"
#include "e2e/E2eChild.h"
#include "question/TQuestion.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/desktop/ufrmOperationMain.h"
#include "simulation/explorer/ufrmMyCP.h"
#include "simulation/explorer/ufrmMydocumentProperty.h"
#include "simulation/explorer/ufrmRcyEandC.h"
#include "simulation/explorer/ufrmRecy.h"
#include "simulation/explorer/ufrmproperty.h"
#include "StudentScript.h"

using namespace pravik::test;

namespace {

// A null pointer counts as not visible, so steps can pass a sim::Ref result straight in.
bool visible(QWidget* w) { return w && w->isVisible(); }

// A right click on a widget: its context menu opens; `item` of the menu is chosen.
void rightClickChoose(QWidget* w, QPoint at, QMenu* menu, const QString& item)
{
    // The event carries the point both local to w and global, and sendEvent delivers it before the
    // loop looks into the menu. The action is chosen by exact text, ampersand included, and the
    // menu is closed before the action fires. With no match the menu is only closed.
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &e);
    for (QAction* a : menu->actions())
        if (a->text() == item) {
            menu->close();
            a->trigger();
            return;
        }
    menu->close();
}

// Column 0 of every top-level row, in order. An empty list gives an empty list, which joins to an
// empty string.
QStringList rowNames(QTreeWidget* list)
{
    QStringList l;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        l << list->topLevelItem(i)->text(0);
    return l;
}

// Clicks the centre of each top-level row whose column 0 equals name, in the viewport's
// coordinates. No match means no click.
void clickRow(QTreeWidget* list, const QString& name)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == name)
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->topLevelItem(i)).center());
}

QAction* itemOf(QMenu* menu, const QString& caption)
{
    return TfrmOperationMain::FindAction(menu, {caption});
}

// A click as the window system delivers it, at `at` in `w`.
void clickAt(QWidget* w, QPoint at, Qt::MouseButton button)
{
    // The point goes from w's coordinates to global and then to the top-level window's, so the
    // click enters through the QWindow. For example, (5, 5) in a widget placed at (100, 40) of its
    // window arrives at (105, 45).
    QWindow* win = w->window()->windowHandle();
    QTest::mouseClick(win, button, {}, win->mapFromGlobal(w->mapToGlobal(at)));
}

// Clicks `caption` in `menu` once the menu is open; false while it is not.
bool clickMenuItem(QMenu* menu, const QString& caption)
{
    // A missing caption and a closed menu both give false, so the step can report that it is not
    // ready. A null menu is never looked into.
    QAction* a = menu ? itemOf(menu, caption) : nullptr;
    if (!a || !menu->isVisible())
        return false;
    clickAt(menu, menu->actionGeometry(a).center(), Qt::LeftButton);
    return true;
}

QList<Step> explorerScript(TfrmTool* tool)
{
    // Each step pairs a name with a lambda that returns true when its part is done. Later steps
    // check through sim::Ref that the window of the previous step is gone before they act.
    return {
        {QStringLiteral("desktop shown"), [tool] { return desktopShown(tool, QStringLiteral("desktop")); }},
        {QStringLiteral("open My Computer"),
         [] {
             TfrmOperationMain* d = desktop();
             // The double click is handed to later and the step returns true at once, without
             // waiting for My Computer. The next step checks that it is visible.
             later([d] { QTest::mouseDClick(d->lblOperation, Qt::LeftButton, {}, QPoint(20, 20)); });
             return true;
         }},
        {QStringLiteral("drive D: in details, the list's menu"),
         [] {
             TfrmMyCP* w = sim::Ref<TfrmMyCP>().data();
             if (!visible(w))
                 return false;
             QTest::mouseDClick(w->DiskD, Qt::LeftButton, {}, QPoint(20, 20));
             seen(QStringLiteral("mycp.taskButton"), Flag(desktop()->btnDiskD->isVisible()));
             // 查看(&V) → 详细信息(&D) in the main menu, then a right click on an empty place
             // of the list for its menu.
             QMenu* view = nullptr;
             // Finds the 查看(&V) submenu by exact caption. If none matches, view stays null and
             // itemOf is given null.
             for (QAction* a : w->MainMenu1->actions())
                 if (a->text() == QStringLiteral("查看(&V)"))
                     view = a->menu();
             if (QAction* a = itemOf(view, QStringLiteral("详细信息(&D)")))
                 a->trigger();
             QWidget* list = w->LvDiskContern->Report->viewport();
             // The right click goes near the bottom-right of the visible part of the list, 20 px
             // in from each edge, to hit an empty place. For a visible region of 400 by 300 at the
             // origin, the corner (399, 299) gives (379, 279).
             clickAt(list, list->visibleRegion().boundingRect().bottomRight() - QPoint(20, 20),
                     Qt::RightButton);
             return true;
         }},
        {QStringLiteral("list menu: 排列图标(&I)"),
         [] {
             TfrmMyCP* w = sim::Ref<TfrmMyCP>().data();
             // Returns false while PPIocArrary is not open, as when the right click of the
             // previous step has not shown it yet.
             return w && clickMenuItem(w->PPIocArrary, QStringLiteral("排列图标(&I)"));
         }},
        {QStringLiteral("list menu: 大小(&S)"),
         [] {
             TfrmMyCP* w = sim::Ref<TfrmMyCP>().data();
             // The submenu is reached through the 排列图标(&I) action of the same menu. Clicking
             // 大小(&S) needs that submenu open; otherwise the step returns false.
             QAction* arrange = w ? itemOf(w->PPIocArrary, QStringLiteral("排列图标(&I)")) : nullptr;
             if (!arrange || !clickMenuItem(arrange->menu(), QStringLiteral("大小(&S)")))
                 return false;
             // value(2) gives the third name, or an empty string when the list has fewer than
             // three.
             seen(QStringLiteral("mycp.first"), w->LvDiskContern->Names().value(2));
             shot(w, QStringLiteral("mycp-d"));
             // The overview again, then the properties of drive C:.
             QTest::mouseClick(w->ToolButton3, Qt::LeftButton);
             // ToolButton3 is clicked before the right click on DiskC, which then chooses 属性(&R)
             // from PPDisk.
             rightClickChoose(w->DiskC, QPoint(20, 20), w->PPDisk, QStringLiteral("属性(&R)"));
             return true;
         }},
        {QStringLiteral("drive C: properties"),
         [] {
             Tfrmproperty* p = sim::Ref<Tfrmproperty>().data();
             if (!visible(p))
                 return false;
             seen(QStringLiteral("property.title"), p->windowTitle());
             shot(p, QStringLiteral("drive-c"));
             QTest::mouseClick(p->btnOK, Qt::LeftButton);
             // My Computer is closed here, so the steps that follow start from the desktop.
             if (TfrmMyCP* w = sim::Ref<TfrmMyCP>().data())
                 w->close();
             return true;
         }},
        {QStringLiteral("open the Explorer"),
         [] {
             TfrmOperationMain* d = desktop();
             // Returns false while the drive properties window is still referenced, so the
             // Explorer opens only once it is gone.
             if (!d || sim::Ref<Tfrmproperty>())
                 return false;
             seen(QStringLiteral("mycp.taskButtonAfterClose"), Flag(d->btnDiskD->isVisible()));
             if (QAction* a = itemOf(d->ppMyCompter, QStringLiteral("资源管理器(&X)")))
                 a->trigger();
             return true;
         }},
        {QStringLiteral("My Documents properties"),
         [] {
             TfrmExplorer* e = sim::Ref<TfrmExplorer>().data();
             if (!visible(e))
                 return false;
             const auto docs = e->TreeExplorer->findItems(QStringLiteral("我的文档"), Qt::MatchExactly);
             // Without a 我的文档 entry the step counts as done with nothing clicked. The next step
             // still waits for a visible My Documents property window.
             if (docs.isEmpty())
                 return true;
             QTest::mouseClick(e->TreeExplorer->viewport(), Qt::LeftButton, {},
                               e->TreeExplorer->visualItemRect(docs.first()).center());
             seen(QStringLiteral("explorer.myDocuments"), Flag(e->ImgMyDocExplorer->isVisible()));
             shot(e, QStringLiteral("explorer"));
             // The item rectangle is computed again after the left click, and its centre in the
             // tree's viewport is the point of the right click.
             rightClickChoose(e->TreeExplorer->viewport(),
                              e->TreeExplorer->visualItemRect(docs.first()).center(), e->PPMyDocument,
                              QStringLiteral("属性(&R)"));
             return true;
         }},
        {QStringLiteral("page 常规"),
         [] {
             TfrmMydocumentProperty* p = sim::Ref<TfrmMydocumentProperty>().data();
             if (!visible(p))
                 return false;
             QTabBar* bar = p->PageControl1->tabBar();
             // Clicks the centre of the tab at index 1, the second tab of PageControl1.
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
             shot(p, QStringLiteral("mydocuments"));
             QTest::mouseClick(p->btnOK, Qt::LeftButton);
             if (TfrmExplorer* e = sim::Ref<TfrmExplorer>().data())
                 e->close();
             return true;
         }},
        {QStringLiteral("open the Recycle Bin"),
         [] {
             TfrmOperationMain* d = desktop();
             // Returns false until the My Documents property window is gone.
             if (!d || sim::Ref<TfrmMydocumentProperty>())
                 return false;
             QTest::mouseDClick(d->lbRecy, Qt::LeftButton, {}, QPoint(10, 10));
             return true;
         }},
        {QStringLiteral("restore and delete"),
         [] {
             TfrmRcyEandC* r = sim::Ref<TfrmRcyEandC>().data();
             if (!visible(r))
                 return false;
             // Row names are joined with commas before and after the two actions, so the recorded
             // values show which rows left the list.
             seen(QStringLiteral("recycle.rows"), rowNames(r->ListView1).join(QLatin1Char(',')));
             seen(QStringLiteral("recycle.type"),
                  r->ListView1->topLevelItemCount() ? r->ListView1->topLevelItem(0)->text(4) : QString());
             shot(r, QStringLiteral("recycle"));
             // Each row is clicked before its menu action is chosen. The right click at (20, 10)
             // of the viewport only opens PopupMenu1.
             clickRow(r->ListView1, QStringLiteral("旧文件.txt"));
             rightClickChoose(r->ListView1->viewport(), QPoint(20, 10), r->PopupMenu1,
                              QStringLiteral("还原(&E)"));
             clickRow(r->ListView1, QStringLiteral("草稿.doc"));
             rightClickChoose(r->ListView1->viewport(), QPoint(20, 10), r->PopupMenu1,
                              QStringLiteral("删除(&D)"));
             seen(QStringLiteral("recycle.after"), rowNames(r->ListView1).join(QLatin1Char(',')));
             // Closed through mnuClose, so the next step waits until the TfrmRcyEandC reference is
             // gone.
             r->mnuClose->trigger();
             return true;
         }},
        {QStringLiteral("reopen the Recycle Bin"),
         [] {
             TfrmOperationMain* d = desktop();
             if (!d || sim::Ref<TfrmRcyEandC>())
                 return false;
             // The window is looked up right after the trigger. If it has not appeared by then, an
             // empty row list is recorded and nothing is closed.
             if (QAction* a = itemOf(d->PPRecy, QStringLiteral("打开(&O)")))
                 a->trigger();
             TfrmRcyEandC* r = sim::Ref<TfrmRcyEandC>().data();
             seen(QStringLiteral("recycle.reopened"),
                  r ? rowNames(r->ListView1).join(QLatin1Char(',')) : QString());
             if (r)
                 r->close();
             // 属性(&R) from PPRecy leads to the TfrmRecy window that the next step waits for.
             if (QAction* a = itemOf(d->PPRecy, QStringLiteral("属性(&R)")))
                 a->trigger();
             return true;
         }},
        {QStringLiteral("bin size 10 %"),
         [] {
             TfrmRecy* p = sim::Ref<TfrmRecy>().data();
             if (!visible(p))
                 return false;
             // Focus is set first so that the PageUp key reaches TB_all. The label text after that
             // single key press is recorded.
             p->TB_all->setFocus();
             QTest::keyClick(p->TB_all, Qt::Key_PageUp);
             seen(QStringLiteral("recy.label"), p->lblAll->text());
             shot(p, QStringLiteral("recycle-properties"));
             QTest::mouseClick(p->btnOK, Qt::LeftButton);
             return true;
         }},
        {QStringLiteral("leave the desktop"),
         [tool] {
             // Returns false until the recycle properties window is gone and the desktop has been
             // left.
             if (sim::Ref<TfrmRecy>() || !leaveDesktop())
                 return false;
             TQuestion* q = question(tool);
             QStringList recorded;
             // Each index is written as index=answer and the entries are joined with '|', as in
             // 6=x|10=y. Without a question every answer is empty.
             for (int i : {6, 10, 11, 12, 14, 15, 16, 17})
                 recorded << QStringLiteral("%1=%2").arg(i).arg(q ? q->OpAnswer(i) : QString());
             seen(QStringLiteral("slots"), recorded.join(QLatin1Char('|')));
             return true;
         }},
        {QStringLiteral("desktop left"), [tool] { return desktopGoneAndRunning(tool); }},
    };
}

PRAVIK_STUDENT_SCENARIO("explorer", explorerScript);

} // namespace
