/*
 * Builds the recycle bin's property sheet: a global tab and one tab each for drives C and D, each
 * with a 0–100 slider whose label echoes its percentage. The three slider positions persist in
 * slot 12 as "all#c#d"; the constructor reads them and Record writes them. Closing records unless
 * m_keepStored is set. That flag is set only when slot 12 holds text ParseBinSizes rejects, and
 * any slider move, OK or Apply clears it.
 */
#include "simulation/explorer/ufrmRecy.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>

#include "simulation/desktop/SimDialog.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/explorer/ufrmRcyEandC.h"

namespace recycle {

// Needs exactly three '#'-separated integers within 0..100 and writes the outputs only when all
// three pass. For example, "10#20#30" gives all 10, c 20 and d 30. "10#20", "10#x#30" and
// "10#200#30" each return false and leave the outputs untouched.
bool ParseBinSizes(const QString& slot, int& all, int& c, int& d)
{
    const QStringList parts = slot.split(QLatin1Char('#'));
    if (parts.size() != 3)
        return false;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        if (!ok || v[i] < 0 || v[i] > 100)
            return false;
    }
    all = v[0];
    c = v[1];
    d = v[2];
    return true;
}

} // namespace recycle

namespace {

// A horizontal 0..100 slider with ticks and page steps of 10, 220 wide at x 20.
QSlider* trackBar(const char* name, QWidget* parent, int top)
{
    auto* t = new QSlider(Qt::Horizontal, parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setRange(0, 100);
    t->setPageStep(10);
    t->setTickPosition(QSlider::TicksBelow);
    t->setTickInterval(10);
    t->setGeometry(20, top, 220, 30);
    return t;
}

QLabel* label(const QString& text, QWidget* parent, int left, int top, int width = 290)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(left, top, width, 18);
    return l;
}

} // namespace

// Slider positions are restored before their signals are connected. The restore therefore neither
// updates the labels nor clears m_keepStored, and FormShow fills the labels later.
TfrmRecy::TfrmRecy(QWidget* parent) : QWidget(parent)
{
    sim::FrameSheet(
        this, {"frmRecy", QStringLiteral("回收站 属性"), QSize(338, 368), false, sim::kExplorerSheetFlags});
    sim::Ref<TfrmRecy>() = this;

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(6, 6, 326, 320);

    auto* global = new QWidget;
    rbSeparate = new QRadioButton(QStringLiteral("独立配置驱动器(&C)"), global);
    rbSeparate->setObjectName(QStringLiteral("rbSeparate"));
    rbSeparate->setGeometry(12, 12, 290, 20);
    rbSame = new QRadioButton(QStringLiteral("所有驱动器均使用同一设置(&U):"), global);
    rbSame->setObjectName(QStringLiteral("rbSame"));
    rbSame->setGeometry(12, 36, 290, 20);
    rbSame->setChecked(true);
    ckAllDelete = new QCheckBox(QStringLiteral("删除时不将文件移入回收站，而是彻底删除(&R)"), global);
    ckAllDelete->setObjectName(QStringLiteral("ckAllDelete"));
    ckAllDelete->setGeometry(28, 66, 290, 20);
    TB_all = trackBar("TB_all", global, 100);
    lblAll = label(QString(), global, 250, 106, 50);
    label(QStringLiteral("回收站的最大空间(每个驱动器的百分比)(&M)"), global, 20, 140);
    ckConfirm = new QCheckBox(QStringLiteral("显示删除确认对话框(&D)"), global);
    ckConfirm->setObjectName(QStringLiteral("ckConfirm"));
    ckConfirm->setGeometry(12, 250, 290, 20);
    ckConfirm->setChecked(true);
    PageControl1->addTab(global, QStringLiteral("  全局"));

    // Builds one drive tab and hands its slider, label and check box back through the reference
    // parameters, so each call fills a different trio of members.
    auto drivePage = [this](const QString& size, const QString& reserved, const char* tbName, QSlider*& tb,
                            QLabel*& lbl, QCheckBox*& ck) {
        auto* page = new QWidget;
        label(size, page, 12, 14);
        label(reserved, page, 12, 36);
        ck = new QCheckBox(QStringLiteral("删除时不将文件移入回收站，而是彻底删除(&R)"), page);
        ck->setGeometry(12, 66, 290, 20);
        tb = trackBar(tbName, page, 100);
        lbl = label(QString(), page, 250, 106, 50);
        label(QStringLiteral("回收站的最大空间(驱动器的百分比)(&M)"), page, 20, 140);
        return page;
    };
    PageControl1->addTab(drivePage(QStringLiteral("驱动器大小:       14.6 GB"),
                                   QStringLiteral("保留空间:           1.46 GB"), "TB_C", TB_C, lblC,
                                   ckCDelete),
                         QStringLiteral("本地磁盘 (C:)"));
    PageControl1->addTab(drivePage(QStringLiteral("驱动器大小:       24.6 GB"),
                                   QStringLiteral("保留空间:           4.46 GB"), "TB_D", TB_D, lblD,
                                   ckDDelete),
                         QStringLiteral("本地磁盘  (D:)"));

    std::tie(btnOK, btnCancel, btnApply) = sim::OkCancelApply("btnOK", "btnCancel", "btnApply");
    sim::PlaceButtons(this, QPoint(92, 336), 81, {btnOK, btnCancel, btnApply});
    sim::ShowMnemonics(this);

    // Creation: the positions recorded by an earlier visit.
    const QString stored = sim::Slot(recycle::SlotBinSizes);
    // With nothing stored, the sliders keep their initial positions and the first close records
    // them.
    if (!stored.isEmpty()) {
        int all = 0, c = 0, d = 0;
        if (recycle::ParseBinSizes(stored, all, c, d)) {
            TB_all->setValue(all);
            TB_C->setValue(c);
            TB_D->setValue(d);
        } else {
            // An unreadable stored value survives a close until the user moves a slider or presses
            // OK or Apply.
            m_keepStored = true;
        }
    }

    for (auto [tb, lbl] : {std::pair{TB_all, lblAll}, std::pair{TB_C, lblC}, std::pair{TB_D, lblD}}) {
        QLabel* l = lbl;
        connect(tb, &QSlider::valueChanged, this, [this, l](int v) {
            l->setText(QString::number(v) + QStringLiteral("%"));
            m_keepStored = false;
        });
    }
    connect(rbSeparate, &QRadioButton::clicked, this, &TfrmRecy::RadioClick);
    connect(rbSame, &QRadioButton::clicked, this, &TfrmRecy::RadioClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmRecy::btnOKClick);
    connect(btnApply, &QPushButton::clicked, this, &TfrmRecy::btnApplyClick);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

// Only a show the program requests, not a spontaneous one from the window system, refreshes the
// labels and enabled states.
void TfrmRecy::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TfrmRecy::FormShow()
{
    lblAll->setText(QString::number(TB_all->value()) + QStringLiteral("%"));
    lblC->setText(QString::number(TB_C->value()) + QStringLiteral("%"));
    lblD->setText(QString::number(TB_D->value()) + QStringLiteral("%"));
    RadioClick();
}

// Exactly one group is enabled: the per-drive controls when "独立配置驱动器" is checked, and the global
// slider and check box otherwise.
void TfrmRecy::RadioClick()
{
    const bool separate = rbSeparate->isChecked();
    TB_C->setEnabled(separate);
    TB_D->setEnabled(separate);
    ckCDelete->setEnabled(separate);
    ckDDelete->setEnabled(separate);
    TB_all->setEnabled(!separate);
    ckAllDelete->setEnabled(!separate);
}

// Uses the form ParseBinSizes reads back: sliders at 10, 20 and 30 store "10#20#30".
void TfrmRecy::Record()
{
    sim::SetSlot(recycle::SlotBinSizes,
                 QStringLiteral("%1#%2#%3").arg(TB_all->value()).arg(TB_C->value()).arg(TB_D->value()));
}

// Clearing the flag makes closeEvent record even over an unreadable stored value.
void TfrmRecy::btnOKClick()
{
    m_keepStored = false;
    close(); // the close records
}

void TfrmRecy::btnApplyClick()
{
    m_keepStored = false;
    Record();
    btnApply->setEnabled(false);
}

// OK, Cancel (connected to close) and the window's own close all arrive here, so each of them
// records unless m_keepStored is still set.
void TfrmRecy::closeEvent(QCloseEvent* e)
{
    if (!m_keepStored)
        Record();
    e->accept();
}
