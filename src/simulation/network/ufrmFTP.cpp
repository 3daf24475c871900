/*
 * Builds the FTP exercise window: an address bar, a painted task pane and a shell list.
 * btGoToClick checks the typed address against ServerAddress and records the result for FTP
 * questions. It then creates the current question's download folder on the exercise drive when
 * that folder is missing, and opens it in the list. After that, RzShellList1FolderChanged pulls
 * the list back whenever it leaves the drive or, once a download folder is set, leaves that
 * folder; m_keeping stops the navigation this causes from re-entering the handler. Copy, cut and
 * paste go through the list's context menu.
 */
#include "simulation/network/ufrmFTP.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/Prompts.h"
#include "environment/unDMDB.h"
#include "platform/WinFiles.h"
#include "platform/WinPaths.h"
#include "question/TQuestion.h"
#include "simulation/desktop/ExplorerChrome.h"
#include "simulation/desktop/SimDialog.h"
#include "simulation/desktop/SimMenu.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/network/NetworkWindows.h"
#include "simulation/network/TShellListView.h"

// Every double-click on the desktop icon adds one more window, kept by the desktop
// (which adds it to its OwnedWindows itself).
QWidget* TfrmFTP::OpenFromDesktop(const sim::OpenOptions& o)
{
    // This opener does not call AddToDesktop, unlike net::OpenOwned. The new window becomes the
    // class's current window, and older ones stay open.
    auto* w = new TfrmFTP(sim::WindowParent());
    w->setWindowFlag(Qt::Window, true);
    // Adding Qt::Tool to Qt::Window makes a tool-style top-level window.
    w->setWindowFlag(Qt::Tool, true);
    sim::Ref<TfrmFTP>() = w;
    // The caller's options are copied so that stayOnTop can be forced without changing them.
    sim::OpenOptions options = o;
    options.stayOnTop = true;
    sim::ShowWindow(w, options, true);
    return w;
}

namespace {

// Shown when DownloadFolderOf returns an empty path, that is, when there is no drive text or no
// current question.
const QString kNoDrive = QStringLiteral(
    "没有练习用的虚拟盘，无法打开FTP服务器上的文件夹。请退出本题后重新开始练习。");

// The task pane: a box of other places (artwork only).
QPixmap taskPanePicture(const QSize& size)
{
    // No initial fill is needed, because the gradient fillRect covers the whole pixmap.
    QPixmap pix(size);
    QPainter p(&pix);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(123, 162, 231));
    g.setColorAt(1, QColor(99, 117, 214));
    p.fillRect(pix.rect(), g);
    p.setBrush(QColor(198, 211, 247));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRect(12, 14, size.width() - 24, 24), 4, 4);
    p.setPen(QColor(33, 93, 198));
    p.setFont(sim::SongFont(12, true));
    p.drawText(QRect(20, 14, size.width() - 40, 24), Qt::AlignVCenter, QStringLiteral("其它位置"));
    p.fillRect(QRect(12, 38, size.width() - 24, 96), QColor(214, 223, 247));
    p.setFont(sim::SongFont(12));
    // Four rows start at y=44 and are 22 pixels apart, so the last one starts at 44+3*22=110 and
    // ends at 128. This keeps every row inside the light box, which spans 38 to 134.
    int y = 44;
    for (const char* c : {"Internet Explorer", "我的文档", "共享文档", "网上邻居"}) {
        p.setBrush(QColor(240, 200, 80));
        p.setPen(QColor(120, 100, 40));
        p.drawRect(22, y + 3, 12, 10);
        p.setPen(QColor(33, 93, 198));
        p.drawText(QRect(40, y, size.width() - 60, 18), Qt::AlignVCenter, QString::fromUtf8(c));
        y += 22;
    }
    return pix;
}

} // namespace

const QString TfrmFTP::ServerAddress = QStringLiteral("ftp://192.168.0.1");

bool TfrmFTP::IsServerAddress(const QString& text)
{
    return text.trimmed().compare(ServerAddress, Qt::CaseInsensitive) == 0;
}

QString TfrmFTP::DownloadFolderOf(const QString& driveLetter)
{
    TQuestion* q = sim::CurrentQuestion();
    // Only the first character of the trimmed drive text is used, upper-cased. For example, "e:"
    // with QuestionId 57 gives E:\57\DownLoad.
    if (driveLetter.trimmed().isEmpty() || !q)
        return QString();
    return driveLetter.trimmed().left(1).toUpper() + QStringLiteral(":\\") + QString::number(q->QuestionId)
        + QStringLiteral("\\DownLoad");
}

TfrmFTP::TfrmFTP(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmFTP"));
    setWindowTitle(QStringLiteral("FTP操作题"));
    setFont(sim::SongFont(12));

    auto* address = new QWidget;
    auto* ah = new QHBoxLayout(address);
    ah->setContentsMargins(4, 2, 4, 2);
    auto* label = new QLabel(QStringLiteral("地址(&D)"));
    ah->addWidget(label);
    txtAddress = new QLineEdit;
    txtAddress->setObjectName(QStringLiteral("txtAddress"));
    // The &D mnemonic on the label moves focus to the address field.
    label->setBuddy(txtAddress);
    ah->addWidget(txtAddress, 1);
    btGoTo = sim::Button(QStringLiteral("转到"), "btGoTo");
    ah->addWidget(btGoTo);

    auto* pane = new QLabel;
    pane->setObjectName(QStringLiteral("imgTaskPane"));
    pane->setFixedWidth(208);
    pane->setPixmap(taskPanePicture(QSize(208, 463)));
    pane->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    RzShellList1 = new TShellListView;
    RzShellList1->setObjectName(QStringLiteral("RzShellList1"));
    RzShellList1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Every folder change of the list runs the keep-in-bounds check in RzShellList1FolderChanged.
    RzShellList1->OnFolderChanged = [this] { RzShellList1FolderChanged(); };
    // A paste that leaves items behind reports how many were left, using the size of the result's
    // failed list.
    RzShellList1->OnTransferFailed = [](const win::PasteResult& r) {
        AppMessageBox(
            QStringLiteral("有 %1 个项目没有复制或移动：目标文件夹中已有同名的项目，或者文件无法访问。")
                .arg(r.failed.size()),
            QStringLiteral("FTP操作题"));
    };

    using namespace sim::menus;
    ppWindows = MakePlainMenu(
        this, "ppWindows",
        {Named(I("复制"), "mnuCopy"), Named(I("剪切"), "mnuCut"), Named(I("粘贴(&P)"), "mnuPaste"),
         Named(S("查看(&V)", {I("缩略图(&H)"), I("图标(&S)"), I("列表(&L)"), I("详细信息(&D)")}),
               "mnuView")});
    // The view submenu stays reachable by name but is never shown.
    NamedAction(ppWindows, "mnuView")->setVisible(false);
    connect(NamedAction(ppWindows, "mnuCopy"), &QAction::triggered, RzShellList1,
            &TShellListView::CopySelection);
    connect(NamedAction(ppWindows, "mnuCut"), &QAction::triggered, RzShellList1,
            &TShellListView::CutSelection);
    connect(NamedAction(ppWindows, "mnuPaste"), &QAction::triggered, RzShellList1,
            [this] { RzShellList1->Paste(); });
    // The position arrives in the list's viewport coordinates, so it is mapped through viewport()
    // rather than the list itself.
    connect(RzShellList1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ppWindows->popup(RzShellList1->viewport()->mapToGlobal(pos)); });

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(pane);
    body->addWidget(RzShellList1, 1);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->setMenuBar(sim::ExplorerMenuBar(this));
    // The toolbar fills btBack and btUp through out-parameters. Both must exist before the connect
    // loop below.
    v->addWidget(sim::ExplorerToolBar(this, true, &btBack, &btUp));
    v->addWidget(address);
    v->addLayout(body, 1);
    sim::ShowMnemonics(this);

    connect(btGoTo, &QPushButton::clicked, this, &TfrmFTP::btGoToClick);
    connect(txtAddress, &QLineEdit::returnPressed, this, &TfrmFTP::btGoToClick);
    // Back and Up do the same thing: each calls Up() on the list, and no history is kept.
    for (QWidget* b : {btBack, btUp})
        connect(static_cast<QToolButton*>(b), &QToolButton::clicked, this, [this] { RzShellList1->Up(); });

    setFixedSize(799, 520);
    // No key closes the window (nor the desktop behind it); Return in the address
    // goes to it.
    sim::UseDialogKeys(this);
    // The list starts at My Computer, before any download folder is known.
    RzShellList1->SetMyComputer();
}

void TfrmFTP::btGoToClick()
{
    // The answer is recorded before the drive and folder checks. A correct address therefore
    // counts even when opening the folder fails afterwards.
    const bool correct = IsServerAddress(txtAddress->text());
    // The answer is written only when the current question's answer text belongs to the FTP
    // operation type. Each click overwrites the previous answer.
    if (sim::AnswerTextIsFor(net::FTPOperationType))
        sim::CurrentQuestion()->SetAnswer(correct ? QStringLiteral("True") : QStringLiteral("False"));
    if (!correct) {
        ShowNotice(QStringLiteral("输入的FTP地址不正确！"), 10);
        RzShellList1->SetMyComputer();
        return;
    }
    // The drive comes from the text in strCurDisk; an empty drive or no current question gives an
    // empty folder.
    const QString folder = DownloadFolderOf(strCurDisk);
    if (folder.isEmpty()) {
        AppMessageBox(kNoDrive, QStringLiteral("FTP操作题"));
        RzShellList1->SetMyComputer();
        return;
    }
    // The folder of an upload question may be missing from its material: the server
    // then has an empty folder.
    if (!win::PathIsDir(folder)) {
        QString part = folder.left(3);
        for (const QString& name : folder.mid(3).split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
            part += (part.endsWith(QLatin1Char('\\')) ? QString() : QStringLiteral("\\")) + name;
            if (!win::PathIsDir(part))
                win::CreateDirectory(part);
        }
    }
    // The folder is stored before navigating, so a FolderChanged raised by the navigation already
    // sees the new bound. If SetFolder fails, the stored path is kept while the list returns to My
    // Computer.
    m_downloadFolder = folder;
    if (!RzShellList1->Shell().SetFolder(folder)) {
        AppMessageBox(QStringLiteral("无法打开文件夹 ") + folder, QStringLiteral("FTP操作题"));
        RzShellList1->SetMyComputer();
    }
}

void TfrmFTP::RzShellList1FolderChanged()
{
    // Re-entry guard: the SetMyComputer and SetFolder calls below may raise FolderChanged again.
    if (m_keeping)
        return;
    m_keeping = true;
    const QString shown = RzShellList1->Folder();
    const QString drive = strCurDisk.trimmed().left(1);
    // Only first letters are compared. With strCurDisk "E:", "e:\other" counts as on the drive and
    // "C:\x" does not. An empty folder or empty drive text also sends the list to My Computer,
    // unless it is already there.
    if (shown.isEmpty() || drive.isEmpty() || shown.left(1).compare(drive, Qt::CaseInsensitive) != 0) {
        if (!RzShellList1->Shell().IsMyComputer())
            RzShellList1->SetMyComputer();
    } else if (!m_downloadFolder.isEmpty() && !win::PathIsInside(shown, m_downloadFolder)) {
        RzShellList1->SetFolder(m_downloadFolder);
    }
    m_keeping = false;
}
