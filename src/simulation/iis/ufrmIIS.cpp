/*
 * Simulates the IIS manager console as a fixed tree: root, local computer, the "网站" group, and
 * "默认网站" under it, which can hold at most one virtual directory. The settings come from the
 * current question's answer text, but only when that text belongs to the IIS operation type;
 * otherwise the defaults are used. Closing the window writes them back under the same condition. A
 * right-button release in the tree opens one of two context menus, chosen by the depth of the
 * selected node. From those menus the guide dialog creates the virtual directory, the property
 * dialog edits it, and Delete clears the answer and removes the node.
 */
#include "simulation/iis/ufrmIIS.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/Prompts.h"
#include "question/TQuestion.h"
#include "scoring/AnswerArchive.h"
#include "simulation/desktop/ExplorerChrome.h"
#include "simulation/desktop/SimArt.h"
#include "simulation/desktop/SimDialog.h"
#include "simulation/desktop/SimMenu.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/iis/IISSettings.h"
#include "simulation/iis/ufrmIISGuide.h"
#include "simulation/iis/ufrmIISProperty.h"

namespace {

// A small coloured square standing in for the console's tree images.
QIcon nodeIcon(int image)
{
    // The image number is clamped to 0..4, so any value below 0 uses the first colour and any
    // value above 4 uses the last.
    static const QColor colours[] = {QColor(70, 110, 180), QColor(90, 140, 90), QColor(200, 160, 60),
                                     QColor(120, 120, 160), QColor(230, 190, 80)};
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QColor(60, 60, 60));
    g.setBrush(colours[qBound(0, image, 4)]);
    g.drawRect(2, 3, 11, 10);
    return QIcon(p);
}

constexpr int kDirectoryImage = 4;

} // namespace

TfrmIIS::TfrmIIS(QWidget* parent) : QDialog(parent)
{
    sim::FrameSheet(this, {"frmIIS", QStringLiteral("Internet 信息服务(IIS)管理器"), QSize(640, 450)});
    sim::Ref<TfrmIIS>() = this;

    tvIIS = new QTreeWidget;
    tvIIS->setObjectName(QStringLiteral("tvIIS"));
    tvIIS->setHeaderHidden(true);
    tvIIS->setFixedWidth(169);
    tvIIS->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tree depths that the rest of the class relies on: root 0, local computer 1, "网站" 2, "默认网站"
    // 3, virtual directory 4.
    auto* root = new QTreeWidgetItem(tvIIS, {QStringLiteral("Internet 信息服务")});
    root->setIcon(0, nodeIcon(0));
    auto* local = new QTreeWidgetItem(root, {QStringLiteral("(本地计算机)")});
    local->setIcon(0, nodeIcon(1));
    new QTreeWidgetItem(local, {QStringLiteral("FTP 站点")});
    new QTreeWidgetItem(local, {QStringLiteral("应用程序池")});
    auto* sites = new QTreeWidgetItem(local, {QStringLiteral("网站")});
    m_defaultWeb = new QTreeWidgetItem(sites, {QStringLiteral("默认网站")});
    m_defaultWeb->setIcon(0, nodeIcon(3));
    new QTreeWidgetItem(local, {QStringLiteral("Web 服务扩展")});
    // Every direct child of the local node that still has no icon, "网站" included, gets colour 2.
    for (int i = 0; i < local->childCount(); ++i)
        if (local->child(i)->icon(0).isNull())
            local->child(i)->setIcon(0, nodeIcon(2));
    sites->setIcon(0, nodeIcon(2));
    tvIIS->expandAll();
    // Mouse events in a tree view arrive at its viewport, so the filter goes there rather than on
    // the tree itself.
    tvIIS->viewport()->installEventFilter(this);

    lvIIS = new QTreeWidget;
    lvIIS->setObjectName(QStringLiteral("lvIIS"));
    lvIIS->setRootIsDecorated(false);
    lvIIS->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("路径"), QStringLiteral("状况")});
    lvIIS->header()->resizeSection(0, 180);
    lvIIS->header()->resizeSection(1, 200);

    auto* status = new QStatusBar;
    status->setSizeGripEnabled(false);
    // Five sunken panels: the first takes a stretch of 3 and each of the other four takes 1.
    for (int i = 0; i < 5; ++i) {
        auto* panel = new QLabel;
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        status->addWidget(panel, i == 0 ? 3 : 1);
    }

    auto* body = new QHBoxLayout;
    body->setSpacing(3);
    body->addWidget(tvIIS);
    body->addWidget(lvIIS, 1);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->setMenuBar(sim::ExplorerMenuBar(this));
    v->addWidget(sim::ExplorerToolBar(this, false));
    v->addLayout(body, 1);
    v->addWidget(status);

    // Both menus have the same items, and both can start a new virtual directory. Only the
    // directory menu also wires Delete and Property.
    menuDefaultWeb = buildContextMenu("menuDefaultWeb", false);
    menuProperty = buildContextMenu("menuProperty", true);

    sim::UseDialogKeys(this);
    LoadIISSettings();
}

QMenu* TfrmIIS::buildContextMenu(const char* name, bool forDirectory)
{
    using namespace sim::menus;
    QMenu* m = MakePlainMenu(
        this, name,
        {I("资源管理器(&E)"),
         I("打开(&O)"),
         I("权限(I)"),
         I("浏览(B)"),
         Sep(),
         I("启动(&S)"),
         I("停止(&P)"),
         I("暂停(&A)"),
         Sep(),
         S("新建(&N)",
           {I("网站(&W)..."), I("网站(来自文件)(&S)..."), Named(I("虚拟目录(&V)..."), "mnuNewDirectory"),
            I("虚拟路径(来自文件)(&D)...")}),
         S("所有任务(&K)", {I("将配置保存到一个文件(&S)..."), I("配置服务器拓展")}),
         Sep(),
         S("查看(&V)",
           {I("添加/删除列(&A)..."), Sep(), I("大图标(&G)"), I("小图标(&M)"), I("列表(&L)"),
            I("详细信息(&D)"), Sep(), I("自定义(&U)...")}),
         I("从这里创建窗口(&W)"),
         Sep(),
         Named(I("删除(&D)"), "mnuDelete"),
         I("重命名(&M)"),
         I("刷新(&F)"),
         I("导出列表(&L)..."),
         Sep(),
         Named(I("属性(&R)"), "mnuProperty"),
         Sep(),
         I("帮助(&H)")});
    connect(NamedAction(m, "mnuNewDirectory"), &QAction::triggered, this, &TfrmIIS::NewVirtualDirectoryClick);
    if (forDirectory) {
        connect(NamedAction(m, "mnuDelete"), &QAction::triggered, this, &TfrmIIS::DeleteClick);
        connect(NamedAction(m, "mnuProperty"), &QAction::triggered, this, &TfrmIIS::PropertyClick);
    }
    return m;
}

// Counts ancestors starting from -1, so a top-level item is 0 and "默认网站" (root → local → 网站 →
// 默认网站) is 3. A null item gives -1.
int TfrmIIS::Level(const QTreeWidgetItem* item)
{
    int level = -1;
    for (; item; item = item->parent())
        ++level;
    return level;
}

QTreeWidgetItem* TfrmIIS::VirtualDirectoryNode() const
{
    // The virtual directory is always the first child of "默认网站", because NewVirtualDirectoryClick
    // refuses to create a second one.
    return m_defaultWeb->childCount() > 0 ? m_defaultWeb->child(0) : nullptr;
}

QTreeWidgetItem* TfrmIIS::AddVirtualDirectory(QTreeWidgetItem* parent, const QString& name)
{
    // A null parent creates nothing and returns null.
    if (!parent)
        return nullptr;
    auto* node = new QTreeWidgetItem(parent, {name});
    node->setIcon(0, nodeIcon(kDirectoryImage));
    parent->setExpanded(true);
    return node;
}

void TfrmIIS::LoadIISSettings()
{
    // Only an IIS question's answer text holds these settings; in a desktop of another
    // type the manager starts from the defaults.
    const QString text = sim::AnswerTextIsFor(iis::OperationType) && sim::CurrentQuestion()
        ? sim::CurrentQuestion()->GetAnswer()
        : QString();
    if (text.isEmpty()) {
        IISSettings() = iis::DefaultSettings();
        return;
    }
    // The node is rebuilt from the answer only when both the alias and the local path are
    // non-empty and no directory node exists yet. An answer with an alias but no path therefore
    // loads the settings without showing a node.
    IISSettings() = iis::ParseAnswerText(text);
    const QString alias = IISSettings().value(iis::Alias);
    if (!alias.isEmpty() && !IISSettings().value(iis::LocalPath).isEmpty() && !VirtualDirectoryNode())
        AddVirtualDirectory(m_defaultWeb, alias);
}

void TfrmIIS::SaveIISSettings()
{
    // When the answer text belongs to another operation type, closing leaves that answer
    // untouched.
    if (!sim::AnswerTextIsFor(iis::OperationType))
        return;
    sim::CurrentQuestion()->SetAnswer(iis::BuildAnswerText(IISSettings()));
}

void TfrmIIS::tvIISMouseUp(const QPoint&)
{
    QTreeWidgetItem* node = tvIIS->currentItem();
    if (!node)
        return;
    const int level = Level(node);
    // The default-site menu needs both depth 3 and the exact trimmed text "默认网站". Depth 4 (the
    // virtual directory) gets the property menu, and any other node gets no menu.
    if (level == 3 && node->text(0).trimmed() == QStringLiteral("默认网站"))
        menuDefaultWeb->popup(QCursor::pos());
    else if (level == 4)
        menuProperty->popup(QCursor::pos());
}

void TfrmIIS::NewVirtualDirectoryClick()
{
    if (VirtualDirectoryNode()) {
        AppMessageBox(QStringLiteral("已存在一个虚拟目录，请先删除再新建。"), QStringLiteral("提示"));
        return;
    }
    // An existing guide is reused; otherwise one is created with this window as parent and shown
    // as its own top-level window. SetTarget passes the currently selected node as the target.
    auto* guide = sim::Ref<TfrmIISGuide>().data();
    if (!guide) {
        guide = new TfrmIISGuide(this);
        guide->setWindowFlag(Qt::Window, true);
    }
    guide->SetTarget(this, tvIIS->currentItem());
    sim::OpenOptions o;
    o.modal = true;
    sim::ShowWindow(guide, o, true);
}

void TfrmIIS::DeleteClick()
{
    QTreeWidgetItem* node = tvIIS->currentItem();
    // Only a depth-4 node, the virtual directory, can be deleted.
    if (!node || Level(node) != 4)
        return;
    if (sim::AnswerTextIsFor(iis::OperationType))
        sim::CurrentQuestion()->SetAnswer(QString());
    // With the answer cleared, LoadIISSettings takes the empty-text path, resets the table to the
    // defaults and adds no node. The node is then deleted, so the tree and the settings agree.
    LoadIISSettings();
    delete node;
}

void TfrmIIS::PropertyClick()
{
    auto* prop = sim::Ref<TfrmIISProperty>().data();
    if (!prop) {
        prop = new TfrmIISProperty(this);
        prop->setWindowFlag(Qt::Window, true);
    }
    sim::OpenOptions o;
    o.modal = true;
    sim::ShowWindow(prop, o, true);
}

void TfrmIIS::closeEvent(QCloseEvent* e)
{
    SaveIISSettings();
    QDialog::closeEvent(e);
}

bool TfrmIIS::eventFilter(QObject* obj, QEvent* e)
{
    if (obj == tvIIS->viewport()) {
        // Right-button press and double-click are swallowed, so the selection does not move. The
        // menu then acts on the node last selected with the left button.
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
            if (static_cast<QMouseEvent*>(e)->button() == Qt::RightButton)
                return true; // the right button does not change the selection
        } else if (e->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::RightButton) {
                tvIISMouseUp(me->position().toPoint());
                return true;
            }
        } else if (e->type() == QEvent::ContextMenu) {
            // Swallowing the context-menu event keeps any other menu from appearing alongside the
            // one opened on release.
            return true;
        }
    }
    return QDialog::eventFilter(obj, e);
}
