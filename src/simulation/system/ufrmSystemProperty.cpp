/*
 * Builds the "系统属性" sheet: seven picture tabs, plus a hot spot on the "硬件" tab that opens the
 * device manager. Visits go into the process-wide eight-entry list. Each program show marks "常规"
 * visited. A tab change marks that tab and fills any empty tab entry with "=0". The hot spot marks
 * "设备管理器". Both OK and Cancel write the joined list to slot 18 and close. The device manager
 * window is two pictures under a menu bar.
 */
#include "simulation/system/ufrmSystemProperty.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "simulation/controlpanel/PicturePage.h"
#include "simulation/desktop/SimDialog.h"
#include "simulation/desktop/SimMenu.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/system/SystemArt.h"

namespace sysprop {

QStringList& Entries()
{
    // Eight empty strings at first; an entry stays empty until a show, a tab change or the hot
    // spot fills it.
    static QStringList entries(8);
    return entries;
}

// The order must match the tab order in the constructor and DeviceManagerEntry = 7.
QStringList EntryNames()
{
    return {QStringLiteral("常规"), QStringLiteral("计算机名"),  QStringLiteral("硬件"),
            QStringLiteral("高级"), QStringLiteral("系统还原"),  QStringLiteral("自动更新"),
            QStringLiteral("远程"), QStringLiteral("设备管理器")};
}

// After a first show alone, the text is "常规=1,,,,,,,设备管理器=0".
QString SlotText() { return Entries().join(QLatin1Char(',')); }

} // namespace sysprop

namespace {

const QSize kPageSize(390, 372);
// "硬件" (index 2) carries the hot spot; the sheet opens on "远程" (index 6).
constexpr int kHardwarePage = 2;
constexpr int kRemotePage = 6;

// For example, entry(2, true) gives "硬件=1".
QString entry(int index, bool visited)
{
    return sysprop::EntryNames()[index] + (visited ? QStringLiteral("=1") : QStringLiteral("=0"));
}

} // namespace

TfrmSystemProperty::TfrmSystemProperty(QWidget* parent) : QWidget(parent)
{
    sim::FrameSheet(this, {"frmSystemProperty", QStringLiteral("系统属性"), QSize(410, 465), true});

    pgSystem = sim::SheetTabs("pgSystem");
    const QStringList names = sysprop::EntryNames();
    // Only names 0 to 6 become tabs; name 7 is the device manager, which has no tab.
    for (int i = 0; i < 7; ++i) {
        auto* page = new QLabel;
        page->setObjectName(QStringLiteral("imgPage%1").arg(i));
        page->setPixmap(sysart::SystemPropertyPage(i, kPageSize));
        page->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        page->setStyleSheet(QStringLiteral("background: rgb(236, 233, 216);"));
        pgSystem->addTab(page, names[i]);
        if (i == kHardwarePage)
            lblDeviceManager = new THotSpot(page, "lblDeviceManager", QRect(223, 79, 147, 21), true);
    }
    pgSystem->setCurrentIndex(kRemotePage);
    // The seven tabs fit in one row, without scroll arrows.
    pgSystem->tabBar()->setUsesScrollButtons(false);
    pgSystem->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 4px 5px; margin-right: 1px; border: 1px solid rgb(145, 155, 156);"
        " border-bottom: none; border-top-left-radius: 3px; border-top-right-radius: 3px;"
        " background: rgb(244, 243, 238); }"
        "QTabBar::tab:selected { background: white; border-top: 2px solid rgb(255, 200, 60); }"
        "QTabWidget::pane { border: 1px solid rgb(145, 155, 156); }"));

    std::tie(btOK, btCancel, btApply) = sim::OkCancelApply("btOK", "btCancel", "btApply");
    btApply->setEnabled(false);
    sim::SheetLayout(this, pgSystem, sim::ButtonRow({btOK, btCancel, btApply}));

    // Connected after the first page was set: opening on "远程" is no visit.
    connect(pgSystem, &QTabWidget::currentChanged, this, &TfrmSystemProperty::pgSystemChange);
    connect(lblDeviceManager, &THotSpot::clicked, this, &TfrmSystemProperty::lblDeviceManagerClick);
    connect(btOK, &QPushButton::clicked, this, &TfrmSystemProperty::btOKClick);
    // Cancel shares OK's handler, so cancelling also writes slot 18.
    connect(btCancel, &QPushButton::clicked, this, &TfrmSystemProperty::btOKClick);
}

void TfrmSystemProperty::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TfrmSystemProperty::FormShow()
{
    QStringList& entries = sysprop::Entries();
    entries[0] = entry(0, true);
    // Entry 0 is set on every program show, while the device manager entry is set to "=0" only if
    // it is still empty, so an earlier click's "=1" survives reopening.
    if (entries[sysprop::DeviceManagerEntry].isEmpty())
        entries[sysprop::DeviceManagerEntry] = entry(sysprop::DeviceManagerEntry, false);
}

void TfrmSystemProperty::pgSystemChange(int index)
{
    // Index -1 comes when no tab is current. The upper bound keeps a tab change from ever touching
    // entry 7.
    if (index < 0 || index > 6)
        return;
    QStringList& entries = sysprop::Entries();
    entries[index] = entry(index, true);
    // After any tab change, all seven tab entries are non-empty; entry 7 is left as it is.
    for (int i = 0; i < 7; ++i)
        if (entries[i].isEmpty())
            entries[i] = entry(i, false);
}

void TfrmSystemProperty::lblDeviceManagerClick()
{
    // The visit is recorded before the window opens, and the window is opened by its class name.
    sysprop::Entries()[sysprop::DeviceManagerEntry] = entry(sysprop::DeviceManagerEntry, true);
    sim::OpenWindow(QStringLiteral("TfrmManagementConsole"));
}

void TfrmSystemProperty::btOKClick()
{
    // Slot 18 is written only here. Closing the sheet any other way leaves the slot unchanged,
    // though the entries in memory keep the visits.
    sim::SetSlot(18, sysprop::SlotText());
    close();
}

// Deleted on close. The toolbar picture spans the full width of 662, and the 662 x 380 content
// picture takes the remaining height with stretch 1.
TfrmManagementConsole::TfrmManagementConsole(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmManagementConsole"));
    setWindowTitle(QStringLiteral("设备管理器"));
    setWindowFlag(Qt::Window, true);
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(sim::SongFont(12));
    resize(662, 448);

    using namespace sim::menus;
    auto* menu = new QMenuBar;
    FillMenuBar(menu,
                {S("文件(&F)", {}), S("操作(&A)", {}),
                 S("查看(&V)",
                   {Chk("依类型排序设备(&E)"), I("依连接排序设备(&V)"), I("依类型排序资源(&Y)"),
                    I("依连接排序资源(&N)")}),
                 S("帮助(&H)", {})});

    auto* toolbar = new QLabel;
    toolbar->setObjectName(QStringLiteral("imgToolbar"));
    toolbar->setPixmap(sysart::DeviceManagerToolbar(662));
    auto* content = new QLabel;
    content->setObjectName(QStringLiteral("imgContent"));
    content->setPixmap(sysart::DeviceManagerContent(QSize(662, 380)));
    content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    content->setStyleSheet(QStringLiteral("background: white;"));

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->setMenuBar(menu);
    v->addWidget(toolbar);
    v->addWidget(content, 1);
}
