/*
 * Builds the exercise toolbar window and handles its buttons, timers and window messages, passing
 * the exercise work to the virtual extension points. The constructor registers the message window,
 * creates the run, starts the one-second timer and calls FormCreate, which picks the drive letter
 * and makes frmmain. The first show queues FormShow, which places the window and runs
 * StartExercise. TimerSave is off while a save runs, and Submit waits on that. Between them,
 * closeEvent and the destructor call FormClose at most once through m_closed; FormClose removes
 * the run download folder, and FormDestroy frees the exercise objects and the virtual drive.
 */
#include "app/ufrmTool.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

#include <functional>

#include "app/WindowDrag.h"
#include "app/uFrmMain.h"
#include "common/IniFile.h"
#include "common/KelPubLib.h"
#include "common/PathUtils.h"
#include "common/Prompts.h"
#include "environment/ChangeJournal.h"
#include "environment/ChangeRecovery.h"
#include "environment/StuDirManage.h"
#include "scoring/TStuDirManage.h"
#include "environment/unDMDB.h"
#include "environment/uRecent.h"
#include "platform/WinFiles.h"
#include "platform/WinMessages.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "platform/WinWindowPos.h"

// Set in the constructor before FormCreate runs, so code reached during creation already finds the
// toolbar; the QPointer clears itself when the window is deleted.
QPointer<TfrmTool> frmTool;

namespace {

// Shared by Open material and Continue when the folder they need is missing; both then report the
// problem and quit.
const QString kNoAnswerFolder = QStringLiteral(
    "考生作答目录不存在。\r\n系统即将关闭，请在Tamry网上重新练习本题。");
const QColor kCaptionGrey(113, 113, 113);

void Log(const QString& text) { TDM::WriteLog(text); }

// Reports through the data module and ends the exercise with its exit clean-up.
void reportAndQuit(const QString& text, bool showBox) { TDM::ReportAndExit(text, showBox, true, true); }

// Common look of the three bottom buttons: light face, grey 13-point caption and hand cursor.
appart::TBitBtn* toolButton(QWidget* parent, const char* name, const QString& caption, const QRect& r)
{
    auto* b = new appart::TBitBtn(appart::Face::Light, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setFont(appart::Font(QStringLiteral("微软雅黑"), 13));
    b->setTextColor(kCaptionGrey);
    b->setGeometry(r);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The double-click of the question picture.
class DblClickFilter : public QObject {
public:
    DblClickFilter(QObject* parent, std::function<void()> fn) : QObject(parent), m_fn(std::move(fn)) { }

protected:
    // Consumes every double-click on the watched object and calls m_fn instead; all other events
    // pass through unchanged.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonDblClick) {
            m_fn();
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> m_fn;
};

} // namespace

TfrmTool::TfrmTool(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTool"));
    setWindowTitle(QStringLiteral("Pravik"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The fixed 381 by 535 size is what ToolbarPlace fits into the corner of the screen.
    setFixedSize(381, 535);
    setFont(appart::Font(QStringLiteral("微软雅黑"), 13));
    frmTool = this;

    TntImage1 = new QLabel(this);
    TntImage1->setObjectName(QStringLiteral("TntImage1"));
    // Shifted 2 pixels up, the 537-pixel-high background still reaches the window's bottom edge at
    // 535.
    TntImage1->setGeometry(0, -2, 381, 537);
    TntImage1->setPixmap(appart::ToolBackground(QSize(381, 537)));

    labOpPath = new QLabel(this);
    labOpPath->setObjectName(QStringLiteral("labOpPath"));
    labOpPath->setGeometry(0, 40, 376, 39);
    labOpPath->setAlignment(Qt::AlignCenter);
    labOpPath->setFont(appart::Font(QStringLiteral("微软雅黑"), 13));
    labOpPath->setStyleSheet(QStringLiteral("color: rgb(113,113,113); background: transparent;"));
    labOpPath->setText(QStringLiteral("考生文件夹: "));

    TntScrollBox1 = new QScrollArea(this);
    TntScrollBox1->setObjectName(QStringLiteral("TntScrollBox1"));
    TntScrollBox1->setGeometry(11, 90, 354, 359);
    TntScrollBox1->setFrameShape(QFrame::NoFrame);
    TntScrollBox1->setStyleSheet(QStringLiteral("QScrollArea#TntScrollBox1 { background: white; }"));
    // Not resizable: the picture label keeps the picture's own size (see LoadPaperImage), and the
    // area scrolls over it.
    TntScrollBox1->setWidgetResizable(false);
    TntScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    paperImage = new QLabel;
    paperImage->setObjectName(QStringLiteral("paperImage"));
    paperImage->setStyleSheet(QStringLiteral("background: white;"));
    // Empty until LoadPaperImage sets a picture.
    paperImage->resize(0, 0);
    TntScrollBox1->setWidget(paperImage);
    TntScrollBox1->viewport()->setStyleSheet(QStringLiteral("background: white;"));
    // The filter is a child of paperImage and is deleted with it; a double-click on the picture
    // saves the answers.
    paperImage->installEventFilter(new DblClickFilter(paperImage, [this] { paperImageDblClick(); }));

    btnMinimize = new appart::TBitBtn(appart::Face::Minimize, this);
    btnMinimize->setObjectName(QStringLiteral("btnMinimize"));
    btnMinimize->setGeometry(326, 8, 24, 21);
    btnMinimize->setCursor(Qt::PointingHandCursor);

    btnExit = new appart::TBitBtn(appart::Face::Close, this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setGeometry(350, 8, 24, 21);

    btnOpenMat = toolButton(this, "btnOpenMat", QStringLiteral("打开素材"), QRect(32, 480, 86, 31));
    btnDo = toolButton(this, "btnDo", QStringLiteral("续做本题"), QRect(148, 480, 86, 31));
    btnDo->hide(); // shown for the desktop-set questions by the start sequence
    btnSubmit = toolButton(this, "btnSubmit", QStringLiteral("提交"), QRect(264, 480, 86, 31));

    // TimerTime ticks every second for the Photoshop history. TimerSave saves the answers every 60
    // s, but it is started only by the run, through the host's StartTimers.
    TimerTime = new QTimer(this);
    TimerTime->setObjectName(QStringLiteral("TimerTime"));
    TimerTime->setInterval(1000);
    TimerSave = new QTimer(this);
    TimerSave->setObjectName(QStringLiteral("TimerSave"));
    TimerSave->setInterval(60000);

    connect(btnMinimize, &QAbstractButton::clicked, this, &TfrmTool::btnMinimizeClick);
    connect(btnExit, &QAbstractButton::clicked, this, &TfrmTool::btnExitClick);
    connect(btnOpenMat, &QAbstractButton::clicked, this, &TfrmTool::btnOpenMatClick);
    connect(btnDo, &QAbstractButton::clicked, this, &TfrmTool::btnDoClick);
    connect(btnSubmit, &QAbstractButton::clicked, this, &TfrmTool::btnSubmitClick);
    connect(TimerTime, &QTimer::timeout, this, &TfrmTool::TimerTimeTimer);
    connect(TimerSave, &QTimer::timeout, this, &TfrmTool::TimerSaveTimer);

    TWindowDrag::Attach(TntImage1, this, TWindowDrag::OnPress);
    TWindowDrag::Attach(labOpPath, this, TWindowDrag::OnMoveWithLeftButton);

    // The window handle that a second instance and the scoring engine find.
    m_handle = win::RegisterWindow(
        QStringLiteral("TfrmTool"), QStringLiteral("Pravik"),
        [this](unsigned msg, win::WPARAM w, win::LPARAM l) { return WndProc(msg, w, l); });

    // The run must exist before FormCreate and the first show, because the extension points call
    // into it.
    CreateRun();
    TimerTime->start(); // enabled from creation
    FormCreate();
}

TfrmTool::~TfrmTool()
{
    // Both timers stop first, so no tick starts a save or a history step while the window is being
    // destroyed.
    TimerTime->stop();
    TimerSave->stop();
    // m_handle is cleared so that Handle() no longer returns the unregistered handle.
    if (m_handle)
        win::UnregisterWindow(m_handle);
    m_handle = 0;
    // Every way out of the exercise ends here; one that did not close the window (the
    // hand-in, Exit, a second start) still removes the run download folder.
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    // FormDestroy may run here a second time after FormClose; its drive removal checks first that
    // the drive still exists.
    FormDestroy();
}

// ---------------------------------------------------------------------------
// Creation, showing, closing

void TfrmTool::FormCreate()
{
    Log(QStringLiteral("TfrmTool.FormCreate in "));
    // The recent-document lists start empty for each exercise.
    RecentTargetList().clear();
    RecentAnswerList().clear();
    // Y is the starting letter handed to PickFreeDrive. On failure the prompt names strCurDisk,
    // the application is ended and m_created stays false.
    strCurDisk = QStringLiteral("Y");
    if (!PickFreeDrive(strCurDisk)) {
        ShowPrompt(QStringLiteral("创建系统目录失败: \r\n") + strCurDisk, 4, kPromptTitle);
        TerminateApplication();
        return;
    }
    // If the chosen drive already exists, it is removed and a 200 ms delay follows before frmmain
    // is made.
    if (pathutil::DirectoryExists(strCurDisk + QStringLiteral(":\\"))) {
        RemoveVirtualDrive(strCurDisk);
        TKelPubLib::Delay(200, true);
    }
    frmmain = new Tfrmmain(this);
    Log(QStringLiteral("TfrmTool.FormCreate out "));
    m_created = true;
}

// The right and bottom edges meet the work area's, but the window never goes left of or above it.
// A 1920 by 1040 area at 0,0 with a 381 by 535 window gives 1539,505; a 1024 by 500 area gives
// 643,0, since 500 - 535 is -35.
QPoint ToolbarPlace(const QRect& workArea, const QSize& size)
{
    return {qMax(workArea.left(), workArea.x() + workArea.width() - size.width()),
            qMax(workArea.top(), workArea.y() + workArea.height() - size.height())};
}

namespace {
void placeBottomRight(QWidget* w)
{
    // Uses the window's own screen, or the primary screen before it has one; with no screen at
    // all, the window stays where it is.
    QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    w->move(ToolbarPlace(s->availableGeometry(), w->size()));
}
} // namespace

void TfrmTool::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Only the first show places the window and starts the exercise; later shows, such as a
    // restore from minimised, repeat neither.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    placeBottomRight(this);
    // The start sequence runs once the window is on the screen.
    QMetaObject::invokeMethod(this, &TfrmTool::FormShow, Qt::QueuedConnection);
}

void TfrmTool::FormShow()
{
    // Topmost since creation (window flags); bring it up and into the corner, and keep
    // it above the operation software that opens later.
    if (!isVisible())
        show();
    win::SetWindowPos(windowHandle(), win::HWND_TOPMOST);
    placeBottomRight(this);
    paperImage->move(0, 0);
    // A failed start ends the application; a quit during a successful start skips the path label.
    if (!StartExercise()) {
        TerminateApplication();
        return;
    }
    if (ApplicationQuitting())
        return;
    ShowOpPath();
}

void TfrmTool::ShowOpPath()
{
    // A single letter shows the drive root, so Y gives "考生文件夹: Y:\"; anything else shows the
    // question's operation path.
    const QString letter = strCurDisk.trimmed();
    if (letter.size() == 1)
        labOpPath->setText(QStringLiteral("考生文件夹: ") + letter + QStringLiteral(":\\"));
    else
        labOpPath->setText(QStringLiteral("本题操作路径  ") + OperationPath());
}

bool TfrmTool::LoadPaperImage(const QString& winPath)
{
    QPixmap pm;
    // The path is converted with win::toHost before loading; on failure the result is false and
    // the previous picture stays. The label takes the picture's size so the scroll area can scroll
    // over all of it.
    if (!pm.load(win::toHost(winPath)))
        return false;
    paperImage->setPixmap(pm);
    paperImage->resize(pm.size());
    paperImage->move(0, 0);
    return true;
}

void TfrmTool::closeEvent(QCloseEvent* e)
{
    // m_closed makes sure FormClose runs once even though the destructor follows; the close is
    // always accepted, and only the main window ends the application.
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    e->accept();
    if (MainForm)
        TerminateApplication();
}

void TfrmTool::FormClose()
{
    const QString dir = RunContext().folders.RunDownloadDir;
    // Attributes are reset to normal first, so a read-only folder can be deleted.
    if (!dir.isEmpty())
        win::SetFileAttributes(dir, win::FILE_ATTRIBUTE_NORMAL);
    // A folder that is not set or is already gone counts as done: the journal entry is closed and
    // the exercise objects are freed.
    if (dir.isEmpty() || !pathutil::DirectoryExists(dir)) {
        journal::Close(changekind::RunDownloadFolder, dir);
        FormDestroy();
        return;
    }
    // If deleting the contents or the folder fails, a prompt asks for manual deletion and the
    // method returns without closing the journal entry or calling FormDestroy; the destructor
    // still calls FormDestroy.
    if (!DeleteDirTree(dir, false, false)) {
        ShowPrompt(QStringLiteral("删除") + dir + QStringLiteral("失败,请手动删除"), 1, kPromptTitle);
        return;
    }
    if (!win::RemoveDirectory(pathutil::ExcludeTrailingBackslash(dir))) {
        ShowPrompt(QStringLiteral("移除") + dir + QStringLiteral("失败,请手动删除"), 1, kPromptTitle);
        return;
    }
    journal::Close(changekind::RunDownloadFolder, dir);
    FormDestroy();
}

void TfrmTool::FormDestroy()
{
    FreeExerciseObjects();
    RecentTargetList().clear();
    RecentAnswerList().clear();
    // The virtual drive is removed only for a single-letter strCurDisk whose root still exists,
    // followed by a 200 ms delay.
    const QString letter = strCurDisk.trimmed();
    if (letter.size() == 1 && pathutil::DirectoryExists(letter + QStringLiteral(":\\"))) {
        RemoveVirtualDrive(letter);
        TKelPubLib::Delay(200, true);
    }
}

// ---------------------------------------------------------------------------
// Mouse and buttons

void TfrmTool::TntImage1MouseDown(const QPoint& globalPos)
{
    // Starts a drag through the TWindowDrag attached to the background, if one is found among its
    // children.
    if (auto* d = TntImage1->findChild<TWindowDrag*>())
        d->Begin(globalPos);
}

void TfrmTool::paperImageDblClick() { SaveAns(); }

void TfrmTool::btnMinimizeClick()
{
    showNormal();
    showMinimized();
}

void TfrmTool::btnExitClick()
{
    // The user is asked first. On yes, the timers stop so no save runs during the quit, and the
    // run ends without a message box.
    if (!AskPrompt(QStringLiteral("正在练习，确定要退出吗？"), 1, kPromptTitle))
        return;
    TimerTime->stop();
    TimerSave->stop();
    reportAndQuit(QStringLiteral("TfrmTool.labCloseClick QUIT"), false);
}

void TfrmTool::btnOpenMatClick()
{
    Log(QStringLiteral("TfrmTool.btnOpenMatClick In"));
    const int questId = QuestionId();
    // A question id of 0 stops here with a prompt, and nothing is opened.
    if (questId == 0) {
        ShowPrompt(QStringLiteral("试题编号为0"), 1, kPromptTitle);
        return;
    }
    QString folder;
    const QString letter = strCurDisk.trimmed();
    // With a drive letter, the folder is its root, plus the id for a question with material: Y and
    // id 57 give Y:\57. Without a letter, it is the operation path.
    if (letter.size() == 1) {
        folder = letter + QStringLiteral(":\\");
        if (QuestionHasMaterial())
            folder += QString::number(questId);
    } else {
        folder = OperationPath();
    }
    if (pathutil::DirectoryExists(folder)) {
        // ShellExecute returns 32 or less on failure; in that case ShellOpen is tried on the
        // folder.
        if (win::ShellExecute(QStringLiteral("open"), QStringLiteral("explorer.exe"), folder, QString(),
                              win::SW_SHOWMAXIMIZED)
            <= 32)
            win::ShellOpen(folder);
        Log(QStringLiteral("TfrmTool.btnOpenMatClick Out"));
    } else {
        reportAndQuit(kNoAnswerFolder, true);
    }
}

void TfrmTool::btnDoClick()
{
    // The software restarts only while the examinee folder exists; a failed restart only shows a
    // prompt.
    if (!pathutil::DirectoryExists(ExamineeFolder())) {
        reportAndQuit(kNoAnswerFolder, true);
        return;
    }
    if (!SoftStartContinue())
        ShowPrompt(QStringLiteral("启动失败,程序将退出"), 1, kPromptTitle);
}

void TfrmTool::btnSubmitClick()
{
    Log(QStringLiteral("TfrmTool.btnSubmitClick In"));
    if (!AskPrompt(QStringLiteral("请确保已做好保存，否则会影响评分。\r\n确认提交？"), 1, kPromptTitle))
        return;
    // Wait for an automatic save (or the start) to finish: the save timer is off
    // meanwhile.
    int waits = 0;
    // An inactive TimerSave means a save or the start is still running. The loop waits up to 12000
    // rounds of a 10 ms delay, at least two minutes, and then reports and gives up; a quit ends
    // the wait at once.
    while (!TimerSave->isActive()) {
        if (ApplicationQuitting())
            return;
        if (waits >= 12000) {
            const QString text = QStringLiteral("保存答案失败，请稍候再提交。");
            TDM::ReportAndExit(text, true, true, false);
            return;
        }
        TKelPubLib::Delay(10, true);
        ++waits;
    }
    // Both timers stop before the final save, so neither a history step nor an automatic save runs
    // alongside the hand-over.
    TimerTime->stop();
    TimerSave->stop();
    SaveAns();
    // The final save must leave ans.zt in the examinee folder; without it the run reports and
    // quits instead of scoring.
    const QString ansFile = ExamineeFolder() + QStringLiteral("\\ans.zt");
    if (!pathutil::FileExists(ansFile)) {
        reportAndQuit(QStringLiteral("找不到作答结果文件。\r\n系统即将关闭，请在Tamry网上重新练习本题。"),
                      true);
        return;
    }
    SubmitToEngine(ansFile);
    Log(QStringLiteral("TfrmTool.btnSubmitClick Out"));
}

// ---------------------------------------------------------------------------
// Timers

void TfrmTool::TimerTimeTimer()
{
    // The timer is off while the step runs, so ticks cannot pile up; an exception is caught and
    // the timer started again.
    TimerTime->stop();
    try {
        if (bPsSteps) {
            const QString sif = pathutil::ExcludeTrailingBackslash(QuestionDir())
                + QStringLiteral("\\ps.sif");
            if (RecordPsHistory(sif).isEmpty())
                return;
        }
    } catch (...) {
        // swallowed: the timer runs on
    }
    TimerTime->start();
}

void TfrmTool::TimerSaveTimer()
{
    // The timer is stopped during SaveAns, which btnSubmitClick watches for, and restarted only if
    // the application is not quitting.
    TimerSave->stop();
    SaveAns();
    if (!ApplicationQuitting())
        TimerSave->start();
}

// ---------------------------------------------------------------------------
// Window messages

win::LRESULT TfrmTool::WndProc(unsigned msg, win::WPARAM, win::LPARAM)
{
    // All three messages, and any other message, return 0; the parameters are unused.
    switch (msg) {
    case WM_PFOK:
        WMPFOK();
        return 0;
    case WM_PFFAIL:
        WMPFFAIL();
        return 0;
    case WM_USER_SHOW:
        WMUSERSHOW();
        return 0;
    default:
        return 0;
    }
}

void TfrmTool::WMPFOK()
{
    // Scoring finished: the score is handed in, then the run ends without a message box.
    HandPaper();
    reportAndQuit(QStringLiteral("TfrmTool.WMPFOK out."), false);
}

void TfrmTool::WMPFFAIL()
{
    // Shows ErrMsg from the PfPara section of pf.ini in the program folder, trimmed, or a default
    // text when the file or the value is missing; the run goes on.
    QString err;
    const QString pfIni = win::ProgramDir() + QStringLiteral("pf.ini");
    if (pathutil::FileExists(pfIni))
        err = TIniFile(pfIni).ReadString(QStringLiteral("PfPara"), QStringLiteral("ErrMsg")).trimmed();
    ShowPrompt(err.isEmpty() ? QStringLiteral("评分失败") : err, 1, kPromptTitle);
}

// A second instance has started, so this run ends without a message box.
void TfrmTool::WMUSERSHOW() { reportAndQuit(QStringLiteral("TfrmTool.WM_USER_SHOW in"), false); }
