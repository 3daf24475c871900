/*
 * Runs the simulated display property sheet, whose desktop and screen saver tabs are the only
 * editable ones. Four slots hold its state: slot 2 the saver name, slot 3 the wait in minutes,
 * slot 4 the background name and slot 5 the position. FormShow refills the background list and
 * restores any non-empty slots on each programmatic show. Apply and close write all four slots
 * back. A click on a background also writes slot 4 at once, and returning to the desktop tab
 * reselects from it.
 */
#include "simulation/controlpanel/ufrmWindowsmenu.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "simulation/controlpanel/CpArt.h"
#include "simulation/desktop/SimDialog.h"
#include "simulation/desktop/SimWindows.h"

namespace {

// Each static tab is one 360x300 drawn picture that carries its caption, pinned to the top centre.
QWidget* picturePage(const QString& title)
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* img = new QLabel;
    img->setPixmap(cpart::ThemePage(QSize(360, 300), title));
    v->addWidget(img, 1, Qt::AlignTop | Qt::AlignHCenter);
    return page;
}

void selectText(QComboBox* box, const QString& text)
{
    // findText defaults to exact, case-sensitive matching. Text that is not in the box leaves the
    // selection as it was.
    const int i = box->findText(text);
    if (i >= 0)
        box->setCurrentIndex(i);
}

} // namespace

TfrmWindowsmenu::TfrmWindowsmenu(QWidget* parent) : QWidget(parent)
{
    sim::FrameSheet(this, {"frmWindowsmenu", QStringLiteral("显示  属性"), QSize(400, 419)});

    pgDisplay = sim::SheetTabs("pgDisplay");
    pgDisplay->addTab(
        picturePage(QStringLiteral(
            "主题是背景加一组声音、图标以及其它元素，它可以帮助您用一次单击即个性化您的计算机。")),
        QStringLiteral("主题"));
    // addTab returns the tab index (1 here), and pgDisplayChange compares against it.
    m_desktopPage = pgDisplay->addTab(buildDesktopPage(), QStringLiteral("桌面"));
    pgDisplay->addTab(buildScreenSaverPage(), QStringLiteral("屏幕保护程序"));
    pgDisplay->addTab(picturePage(QStringLiteral("窗口和按钮(&W):  Windows XP 样式")),
                      QStringLiteral("外观"));
    pgDisplay->addTab(
        picturePage(QStringLiteral("屏幕分辨率(&S): 1024 x 768 像素    颜色质量(&C): 最高(32 位)")),
        QStringLiteral("设置"));

    btOK = sim::ThemedButton(QStringLiteral("  确定"), "btOK");
    btCancel = sim::ThemedButton(QStringLiteral("  取消"), "btCancel");
    btApply = sim::ThemedButton(QStringLiteral("  应用(&A)"), "btApply");
    sim::SheetLayout(this, pgDisplay, sim::ButtonRow({btOK, btCancel, btApply}));

    connect(btOK, &QPushButton::clicked, this, &TfrmWindowsmenu::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btApply, &QPushButton::clicked, this, &TfrmWindowsmenu::btApplyClick);
    connect(pgDisplay, &QTabWidget::currentChanged, this, &TfrmWindowsmenu::pgDisplayChange);
    // A click records the background straight into slot 4, while the selection handler below only
    // redraws and enables Apply.
    connect(lvBackground, &QListWidget::itemClicked, this, &TfrmWindowsmenu::lvBackgroundClick);
    auto enableApply = [this] { btApply->setEnabled(true); };
    connect(cbx_position, &QComboBox::currentIndexChanged, this, enableApply);
    connect(cbx_ptpro, &QComboBox::currentIndexChanged, this, enableApply);
    connect(txtHistoryDay, &QSpinBox::valueChanged, this, enableApply);
    connect(lvBackground, &QListWidget::itemSelectionChanged, this, [this, enableApply] {
        const QList<QListWidgetItem*> sel = lvBackground->selectedItems();
        // With nothing selected, the monitor is drawn for an empty name.
        imgMonitor->setPixmap(cpart::Monitor(sel.isEmpty() ? QString() : sel.first()->text()));
        enableApply();
    });
    sim::ShowMnemonics(this);
}

QWidget* TfrmWindowsmenu::buildDesktopPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    imgMonitor = new QLabel;
    imgMonitor->setObjectName(QStringLiteral("imgMonitor"));
    imgMonitor->setPixmap(cpart::Monitor({}));
    imgMonitor->setAlignment(Qt::AlignCenter);
    v->addWidget(imgMonitor);
    v->addWidget(new QLabel(QStringLiteral("背景(&K) :")));
    auto* g = new QGridLayout;
    lvBackground = new QListWidget;
    lvBackground->setObjectName(QStringLiteral("lvBackground"));
    lvBackground->setViewMode(QListView::ListMode);
    lvBackground->setIconSize(QSize(32, 24));
    lvBackground->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list spans the four rows beside it in column 0.
    g->addWidget(lvBackground, 0, 0, 4, 1);
    auto* browse = sim::ThemedButton(QStringLiteral("浏览(&B)...   "), "btBrowse");
    g->addWidget(browse, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("位置(&P) :  ")), 1, 1);
    cbx_position = new QComboBox;
    cbx_position->setObjectName(QStringLiteral("cbx_position"));
    cbx_position->addItems({QStringLiteral("居中"), QStringLiteral("平铺"), QStringLiteral("拉伸")});
    g->addWidget(cbx_position, 2, 1);
    auto* colour = new QHBoxLayout;
    colour->addWidget(new QLabel(QStringLiteral("颜色(&C) :  ")));
    auto* swatch = new QLabel;
    swatch->setFixedSize(36, 18);
    swatch->setStyleSheet(QStringLiteral("background: rgb(0, 78, 152); border: 1px solid gray;"));
    colour->addWidget(swatch);
    g->addLayout(colour, 3, 1);
    v->addLayout(g, 1);
    return page;
}

QWidget* TfrmWindowsmenu::buildScreenSaverPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* img = new QLabel;
    img->setPixmap(cpart::Monitor({}));
    img->setAlignment(Qt::AlignCenter);
    v->addWidget(img);
    auto* group = new QGroupBox(QStringLiteral("屏幕保护程序(&S)"));
    auto* g = new QGridLayout(group);
    cbx_ptpro = new QComboBox;
    cbx_ptpro->setObjectName(QStringLiteral("cbx_ptpro"));
    cbx_ptpro->addItems({QStringLiteral("(无)"), QStringLiteral("Windows XP"), QStringLiteral("贝塞尔曲线"),
                         QStringLiteral("变幻线"), QStringLiteral("飞越星空"), QStringLiteral("空白"),
                         QStringLiteral("三维飞行物"), QStringLiteral("三维管道"), QStringLiteral("三维花盒"),
                         QStringLiteral("三维文字"), QStringLiteral("图片收藏幻灯片"),
                         QStringLiteral("字幕")});
    g->addWidget(cbx_ptpro, 0, 0, 1, 3);
    g->addWidget(sim::ThemedButton(QStringLiteral("设置(&T)"), "btSetSaver"), 0, 3);
    g->addWidget(sim::ThemedButton(QStringLiteral("预览(&V)"), "btPreview"), 0, 4);
    g->addWidget(new QLabel(QStringLiteral("等待(&W):")), 1, 0);
    txtHistoryDay = new QSpinBox;
    txtHistoryDay->setObjectName(QStringLiteral("txtHistoryDay"));
    // The wait starts at 10 minutes. A restored slot 3 that is not a number reads as 0 and is
    // clamped to 1.
    txtHistoryDay->setRange(1, 9999);
    txtHistoryDay->setValue(10);
    g->addWidget(txtHistoryDay, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("分钟")), 1, 2);
    v->addWidget(group);
    auto* power = new QGroupBox(QStringLiteral("监视器的电源"));
    auto* pv = new QHBoxLayout(power);
    auto* text = new QLabel(QStringLiteral("要调整监视器电源设置和节能，请单击“电源”。"));
    text->setWordWrap(true);
    pv->addWidget(text, 1);
    pv->addWidget(sim::ThemedButton(QStringLiteral("电源(&O)..."), "btPower"));
    v->addWidget(power);
    v->addStretch();
    return page;
}

void TfrmWindowsmenu::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

// Selects the first item whose text starts with prefix, so "Pic1" picks Pic1. No match leaves the
// row unchanged. Callers skip an empty prefix, which would match the first item.
void TfrmWindowsmenu::selectBackground(const QString& prefix)
{
    for (int i = 0; i < lvBackground->count(); ++i) {
        if (lvBackground->item(i)->text().startsWith(prefix)) {
            lvBackground->setCurrentRow(i);
            return;
        }
    }
}

void TfrmWindowsmenu::FormShow()
{
    // The list is rebuilt on every show, which drops any earlier selection before slot 4 is
    // applied.
    lvBackground->clear();
    for (const char* name : {"Pic1", "Pic2", "Pic3", "Pic4"}) {
        const QString n = QString::fromLatin1(name);
        lvBackground->addItem(new QListWidgetItem(QIcon(cpart::Background(n)), n));
    }
    // An empty slot leaves that widget on its current value, which is the build default on the
    // first show.
    if (!sim::Slot(2).isEmpty())
        selectText(cbx_ptpro, sim::Slot(2));
    if (!sim::Slot(3).isEmpty())
        txtHistoryDay->setValue(sim::Slot(3).toInt());
    if (!sim::Slot(4).isEmpty())
        selectBackground(sim::Slot(4));
    if (!sim::Slot(5).isEmpty())
        selectText(cbx_position, sim::Slot(5));
    // Refilling and restoring fire the change signals that enable Apply, so it is disabled last.
    btApply->setEnabled(false);
}

void TfrmWindowsmenu::pgDisplayChange(int index)
{
    // Only entering the desktop tab with a recorded background reselects it. Slot 4 may have
    // changed through a click since FormShow ran.
    if (index != m_desktopPage || sim::Slot(4).isEmpty())
        return;
    selectBackground(sim::Slot(4));
    lvBackground->setFocus();
}

void TfrmWindowsmenu::lvBackgroundClick()
{
    const QList<QListWidgetItem*> sel = lvBackground->selectedItems();
    if (sel.isEmpty())
        return;
    // Only the first selected item counts. An empty selection leaves slot 4 alone.
    sim::SetSlot(4, sel.first()->text());
    btApply->setEnabled(true);
}

void TfrmWindowsmenu::RecordDisplay()
{
    sim::SetSlot(2, cbx_ptpro->currentText());
    // The wait is stored as the spinner's displayed text.
    sim::SetSlot(3, txtHistoryDay->text());
    const QList<QListWidgetItem*> sel = lvBackground->selectedItems();
    // With no background selected, slot 4 becomes empty, so the next show selects nothing.
    sim::SetSlot(4, sel.isEmpty() ? QString() : sel.first()->text());
    sim::SetSlot(5, cbx_position->currentText());
}

void TfrmWindowsmenu::btOKClick() { close(); } // the close records

void TfrmWindowsmenu::btApplyClick()
{
    RecordDisplay();
    btApply->setEnabled(false);
}

void TfrmWindowsmenu::closeEvent(QCloseEvent* e)
{
    // OK, Cancel and the window's close button all arrive here, so each of them records.
    RecordDisplay();
    QWidget::closeEvent(e);
}
