/*
 * Runs the simulated taskbar and Start menu property sheet. Its only inputs that are read back are
 * the auto-hide check box and the two menu-style radio buttons. The constructor restores them once
 * from slot 0 ("隐藏" or "显示") and slot 13 ("1" for the Start menu, "2" for classic). OK and Apply
 * record only the tab that is currently shown. The taskbar tab writes slot 0 and sets the desktop
 * taskbar's visibility, and the Start menu tab writes slot 13.
 */
#include "simulation/controlpanel/ufrmtoolbar.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "simulation/controlpanel/CpArt.h"
#include "simulation/desktop/SimDialog.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/desktop/ufrmOperationMain.h"

namespace {

// The object name is set only when one is given. The unnamed boxes are decoration and are never
// read.
QCheckBox* check(const QString& caption, bool checked, const char* name = nullptr)
{
    auto* c = new QCheckBox(caption);
    if (name)
        c->setObjectName(QString::fromLatin1(name));
    c->setChecked(checked);
    return c;
}

// A small picture of the taskbar as the options set it.
QPixmap taskbarPreview()
{
    // A fixed 330x26 strip with a 60-pixel start button on the left and a 60-pixel box at the
    // right holding a fixed "12:00".
    QPixmap pm(QSize(330, 26));
    pm.fill(QColor(49, 106, 197));
    QPainter p(&pm);
    p.fillRect(QRect(0, 2, 60, 22), QColor(60, 150, 70));
    cpart::Text(p, QRect(6, 2, 54, 22), QStringLiteral("开始"), 12, true, Qt::white);
    p.fillRect(QRect(270, 0, 60, 26), QColor(14, 150, 230));
    cpart::Text(p, QRect(272, 0, 56, 26), QStringLiteral("12:00"), 11, false, Qt::white, Qt::AlignCenter);
    return pm;
}

} // namespace

Tfrmtoolbar::Tfrmtoolbar(QWidget* parent) : QWidget(parent)
{
    sim::FrameSheet(this, {"frmtoolbar", QStringLiteral("任务栏和「开始」菜单属性"), QSize(393, 411)});

    pgToolbar = sim::SheetTabs("pgToolbar");
    tsTaskbar = buildTaskbarPage();
    tsStartMenu = buildStartMenuPage();
    pgToolbar->addTab(tsTaskbar, QStringLiteral("任务栏"));
    pgToolbar->addTab(tsStartMenu, QStringLiteral("「开始」菜单"));
    // The recording depends on the current tab, so the sheet opens on the taskbar tab.
    pgToolbar->setCurrentWidget(tsTaskbar);

    std::tie(btOK, btCancel, btApply) = sim::OkCancelApply("btOK", "btCancel", "btApply");
    sim::SheetLayout(this, pgToolbar, sim::ButtonRow({btOK, btCancel, btApply}));

    // Creation: the settings recorded earlier.
    ck_hideToolbar->setChecked(sim::Slot(0) == QStringLiteral("隐藏"));
    // Any other slot 13 value, empty included, keeps the build state: no radio checked, both
    // custom buttons enabled and the Start menu picture shown.
    if (sim::Slot(13) == QStringLiteral("1"))
        chooseMenu(false);
    else if (sim::Slot(13) == QStringLiteral("2"))
        chooseMenu(true);

    connect(btOK, &QPushButton::clicked, this, &Tfrmtoolbar::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btApply, &QPushButton::clicked, this, &Tfrmtoolbar::btApplyClick);
    // clicked, not toggled, fires only on user clicks, so the setChecked calls inside chooseMenu
    // do not re-enter these handlers.
    connect(rbStartMenu, &QRadioButton::clicked, this, &Tfrmtoolbar::rbStartMenuClick);
    connect(rbClassicMenu, &QRadioButton::clicked, this, &Tfrmtoolbar::rbClassicMenuClick);
    sim::ShowMnemonics(this);
}

QWidget* Tfrmtoolbar::buildTaskbarPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* look = new QGroupBox(QStringLiteral("任务栏外观"));
    auto* lv = new QVBoxLayout(look);
    auto* preview = new QLabel;
    preview->setPixmap(taskbarPreview());
    lv->addWidget(preview);
    lv->addWidget(check(QStringLiteral("锁定任务栏(&L)"), true));
    ck_hideToolbar = check(QStringLiteral("自动隐藏任务栏(&U)"), false, "ck_hideToolbar");
    lv->addWidget(ck_hideToolbar);
    lv->addWidget(check(QStringLiteral("将任务栏保持在其它窗口的前端(&T)"), false));
    lv->addWidget(check(QStringLiteral("分组相似任务栏按钮(&G)"), false));
    lv->addWidget(check(QStringLiteral("显示快速启动(&Q)"), false));
    v->addWidget(look);
    auto* tray = new QGroupBox(QStringLiteral("通知区域"));
    auto* tv = new QVBoxLayout(tray);
    tv->addWidget(check(QStringLiteral("显示时钟(&K)"), true));
    auto* text = new QLabel(QStringLiteral("您可以将最近没有点过的图标隐藏起来以便保持通知区域不乱。"));
    text->setWordWrap(true);
    tv->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addWidget(check(QStringLiteral("隐藏不活动的图标(&H)"), true), 1);
    row->addWidget(sim::Button(QStringLiteral("自定义(&C)..."), "btCustomTray"));
    tv->addLayout(row);
    v->addWidget(tray);
    v->addStretch();
    return page;
}

QWidget* Tfrmtoolbar::buildStartMenuPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* pics = new QWidget;
    // Both previews share the same geometry inside this fixed box without a layout. chooseMenu
    // shows exactly one of them.
    pics->setFixedSize(150, 110);
    imgStartMenu = new QLabel(pics);
    imgStartMenu->setObjectName(QStringLiteral("imgStartMenu"));
    imgStartMenu->setPixmap(cpart::StartMenuPreview(false));
    imgStartMenu->setGeometry(0, 0, 150, 110);
    imgClassicMenu = new QLabel(pics);
    imgClassicMenu->setObjectName(QStringLiteral("imgClassicMenu"));
    imgClassicMenu->setPixmap(cpart::StartMenuPreview(true));
    imgClassicMenu->setGeometry(0, 0, 150, 110);
    imgClassicMenu->hide();
    v->addWidget(pics, 0, Qt::AlignHCenter);

    // A button group is exclusive by default, so at most one style is checked. The page parent
    // owns it.
    auto* group = new QButtonGroup(page);
    auto* g = new QGridLayout;
    rbStartMenu = new QRadioButton(QStringLiteral("「开始」菜单(&S) "));
    rbStartMenu->setObjectName(QStringLiteral("rbStartMenu"));
    btCustomStart = sim::Button(QStringLiteral("自定义(&C)..."), "btCustomStart");
    auto* t1 = new QLabel(QStringLiteral("选择此菜单样式可以轻松访问 Internet、电子邮件和您最喜爱的程序。"));
    t1->setWordWrap(true);
    rbClassicMenu = new QRadioButton(QStringLiteral("经典「开始」菜单(&M)"));
    rbClassicMenu->setObjectName(QStringLiteral("rbClassicMenu"));
    btCustomClassic = sim::Button(QStringLiteral("自定义(&C)..."), "btCustomClassic");
    auto* t2 = new QLabel(QStringLiteral("选择此选项可以使用以前版本的 Windows 中的菜单样式。"));
    t2->setWordWrap(true);
    group->addButton(rbStartMenu);
    group->addButton(rbClassicMenu);
    g->addWidget(rbStartMenu, 0, 0);
    g->addWidget(btCustomStart, 0, 1);
    g->addWidget(t1, 1, 0, 1, 2);
    g->addWidget(rbClassicMenu, 2, 0);
    g->addWidget(btCustomClassic, 2, 1);
    g->addWidget(t2, 3, 0, 1, 2);
    v->addLayout(g);
    v->addStretch();
    return page;
}

void Tfrmtoolbar::chooseMenu(bool classic)
{
    // Keeps the radio buttons, their custom buttons and the preview in step for the chosen style.
    rbStartMenu->setChecked(!classic);
    rbClassicMenu->setChecked(classic);
    btCustomStart->setEnabled(!classic);
    btCustomClassic->setEnabled(classic);
    imgStartMenu->setVisible(!classic);
    imgClassicMenu->setVisible(classic);
}

void Tfrmtoolbar::rbStartMenuClick() { chooseMenu(false); }
void Tfrmtoolbar::rbClassicMenuClick() { chooseMenu(true); }

void Tfrmtoolbar::RecordActivePage()
{
    // Only the visible tab is recorded. For example, if auto-hide is changed and OK is then
    // pressed on the Start menu tab, slot 0 is not written.
    if (pgToolbar->currentWidget() == tsStartMenu) {
        // If neither radio is checked, slot 13 keeps its old value.
        if (rbStartMenu->isChecked())
            sim::SetSlot(13, QStringLiteral("1"));
        else if (rbClassicMenu->isChecked())
            sim::SetSlot(13, QStringLiteral("2"));
        return;
    }
    const bool hide = ck_hideToolbar->isChecked();
    // When no desktop window exists, only slot 0 is written.
    if (TfrmOperationMain* desk = sim::Ref<TfrmOperationMain>().data())
        desk->SetTaskbarVisible(!hide);
    sim::SetSlot(0, hide ? QStringLiteral("隐藏") : QStringLiteral("显示"));
}

void Tfrmtoolbar::btOKClick()
{
    // OK records first, then closes.
    RecordActivePage();
    close();
}

void Tfrmtoolbar::btApplyClick()
{
    RecordActivePage();
    // Apply records without closing and greys itself out.
    btApply->setEnabled(false);
}
