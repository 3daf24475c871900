/*
 * Shows the My Documents properties sheet as three tabs of pictures, and records in slot 16 of the
 * current question whether the student reached the general tab. ShowProperties replaces any open
 * sheet with a new window that the constructor registers through sim::Ref. PageControl1Change
 * writes "0" for every other tab until the general tab is chosen, after which "1" stays.
 */
#include "simulation/explorer/ufrmMydocumentProperty.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "simulation/desktop/SimDialog.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/explorer/ExplorerArt.h"

namespace {
constexpr int kSlotPage = 16;
}

TfrmMydocumentProperty::TfrmMydocumentProperty(QWidget* parent) : QWidget(parent)
{
    sim::FrameSheet(this,
                    {"frmMydocumentProperty", QStringLiteral("我的文档 属性"), QSize(364, 416), false,
                     sim::kExplorerSheetFlags});
    // Registered in the shared reference so that ShowProperties can find this sheet and replace
    // it.
    sim::Ref<TfrmMydocumentProperty>() = this;

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(6, 6, 352, 362);
    const QStringList pages{QStringLiteral("目标文件夹"), QStringLiteral("常规"), QStringLiteral("共享")};
    for (int i = 0; i < pages.size(); ++i) {
        auto* pic = new QLabel;
        pic->setPixmap(explorerart::MyDocumentsPage(i, QSize(344, 330)));
        pic->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        PageControl1->addTab(pic, pages[i]);
    }

    std::tie(btnOK, btnCancel, btnApply) = sim::OkCancelApply("btnOK", "btnCancel", "btnApply", false);
    sim::PlaceButtons(this, QPoint(112, 378), 83, {btnOK, btnCancel, btnApply});
    connect(btnOK, &QPushButton::clicked, this, &QWidget::close);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    // Connected after the tabs are added, so building the tabs doesn't write slot 16.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmMydocumentProperty::PageControl1Change);
}

void TfrmMydocumentProperty::PageControl1Change(int index)
{
    // Once the general tab has been chosen, later tab changes return here, so slot 16 keeps "1".
    if (m_generalChosen)
        return;
    if (PageControl1->tabText(index) == QStringLiteral("常规")) {
        sim::SetSlot(kSlotPage, QStringLiteral("1"));
        m_generalChosen = true;
        return;
    }
    // Any other tab before that writes "0": choosing 共享 and then 目标文件夹 leaves "0", and choosing 常规
    // afterwards writes "1" for good.
    sim::SetSlot(kSlotPage, QStringLiteral("0"));
}

TfrmMydocumentProperty* TfrmMydocumentProperty::ShowProperties()
{
    QPointer<TfrmMydocumentProperty>& ref = sim::Ref<TfrmMydocumentProperty>();
    // Any open sheet is destroyed first; with none open the pointer is null and the delete does
    // nothing.
    delete ref.data();
    auto* w = new TfrmMydocumentProperty(sim::WindowParent());
    w->setWindowFlag(Qt::Window, true);
    sim::ShowWindow(w, sim::OpenOptions{}, true);
    // Returns the sheet that the constructor registered in the shared reference.
    return ref.data();
}
