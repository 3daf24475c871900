/*
 * Shows a drive's properties as a prebuilt picture page. The pages for C and D lie stacked at the
 * same spot, and SetDrive makes one visible and sets the matching title. ShowDrive replaces any
 * open instance with a new window for the given drive.
 */
#include "simulation/explorer/ufrmproperty.h"

#include <QLabel>
#include <QPushButton>

#include "simulation/desktop/SimDialog.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/explorer/ExplorerArt.h"

// Ends with SetDrive('C'), so a new window shows drive C until told otherwise.
Tfrmproperty::Tfrmproperty(QWidget* parent) : QWidget(parent)
{
    // The title names the drive (SetDrive).
    sim::FrameSheet(this, {"frmproperty", QString(), QSize(364, 416), false, sim::kExplorerSheetFlags});
    sim::Ref<Tfrmproperty>() = this;

    const QSize page(352, 360);
    ImgDiskC = new QLabel(this);
    ImgDiskC->setObjectName(QStringLiteral("ImgDiskC"));
    ImgDiskC->setGeometry(6, 6, page.width(), page.height());
    ImgDiskC->setPixmap(explorerart::DrivePropertyPage(QLatin1Char('C'), page));
    ImgDiskD = new QLabel(this);
    ImgDiskD->setObjectName(QStringLiteral("ImgDiskD"));
    ImgDiskD->setGeometry(6, 6, page.width(), page.height());
    ImgDiskD->setPixmap(explorerart::DrivePropertyPage(QLatin1Char('D'), page));

    std::tie(btnOK, btnCancel, btnApply) = sim::OkCancelApply("btnOK", "btnCancel", "btnApply", false);
    sim::PlaceButtons(this, QPoint(112, 378), 83, {btnOK, btnCancel, btnApply});
    connect(btnOK, &QPushButton::clicked, this, &QWidget::close);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    SetDrive(QLatin1Char('C'));
}

// Upper-cases the letter, so 'c' counts as C. Any letter other than C shows the D page and title;
// for example, 'e' gives "本地磁盘 (D:) 属性".
void Tfrmproperty::SetDrive(QChar drive)
{
    m_drive = drive.toUpper();
    const bool c = m_drive == QLatin1Char('C');
    ImgDiskC->setVisible(c);
    ImgDiskD->setVisible(!c);
    setWindowTitle(c ? QStringLiteral("本地磁盘 (C:) 属性") : QStringLiteral("本地磁盘 (D:) 属性"));
}

// Deletes the window held in the reference before building a new one. The new constructor
// re-registers itself, so the returned pointer is the window just opened.
Tfrmproperty* Tfrmproperty::ShowDrive(QChar drive)
{
    QPointer<Tfrmproperty>& ref = sim::Ref<Tfrmproperty>();
    delete ref.data();
    auto* w = new Tfrmproperty(sim::WindowParent());
    w->setWindowFlag(Qt::Window, true);
    w->SetDrive(drive);
    sim::ShowWindow(w, sim::OpenOptions{true, false, {}}, true);
    return ref.data();
}
