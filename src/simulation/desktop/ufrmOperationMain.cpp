/*
 * Runs the simulated desktop of an operation question as a frameless, maximised modal dialog: a
 * surface with icon hot spots, the title, an exit button and a draggable description picture, over
 * a taskbar with a start button, hidden task buttons and a tray. The constructor builds the menus
 * first, then the surface and taskbar that use them, and connects menu items found by caption path
 * to openers of the window-class table. ShowOperationDesktop reuses or creates the one desktop
 * held in sim::Ref, sets question, title, features and picture, then runs exec. The first show
 * calls FormShow, which loads the picture and restores kept state from the question's slots. A
 * one-second timer disables the exit button while a blocking simulated window is visible.
 */
#include "simulation/desktop/ufrmOperationMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <vector>

#include "common/Prompts.h"
#include "platform/WinPaths.h"
#include "question/OperationTypes.h"
#include "question/TQuestion.h"
#include "simulation/desktop/SimArt.h"
#include "simulation/desktop/SimDialog.h"
#include "simulation/desktop/SimMenu.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/security/ufrm360safe.h"

namespace {

const QColor kCream(236, 233, 216);

// The Start menu shows 32 x 32 icons.
class StartMenuStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // Only the small icon size changes, so the Start menu's action icons draw at 32 px; every
    // other metric comes from the base style.
    int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override
    {
        if (m == PM_SmallIconSize)
            return 32;
        return QProxyStyle::pixelMetric(m, o, w);
    }
};

} // namespace

// ---- TfrmOperationMain --------------------------------------------------------------

TfrmOperationMain::TfrmOperationMain(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOperationMain"));
    setWindowTitle(QStringLiteral("操作题"));
    // Frameless top-level window: the desktop draws its own surface and taskbar over the whole
    // screen and has no title bar to move or close it by.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Closing deletes the desktop later; the QPointer in sim::Ref then empties itself, and the
    // next ShowOperationDesktop builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(sim::SongFont(13));
    resize(894, 618);
    setWindowState(Qt::WindowMaximized);
    // From here on WindowParent() and CurrentWindow("TfrmOperationMain") return this desktop, so
    // simulated windows opened while it exists become its children.
    sim::Ref<TfrmOperationMain>() = this;

    // The menus must exist before the hot spots and taskbar below, which store them as popup menus
    // and as the start button's menu; built later, those would hold null and show nothing.
    buildMenus();

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    QPalette pal = Panel1->palette();
    pal.setColor(QPalette::Window, simart::kDesktopBlue);
    Panel1->setPalette(pal);
    Panel1->setMouseTracking(true);
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    Panel1->installEventFilter(this);
    // The desktop's right-click menu shows only after FormShow sets the popupMenu property, which
    // it does just for questions that keep their answer as an operation list.
    connect(Panel1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (Panel1->property("popupMenu").toBool())
            PPMainR->popup(Panel1->mapToGlobal(p));
    });

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 97, 618);

    // Hot spots made with the one-argument constructor: presses go on to Panel1, and they react
    // only to double-clicks and, with a non-null menu, to right clicks.
    auto hot = [this](const char* name, QRect r, QMenu* menu) {
        auto* h = new THotSpot(Panel1);
        h->setObjectName(QString::fromLatin1(name));
        h->setGeometry(r);
        h->PopupMenu = menu;
        return h;
    };
    lblOperation = hot("lblOperation", QRect(3, -2, 65, 58), ppMyCompter);
    // Hidden until SetOperation turns on the recycle-bin features, which show it together with the
    // bin and the clock.
    lblOperation->hide();
    lblOperationIP = hot("lblOperationIP", QRect(8, 72, 65, 73), ppIP);

    ImgRecy = new QLabel(Panel1);
    ImgRecy->setObjectName(QStringLiteral("ImgRecy"));
    ImgRecy->setGeometry(0, 148, 60, 64);
    ImgRecy->setPixmap(simart::FullRecycleBin());
    ImgRecy->hide();

    lbRecy = hot("lbRecy", QRect(12, 159, 45, 56), PPRecy);
    lbRecy->hide();
    lblOperationIE = hot("lblOperationIE", QRect(11, 240, 51, 64), ppIE);
    // No menu: a right click on this icon is ignored and goes on to Panel1, which may show
    // PPMainR.
    lblOperationIIS = hot("lblOperationIIS", QRect(8, 312, 57, 65), nullptr);

    lblCurrOpTitle = new QLabel(Panel1);
    lblCurrOpTitle->setObjectName(QStringLiteral("lblCurrOpTitle"));
    QFont titleFont;
    titleFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("WenQuanYi Micro Hei")});
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    lblCurrOpTitle->setFont(titleFont);
    lblCurrOpTitle->setStyleSheet(QStringLiteral("color: red;"));
    lblCurrOpTitle->setAlignment(Qt::AlignCenter);
    lblCurrOpTitle->setGeometry(300, 56, 294, 20);

    btClose = new QPushButton(QStringLiteral("退出当前操作题"), Panel1);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setGeometry(380, 14, 108, 25);
    btClose->setCursor(Qt::PointingHandCursor);
    btClose->setStyleSheet(
        QStringLiteral("QPushButton { background: rgb(166, 202, 240); border: 1px solid rgb(80, 120, 170); }"
                       "QPushButton:disabled { color: rgb(120, 120, 120); }"));
    connect(btClose, &QPushButton::clicked, this, &TfrmOperationMain::btCloseClick);

    PanelMove = new QFrame(Panel1);
    PanelMove->setObjectName(QStringLiteral("PanelMove"));
    PanelMove->setFrameShape(QFrame::Panel);
    PanelMove->setFrameShadow(QFrame::Raised);
    PanelMove->setAutoFillBackground(true);
    PanelMove->resize(331, 364);
    sboxPaper = new QScrollArea(PanelMove);
    sboxPaper->setObjectName(QStringLiteral("sboxPaper"));
    sboxPaper->setGeometry(4, 4, 323, 356);
    sboxPaper->setStyleSheet(QStringLiteral("QScrollArea { background: white; }"));
    sboxPaper->viewport()->setStyleSheet(QStringLiteral("background: white;"));
    paperImage = new QLabel;
    paperImage->setObjectName(QStringLiteral("paperImage"));
    paperImage->setCursor(Qt::SizeAllCursor);
    paperImage->setMouseTracking(true);
    paperImage->installEventFilter(this);
    sboxPaper->setWidget(paperImage);
    // Not resizable: the label keeps the size FormShow gives it from the picture, and the scroll
    // bars reveal the part beyond the 323 x 356 box.
    sboxPaper->setWidgetResizable(false);

    sboxQuestionDesc2 = new QScrollArea(Panel1);
    sboxQuestionDesc2->setObjectName(QStringLiteral("sboxQuestionDesc2"));
    sboxQuestionDesc2->setGeometry(236, 52, 321, 295);
    sboxQuestionDesc2->viewport()->setStyleSheet(QStringLiteral("background: white;"));
    imgQuestionDesc2 = new QLabel;
    imgQuestionDesc2->setObjectName(QStringLiteral("imgQuestionDesc2"));
    imgQuestionDesc2->resize(321, 295);
    sboxQuestionDesc2->setWidget(imgQuestionDesc2);

    RichViewDes = new QTextEdit(Panel1);
    RichViewDes->setObjectName(QStringLiteral("RichViewDes"));
    // Stays hidden; FormResize still places it and takes its 250 px height as the largest height
    // of the description box.
    RichViewDes->hide();

    // Builds the taskbar, including lbTime, which the double-click connection below needs to
    // exist.
    buildTaskbar();

    tmrRefresh = new QTimer(this);
    tmrRefresh->setObjectName(QStringLiteral("tmrRefresh"));
    tmrRefresh->setInterval(1000);
    connect(tmrRefresh, &QTimer::timeout, this, &TfrmOperationMain::tmrRefreshTimer);
    tmrRefresh->start();

    connect(lblOperationIE, &THotSpot::doubleClicked, this, &TfrmOperationMain::lblOperationIEDblClick);
    // The My Computer icon opens the same window as lblOperationIE, chosen by operation type in
    // lblOperationIEDblClick.
    connect(lblOperation, &THotSpot::doubleClicked, this, &TfrmOperationMain::lblOperationIEDblClick);
    connect(lblOperationIIS, &THotSpot::doubleClicked, this, &TfrmOperationMain::lblOperationIISDblClick);
    connect(lbRecy, &THotSpot::doubleClicked, this, &TfrmOperationMain::lbRecyDblClick);
    connect(lbTime, &THotSpot::doubleClicked, this,
            [this] { openSimple(QStringLiteral("TfrmTimeandDate"), true); });

    // First layout at 894 x 618; the resize to the maximised size calls it again through
    // resizeEvent.
    FormResize();
    // The desktop has no default button: Return presses nothing (the exit button
    // least of all) and Escape does not leave; the desktop ends only through its
    // exit button.
    sim::UseDialogKeys(this);
}

TfrmOperationMain::~TfrmOperationMain()
{
    // Windows already destroyed leave a null QPointer, and deleting null does nothing, so each
    // owned window is deleted at most once.
    for (const QPointer<QWidget>& w : OwnedWindows)
        delete w.data();
    OwnedWindows.clear();
}

void TfrmOperationMain::buildMenus()
{
    using simart::Icon;
    using namespace sim::menus;
    // Most Start menu items have no action; those connected are wired below by caption path, so a
    // caption changed here must change there too.
    PpStartMenu = MakeMenu(
        this, "PpStartMenu",
        {Ic(I("windows update"), Icon::Update),
         Ic(S("程序(&P)",
              {I("Microsoft Office"),
               S("WinRAR", {I("WinRAR"), I("WinRAR 中文帮助"), I("控制台 RAR 中文手册")}),
               S("附件",
                 {S("辅助工具", {I("放大镜"), I("辅助工具管理器"), I("辅助功能向导"), I("屏幕键盘")}),
                  S("通讯",
                    {I("超级终端"), I("网络安装向导"), I("网络连接"), I("无线网络安装向导"),
                     I("新建连接向导")}),
                  S("系统工具",
                    {I("安全中心"), I("备份"), I("磁盘清理"), I("磁盘碎片整理程序"), I("任务计划"),
                     I("文件和设置转移向导"), I("系统还原"), I("系统信息"), I("字符映射表")}),
                  S("娱乐", {I("Windows Media Player"), I("录音机"), I("音量控制")}), I("TrueType 造字程序"),
                  I("Windows 资源管理器"), I("程序兼容性向导"), I("画图"), I("计算器"), I("记事本"),
                  I("漫游 Windows XP"), I("命令提示符"), I("通讯簿"), I("同步"), I("写字板"),
                  I("远程桌面连接")}),
               S("启动", {I("应用程序")}), I("游戏"), I("Internet Explorer"), I("Outlook Express"),
               I("Windows Media Player"), I("Windows Messenger"), I("Windows Movie Maker"), I("远程协助 "),
               S("360安全中心", {I("360安全卫士"), I("360杀毒")})}),
            Icon::Run),
         Ic(I("文档(&D)"), Icon::Document),
         Ic(S("设置(&S)",
              {I("控制面板(&C)"), I("网络和拨号连接(&N)"), I("打印机(&P)"), I("任务栏和开始菜单栏(&I)...")}),
            Icon::Settings),
         Ic(S("搜索(&C)",
              {I("文件或文件夹(&F)"), I("在INTERNET上(&I)"), I("使用MICROSOFT OUTLOOK(&O)..."),
               I("用户(&P)")}),
            Icon::Search),
         Ic(I("帮助和支持(&H)"), Icon::Help), Ic(I("注销(&L)"), Icon::Logoff),
         Ic(I("关 机(&U)"), Icon::Power)});
    auto* startStyle = new StartMenuStyle;
    startStyle->setParent(PpStartMenu);
    PpStartMenu->setStyle(startStyle);
    // Inserted after the menu is built, before the items found by caption, splitting the menu into
    // three groups.
    PpStartMenu->insertSeparator(FindAction(PpStartMenu, {"文档(&D)"}));
    PpStartMenu->insertSeparator(FindAction(PpStartMenu, {"注销(&L)"}));

    PPMainR = MakeMenu(this, "PPMainR",
                       {S("排列图标(&I)", {}), I("刷新(&E)"), Off("粘贴(&P)"), Off("粘贴快捷方式(&S)"),
                        I("图形属性"), I("图形选项"), I("新建(&W)"), I("属性(&R)")});
    PP_Toolbar = MakeMenu(this, "PP_Toolbar",
                          {S("工具栏(&T)",
                             {I("Windows Media Player"), I("链接(&L)"), Chk("语言栏"), I("桌面(&D)"),
                              Chk("快速启动(&Q)"), I("新建工具栏(&N)")}),
                           I("层叠窗口(&S)"), I("横向平铺窗口(&H)"), I("纵向平铺窗口(&E)"),
                           I("显示打开的窗口(&S)"), I("任务管理器(&K)"), I("锁定任务栏(&L)"), I("属性(&R)")});
    PPTime = MakeMenu(this, "PPTime",
                      {I("工具栏(&T)"), I("调整日期/时间(&A)"), I("自定义通知(&C)..."), I("层叠窗口(&S)"),
                       I("很想平铺窗口(&H)"), I("纵向平铺窗口(&E)"), I("显示桌面(&S)"), I("任务管理器(&K)"),
                       I("锁定任务栏(&K)"), I("属性(&R)")});
    ppMyCompter = MakeMenu(this, "ppMyCompter",
                           {I("打开(&O)"), I("资源管理器(&X)"), I("搜索(&E)..."), I("管理(&G)"),
                            I("映射网络驱动器(&N)..."), I("断开网络驱动器(&I)..."), I("创建快捷方式($S)"),
                            I("删除(&D)"), I("重命名(&M)"), I("属性(&R)")});
    ppIP = MakeMenu(this, "ppIP",
                    {I("打开"), I("资源管理器"), I("搜索计算机"), I("映射网络驱动器"), I("断开网络驱动器"),
                     I("创建快捷方式"), I("重命名"), I("属性")});
    ppIE = MakeMenu(this, "ppIE", {I("打开主页"), I("创建快捷方式"), I("删除"), I("重命名"), I("属性")});
    PPRecy = MakeMenu(
        this, "PPRecy",
        {I("打开(&O)"), I("资源管理器(&X)"), I("清空回收站(&B)"), Off("创建快捷方式(&S)"), I("属性(&R)")});
    PPRightStarMenu = MakeMenu(this, "PPRightStarMenu",
                               {I("打开(&O)"), I("资源管理器(&X)"), I("搜索(&E)..."), I("属性(&R)"),
                                I("打开所有用户(&P)"), I("浏览所有用户(&X)")});
    ppNetWork = MakeMenu(this, "ppNetWork", {I("禁用(&D)"), I("状态(&S)"), I("打开网络和拨号连接")});

    // Connects the item at the caption path to fn; a path that matches no item, even by a
    // differing & marker, leaves it without action and without any message.
    auto on = [this](QMenu* menu, const QStringList& path, auto&& fn) {
        if (QAction* a = FindAction(menu, path))
            connect(a, &QAction::triggered, this, fn);
    };
    const QString explorer = QStringLiteral("TfrmExplorer");
    const QString folderPanel = QStringLiteral("FolderPanel");

    on(ppIE, {"属性"}, [this] { openSimple(QStringLiteral("TfrmIESet"), false); });
    on(ppIP, {"属性"}, [this] { OpenNetworkConnections(); });
    on(ppNetWork, {"打开网络和拨号连接"}, [this] { OpenNetworkConnections(); });
    // Acts only while SetOperation has turned the desktop's network on; otherwise the item does
    // nothing.
    on(PpStartMenu, {"设置(&S)", "网络和拨号连接(&N)"}, [this] {
        if (m_netStartActionOn)
            OpenNetworkConnections();
    });
    on(PPRecy, {"打开(&O)"}, [this] { openSimple(QStringLiteral("TfrmRcyEandC"), true); });
    on(PPRecy, {"清空回收站(&B)"}, [this] { EmptyRecycleBinClick(); });
    // Kept so that ShowRecycleBinEmptied can disable the item once the bin is emptied.
    m_emptyRecycleAction = FindAction(PPRecy, {"清空回收站(&B)"});
    on(PPRecy, {"属性(&R)"}, [this] { openSimple(QStringLiteral("TfrmRecy"), true); });
    on(ppMyCompter, {"资源管理器(&X)"}, [=, this] { openSimple(explorer, false, folderPanel); });
    on(PPRightStarMenu, {"资源管理器(&X)"}, [=, this] { openSimple(explorer, false, folderPanel); });
    on(PpStartMenu, {"程序(&P)", "附件", "Windows 资源管理器"},
       [=, this] { openSimple(explorer, false, folderPanel); });
    on(ppMyCompter, {"属性(&R)"}, [this] { openSimple(QStringLiteral("TfrmSystemProperty"), false); });
    on(PpStartMenu, {"程序(&P)", "附件", "系统工具", "系统信息"},
       [this] { openSimple(QStringLiteral("TfrmSystemInfo"), false); });
    on(PpStartMenu, {"设置(&S)", "控制面板(&C)"},
       [this] { openSimple(QStringLiteral("TfrmControlForm"), false); });
    on(PPMainR, {"属性(&R)"}, [this] { openSimple(QStringLiteral("TfrmWindowsmenu"), true); });
    on(PP_Toolbar, {"属性(&R)"}, [this] { openSimple(QStringLiteral("Tfrmtoolbar"), true); });
    on(PPTime, {"调整日期/时间(&A)"}, [this] { openSimple(QStringLiteral("TfrmTimeandDate"), true); });
    on(PPTime, {"属性(&R)"}, [this] { openSimple(QStringLiteral("TfrmTimeandDate"), true); });
    on(PpStartMenu, {"程序(&P)", "360安全中心", "360安全卫士"}, [this] { Open360Safe(); });
    on(PpStartMenu, {"程序(&P)", "360安全中心", "360杀毒"}, [this] { Open360Sd(); });
}

void TfrmOperationMain::buildTaskbar()
{
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->installEventFilter(this);

    ToolBar1 = new QWidget(Panel2);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setAutoFillBackground(true);
    QPalette pal = ToolBar1->palette();
    pal.setColor(QPalette::Window, kCream);
    ToolBar1->setPalette(pal);
    ToolBar1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ToolBar1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (ToolBar1->property("popupMenu").toBool())
            PP_Toolbar->popup(ToolBar1->mapToGlobal(p));
    });

    ToolBtnStart = new QToolButton(ToolBar1);
    ToolBtnStart->setObjectName(QStringLiteral("ToolBtnStart"));
    ToolBtnStart->setText(QStringLiteral(" 开始"));
    ToolBtnStart->setIcon(QIcon(simart::DrawIcon(simart::Icon::StartFlag, 16)));
    ToolBtnStart->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // InstantPopup shows PpStartMenu on a left press; a right click shows PPRightStarMenu instead,
    // through the custom context-menu signal.
    ToolBtnStart->setMenu(PpStartMenu);
    ToolBtnStart->setPopupMode(QToolButton::InstantPopup);
    ToolBtnStart->setGeometry(0, 1, 60, 23);
    ToolBtnStart->setStyleSheet(
        QStringLiteral("QToolButton { background: rgb(60, 150, 70); color: white; font-weight: bold;"
                       " border: 1px solid rgb(40, 110, 50); border-radius: 4px; }"
                       "QToolButton::menu-indicator { image: none; }"));
    ToolBtnStart->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ToolBtnStart, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PPRightStarMenu->popup(ToolBtnStart->mapToGlobal(p)); });

    // Hidden flat task buttons at a fixed left edge on ToolBar1; SetTaskButtonVisible shows them
    // and may move them.
    auto taskButton = [this](const char* name, const QString& caption, int left, int width) {
        auto* b = new QPushButton(caption, ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setFlat(true);
        b->setGeometry(left, 1, width, 23);
        b->setStyleSheet(QStringLiteral(
            "QPushButton { background: rgb(250, 248, 238); border: 1px solid rgb(170, 165, 140);"
            " text-align: left; padding-left: 4px; }"));
        b->hide();
        return b;
    };
    btn360sd = taskButton("btn360sd", QStringLiteral("360杀毒"), 64, 81);
    btn360sd->setIcon(QIcon(simart::DrawIcon(simart::Icon::Shield, 16)));
    btn1 = taskButton("btn1", QStringLiteral("360安全卫士"), 145, 106);
    btn1->setIcon(QIcon(simart::DrawIcon(simart::Icon::Shield, 16)));
    btnDiskD = taskButton("btnDiskD", QString(), 251, 165);
    btnDiskD->setIcon(QIcon(simart::DrawIcon(simart::Icon::Drive, 16)));
    connect(btn360sd, &QPushButton::clicked, this, &TfrmOperationMain::btn360sdClick);
    connect(btn1, &QPushButton::clicked, this, &TfrmOperationMain::btn1Click);
    connect(btnDiskD, &QPushButton::clicked, this, &TfrmOperationMain::btnDiskDClick);

    ToolBar2 = new QWidget(Panel2);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setAutoFillBackground(true);
    QPalette pal2 = ToolBar2->palette();
    pal2.setColor(QPalette::Window, QColor(214, 223, 247));
    ToolBar2->setPalette(pal2);

    ToolBtnNet2 = new QToolButton(ToolBar2);
    ToolBtnNet2->setObjectName(QStringLiteral("ToolBtnNet2"));
    ToolBtnNet2->setIcon(QIcon(simart::DrawIcon(simart::Icon::Tray, 16)));
    ToolBtnNet2->setAutoRaise(true);
    ToolBtnNet2->setGeometry(2, 1, 22, 22);
    // Disabled until SetOperation turns the network on; a disabled button takes neither clicks nor
    // its right-click menu.
    ToolBtnNet2->setEnabled(false);
    ToolBtnNet2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ToolBtnNet2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ppNetWork->popup(ToolBtnNet2->mapToGlobal(p)); });
    connect(ToolBtnNet2, &QToolButton::clicked, this, &TfrmOperationMain::OpenNetworkConnections);

    lbTime = new THotSpot(ToolBar2);
    lbTime->setObjectName(QStringLiteral("lbTime"));
    lbTime->setGeometry(24, 1, 40, 22);
    lbTime->setAlignment(Qt::AlignCenter);
    lbTime->PopupMenu = PPTime;
    // Hidden, with its right-click menu PPTime, until the recycle-bin features of SetOperation
    // show it.
    lbTime->hide();
}

// Matches the whole caption, & markers included, one menu level per path element. An equal caption
// ends the search at the last element; otherwise the search goes on in its sub-menu and returns
// that result, found or not. An equal caption without a sub-menu is passed over. E.g. {"设置(&S)",
// "控制面板(&C)"} finds 设置(&S), then 控制面板(&C) in its sub-menu.
QAction* TfrmOperationMain::FindAction(QMenu* menu, const QStringList& captionPath)
{
    if (!menu || captionPath.isEmpty())
        return nullptr;
    for (QAction* a : menu->actions()) {
        if (a->text() != captionPath.first())
            continue;
        if (captionPath.size() == 1)
            return a;
        if (a->menu())
            return FindAction(a->menu(), captionPath.mid(1));
    }
    return nullptr;
}

// Only switches features on: a hot spot enabled or an icon shown for one type stays so when the
// same desktop is reused for another. The network changes only when the features name a state.
void TfrmOperationMain::SetOperation(int opType)
{
    sim::SetOpType(opType);
    const TDesktopFeatures features = DesktopFeatures(opType);
    if (features.iisHotSpot)
        lblOperationIIS->setEnabled(true);
    if (features.ieHotSpot)
        lblOperationIE->setEnabled(true);
    if (features.operationLabelEnabled)
        lblOperation->setEnabled(true);
    if (features.recycleBin) {
        lbTime->show();
        lbRecy->show();
        ImgRecy->show();
        lblOperation->show();
    }
    if (features.network != TDesktopNetwork::Unchanged) {
        const bool on = features.network == TDesktopNetwork::On;
        lblOperationIP->setEnabled(on);
        ToolBtnNet2->setEnabled(on);
        m_netStartActionOn = on;
    }
}

void TfrmOperationMain::AddOwnedWindow(QWidget* w)
{
    if (w && !OwnedWindows.contains(w))
        OwnedWindows.append(w);
}

void TfrmOperationMain::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only for shows the program asks for, such as exec; one sent by the window system, as on
    // restoring from minimised, does not reload the picture or restore state.
    if (!e->spontaneous())
        FormShow();
}

void TfrmOperationMain::FormShow()
{
    tmrRefresh->start();
    if (DescPicturePath.isEmpty()) {
        sim::SetSlot(19, QStringLiteral("0"));
        // Without a picture the desktop of a type-26 question is still set up in
        // full below (state of the earlier visit, clock, context menus); only the
        // picture is missing.
    } else {
        sboxQuestionDesc2->hide();
        RichViewDes->clear();
        QPixmap pic(win::toHost(DescPicturePath));
        paperImage->setPixmap(pic);
        paperImage->resize(pic.isNull() ? QSize(0, 0) : pic.size());
        paperImage->move(0, 0);
        sboxPaper->horizontalScrollBar()->setValue(0);
        sboxPaper->verticalScrollBar()->setValue(0);
        RichViewDes->hide();
        RichViewDes->setReadOnly(true);
    }

    TQuestion* q = sim::CurrentQuestion();
    // Only questions whose answers are kept as an operation list get the earlier visit's state,
    // the clock and the right-click menus; for other questions these stay as built.
    if (q && OperationAnswerKeeping(q->OperationType) == TAnswerKeeping::OperationList) {
        RestoreDesktopState();
        lbTime->setText(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm")));
        Panel1->setProperty("popupMenu", true);
        ToolBar1->setProperty("popupMenu", true);
    }
}

void TfrmOperationMain::RestoreDesktopState()
{
    // Slot 0 holding 隐藏 starts the desktop with its taskbar hidden, which Panel1MouseMove then
    // shows near the bottom edge; a non-empty slot 10, written when the bin is emptied, hides the
    // full bin.
    if (sim::Slot(0) == QStringLiteral("隐藏"))
        SetTaskbarVisible(false);
    if (!sim::Slot(10).isEmpty())
        ImgRecy->hide();
}

void TfrmOperationMain::SetClockText(const QString& text) { lbTime->setText(text); }

void TfrmOperationMain::SetTaskbarVisible(bool visible)
{
    // layoutSurface runs at once, so Panel1 fills or leaves the bar's 25 px row straight away.
    Panel2->setVisible(visible);
    layoutSurface();
}

void TfrmOperationMain::SetTaskButtonVisible(QWidget* button, bool visible, bool moveTo64)
{
    if (!button)
        return;
    if (moveTo64)
        button->move(64, button->y());
    button->setVisible(visible);
}

// Auto-hide: while slot 0 holds 隐藏, the taskbar shows when the pointer comes within 5 px of
// Panel1's bottom edge and hides when it leaves. E.g. at 768 px high with the bar hidden, y 764
// gives 4 < 5 and shows it; Panel1 shrinks to 743, and y 700 gives 43 and hides it.
void TfrmOperationMain::Panel1MouseMove(int y)
{
    if (sim::Slot(0) != QStringLiteral("隐藏"))
        return;
    const bool show = Panel1->height() - y < 5;
    // Only a change of state calls SetTaskbarVisible, so mouse moves do not relayout on every
    // event.
    if (show != Panel2->isVisible())
        SetTaskbarVisible(show);
}

bool TfrmOperationMain::eventFilter(QObject* obj, QEvent* e)
{
    if (obj == Panel1 && e->type() == QEvent::MouseMove) {
        Panel1MouseMove(static_cast<QMouseEvent*>(e)->position().toPoint().y());
    } else if (obj == paperImage) {
        // Dragging the picture moves the whole description panel.
        if (e->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::LeftButton) {
                // The press is consumed so the label does not see it; the start points are kept in
                // global coordinates, which stay valid while the panel moves under the pointer.
                m_dragging = true;
                m_dragStart = me->globalPosition().toPoint();
                m_panelStart = PanelMove->pos();
                return true;
            }
        } else if (e->type() == QEvent::MouseMove && m_dragging) {
            auto* me = static_cast<QMouseEvent*>(e);
            // E.g. panel at (1015, 354), press at (600, 400) and pointer now at (610, 395) move
            // the panel to (1025, 349).
            PanelMove->move(m_panelStart + me->globalPosition().toPoint() - m_dragStart);
            return true;
        } else if (e->type() == QEvent::MouseButtonRelease) {
            // The release is not consumed and ends the drag whatever the button.
            m_dragging = false;
        }
    } else if (obj == Panel2 && (e->type() == QEvent::Show || e->type() == QEvent::Hide)) {
        layoutSurface();
    }
    return QDialog::eventFilter(obj, e);
}

void TfrmOperationMain::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    FormResize();
}

void TfrmOperationMain::layoutSurface()
{
    const int w = width();
    const int h = height();
    const int barH = 25;
    // isHidden rather than isVisible, so the layout is right while the desktop itself is not yet
    // shown.
    const bool bar = !Panel2->isHidden();
    Panel2->setGeometry(0, h - barH, w, barH);
    Panel1->setGeometry(0, 0, w, bar ? h - barH : h);
    ToolBar2->setGeometry(w - 65, 0, 65, barH);
    ToolBar1->setGeometry(0, 0, w - 65, barH);
    Image1->setGeometry(0, 0, 97, Panel1->height());
    // The icon column is drawn again only when Panel1's height changed, compared in
    // device-independent pixels so a high-DPI pixmap is not redrawn on every call.
    if (Image1->pixmap().deviceIndependentSize().height() != Panel1->height())
        Image1->setPixmap(simart::IconColumn(Panel1->height()));
}

void TfrmOperationMain::FormResize()
{
    const int w = width();
    const int h = height();
    layoutSurface();
    // The title is centred horizontally; the exit button keeps its 380 px place at the design
    // width 894 and shifts by half the extra width, e.g. to 616 at 1366.
    lblCurrOpTitle->move((w - lblCurrOpTitle->width()) / 2, 56);
    btClose->move(380 + (w - 894) / 2, 14);

    RichViewDes->setGeometry(w - 300, 30, 250, 250);
    // The description box is as tall as its picture up to RichViewDes's 250 px, and 21 px wider
    // for the scroll bar when the picture is taller. E.g. a 321 x 295 picture gives height 250 and
    // width 342, placed at x w - 352.
    const int picH = imgQuestionDesc2->height();
    const int boxH = qMin(picH, RichViewDes->height());
    const bool vScroll = picH > boxH;
    const int boxW = imgQuestionDesc2->width() + (vScroll ? 21 : 0);
    sboxQuestionDesc2->setGeometry(w - boxW - 10, 30, boxW, boxH);
    // The picture panel sits 20 px from the right and 50 px from the bottom: at 1366 x 768 its
    // corner is (1015, 354).
    PanelMove->move(w - PanelMove->width() - 20, h - PanelMove->height() - 50);
}

void TfrmOperationMain::tmrRefreshTimer()
{
    // The timer is stopped during the check and started after it, so the next check comes one
    // second after this one ends.
    tmrRefresh->stop();
    try {
        btClose->setEnabled(!sim::AnySimulatedWindowVisible());
    } catch (...) {
        // If a window's reference function throws, the exit stays usable rather than locked.
        btClose->setEnabled(true);
    }
    tmrRefresh->start();
}

void TfrmOperationMain::btCloseClick()
{
    if (!AskPrompt(QStringLiteral("确定退出吗？"), 1, kPromptTitle))
        return;
    tmrRefresh->stop();
    // close() runs closeEvent, which ends the modal loop; with WA_DeleteOnClose the deletion is
    // deferred, so this object still exists for the call below.
    close();
    CloseOperationWindows();
}

void TfrmOperationMain::CloseOperationWindows() { sim::CloseOperationWindows(); }

void TfrmOperationMain::closeEvent(QCloseEvent* e)
{
    // The TfrmIIS window is destroyed, TfrmIESet only closed and the owned windows deleted, before
    // the desktop's reference is cleared.
    sim::DestroyWindow(QStringLiteral("TfrmIIS"));
    if (QWidget* ie = sim::CurrentWindow(QStringLiteral("TfrmIESet")))
        ie->close();
    for (const QPointer<QWidget>& w : OwnedWindows)
        delete w.data();
    OwnedWindows.clear();
    tmrRefresh->stop();
    if (sim::Ref<TfrmOperationMain>() == this)
        sim::Ref<TfrmOperationMain>() = nullptr;
    m_closing = true;
    QDialog::closeEvent(e); // ends the modal loop through reject()
}

void TfrmOperationMain::reject()
{
    // Escape does not leave the desktop; closing it does.
    if (m_closing)
        QDialog::reject();
}

// The opened window is not kept; an unregistered class or one without opener opens nothing.
void TfrmOperationMain::openSimple(const QString& cls, bool stayOnTop, const QString& verb)
{
    sim::OpenOptions o;
    o.stayOnTop = stayOnTop;
    o.verb = verb;
    sim::OpenWindow(cls, o);
}

void TfrmOperationMain::lblOperationIEDblClick()
{
    // The window is chosen by operation type; the TfrmFTP window is added to OwnedWindows, so
    // closing the desktop deletes it.
    switch (DesktopFeatures(sim::OpType()).ieWindow) {
    case TDesktopIEWindow::Ftp:
        AddOwnedWindow(sim::OpenWindow(QStringLiteral("TfrmFTP")));
        break;
    case TDesktopIEWindow::IESet:
        openSimple(QStringLiteral("TfrmIESet"), false);
        break;
    case TDesktopIEWindow::MyComputer:
        openSimple(QStringLiteral("TfrmMyCP"), false);
        break;
    case TDesktopIEWindow::None:
        break;
    }
}

void TfrmOperationMain::lblOperationIISDblClick()
{
    sim::OpenOptions o;
    o.modal = true;
    sim::OpenWindow(QStringLiteral("TfrmIIS"), o);
}

void TfrmOperationMain::OpenNetworkConnections() { openSimple(QStringLiteral("TfrmIP"), true); }

void TfrmOperationMain::lbRecyDblClick() { openSimple(QStringLiteral("TfrmRcyEandC"), false); }

void TfrmOperationMain::EmptyRecycleBinClick()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("确认删除多个文件"),
                    QStringLiteral("确实要删除“回收站”中的所有项目吗?"), QMessageBox::Yes | QMessageBox::No,
                    this);
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes)
        return;
    ShowRecycleBinEmptied();
    // Recorded in slot 10, so RestoreDesktopState hides the full bin again when the desktop is
    // shown for a later visit.
    sim::SetSlot(10, QStringLiteral("1"));
}

void TfrmOperationMain::ShowRecycleBinEmptied()
{
    ImgRecy->hide();
    if (m_emptyRecycleAction)
        m_emptyRecycleAction->setEnabled(false);
}

bool TfrmOperationMain::SecurityScreensOpened() const
{
    return secsuite::RememberedSafe() && secsuite::RememberedSd();
}

void TfrmOperationMain::Open360Safe()
{
    // The opened window is remembered for its task button; slot 20 gets 0 only while empty, so a
    // value already recorded stays.
    secsuite::RememberedSafe() = sim::OpenWindow(QStringLiteral("Tfrm360safe1"));
    if (sim::Slot(20).isEmpty())
        sim::SetSlot(20, QStringLiteral("0"));
    // The button moves to the first place at x 64 only while no TfrmRemembered sd window is
    // remembered; otherwise it stays at x 145, beside that window's button.
    SetTaskButtonVisible(btn1, true, secsuite::RememberedSd().isNull());
}

void TfrmOperationMain::Open360Sd()
{
    secsuite::RememberedSd() = sim::OpenWindow(QStringLiteral("Tfrm360sd1"));
    if (sim::Slot(27).isEmpty())
        sim::SetSlot(27, QStringLiteral("0"));
    SetTaskButtonVisible(btn360sd, true, true);
}

void TfrmOperationMain::btn1Click()
{
    // Shows the remembered window if there is one; nothing is opened anew.
    if (QWidget* w = secsuite::RememberedSafe().data())
        w->show();
}

void TfrmOperationMain::btn360sdClick()
{
    if (QWidget* w = secsuite::RememberedSd().data())
        w->show();
}

void TfrmOperationMain::btnDiskDClick()
{
    openSimple(QStringLiteral("TfrmMyCP"), false, QStringLiteral("DriveD"));
}

// Reuses the desktop if one exists, else creates it. The question, title, features and picture
// path are all set before exec, because FormShow reads them during exec's first show. Returns
// exec's result, which is Rejected when the exit button closes the desktop.
int ShowOperationDesktop(TQuestion* q, int opType, const QString& title, const QString& picturePath)
{
    TfrmOperationMain* desk = sim::Ref<TfrmOperationMain>().data();
    if (!desk)
        desk = new TfrmOperationMain(nullptr);
    sim::SetCurrentQuestion(q);
    desk->lblCurrOpTitle->setText(title);
    desk->SetOperation(opType);
    desk->DescPicturePath = picturePath;
    // Maximised; the geometry is set as well, since without a window manager (a kiosk
    // session, Xvfb) the maximised state alone does not size the window.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        desk->setGeometry(screen->availableGeometry());
    desk->setWindowState(Qt::WindowMaximized);
    return desk->exec();
}
