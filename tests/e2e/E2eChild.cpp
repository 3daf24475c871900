/*
 * Runs one client inside a test child process and records what it observes as files in the output
 * folder that g_out names. The ClientChild constructor sets g_out, which every later WriteOutput
 * depends on. It also builds the application object, the scripted prompts, the toolbar and the
 * data module. run shows the toolbar and drives the message loop with a 50 ms poll and a timeout.
 * It then writes end.txt through WriteState and deletes the toolbar and the data module.
 * RecordRunningAndAct writes running.txt and schedules the action that E2E_ACTION names,
 * optionally after waiting for a file.
 */
#include "E2eChild.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPair>
#include <QPushButton>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "app/AppEntry.h"
#include "app/ufrmTool.h"
#include "common/Prompts.h"
#include "environment/StartApp.h"
#include "environment/unDMDB.h"
#include "platform/WinMessages.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "question/TQuestion.h"
#include "web/webServer.h"

namespace pravik::test {

namespace {

// Output folder, set from the child's first argument in the ClientChild constructor. Every output
// path is built from it.
QString g_out;

} // namespace

void WriteOutput(const QString& name, const QString& text, bool append)
{
    QFile f(g_out + QLatin1Char('/') + name);
    // A file that cannot be opened drops the text without any error.
    if (f.open(append ? QIODevice::Append : (QIODevice::WriteOnly | QIODevice::Truncate)))
        f.write(text.toUtf8());
}

QString OneLine(QString t)
{
    // Pairs with unescape in E2eSupport.cpp, which turns the sequences back. For example, a, CR,
    // LF, b is written as the six characters a\r\nb.
    t.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return t;
}

QString Flag(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

void WriteState(const QString& name, TfrmTool* tool)
{
    QStringList l;
    // Each value passes through OneLine, so a multi-line value stays on its key's line.
    const auto add = [&l](const QString& k, const QString& v) { l << k + QLatin1Char('=') + OneLine(v); };
    add(QStringLiteral("quitting"), Flag(ApplicationQuitting()));
    add(QStringLiteral("strCurDisk"), strCurDisk);
    // Drive lines appear only for a one-character strCurDisk. materialOnDrive is 1 when the folder
    // named by the question id at that drive's root has any entry besides . and .. (for disk D and
    // id 42, that folder is D:\42).
    if (strCurDisk.size() == 1) {
        add(QStringLiteral("driveTarget"), win::QueryDrive(strCurDisk.at(0)));
        if (tool)
            add(QStringLiteral("materialOnDrive"),
                Flag(QDir(win::toHost(strCurDisk + QStringLiteral(":\\")
                                      + QString::number(tool->QuestionId())))
                         .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                         .size()
                     > 0));
    }
    if (tool) {
        add(QStringLiteral("labOpPath"), tool->labOpPath->text());
        add(QStringLiteral("visible"), Flag(tool->isVisible()));
        add(QStringLiteral("timerSave"), Flag(tool->TimerSave->isActive()));
        add(QStringLiteral("btnDoHidden"), Flag(tool->btnDo->isHidden()));
        add(QStringLiteral("OperationPath"), tool->OperationPath());
        add(QStringLiteral("QuestionId"), QString::number(tool->QuestionId()));
        // The answer line is written only when both the web server and its question exist.
        if (tool->FwebServer && tool->FwebServer->Question)
            add(QStringLiteral("answer"), tool->FwebServer->Question->GetAnswer());
    }
    add(QStringLiteral("ProgramToClose"), RunContext().programs.ProgramToClose);
    add(QStringLiteral("RecorderToClose"), RunContext().programs.RecorderToClose);
    const QList<QPair<QString, QString>> dirs = {
        {QStringLiteral("ExamineeDir"), RunContext().folders.ExamineeDir},
        {QStringLiteral("PracticeDir"), RunContext().folders.PracticeDir},
        {QStringLiteral("QuestionDir"), RunContext().folders.QuestionDir},
        {QStringLiteral("RunDownloadDir"), RunContext().folders.RunDownloadDir}};
    // Each folder appears twice: as stored, and under a host. key as win::toHost maps it. An empty
    // folder gives an empty host value.
    for (const auto& d : dirs) {
        add(d.first, d.second);
        add(QStringLiteral("host.") + d.first, d.second.isEmpty() ? QString() : win::toHost(d.second));
    }
    // Truncates, so a second call with the same name replaces the earlier state.
    WriteOutput(name + QStringLiteral(".txt"), l.join(QLatin1Char('\n')) + QLatin1Char('\n'), false);
}

void RecordRunningAndAct(TfrmTool* tool)
{
    WriteState(QStringLiteral("running"), tool);
    const QString action = qEnvironmentVariable("E2E_ACTION");
    const auto act = [tool, action] {
        if (action == QLatin1String("submit"))
            tool->btnSubmitClick();
        else if (action == QLatin1String("exit"))
            tool->btnExitClick();
        else if (action == QLatin1String("handover")) // what a further start sends
            win::SendMessage(win::FindWindow(QStringLiteral("TfrmTool"), QStringLiteral("Pravik")),
                             WM_USER_SHOW, 0, 0);
        else if (action == QLatin1String("kill")) // as a power loss: no clean-up at all
            win::TerminateProcess(win::GetCurrentProcessId(), 9);
    };
    // The student works in the started program first: the action waits (at most 15 s,
    // or E2E_ACT_WAIT_MS) until the file E2E_ACT_AFTER_FILE names exists.
    const QString after = qEnvironmentVariable("E2E_ACT_AFTER_FILE");
    // An unset, non-numeric or non-positive E2E_ACT_WAIT_MS reads as 0 or less and gives the 15000
    // ms default.
    const int patience = qEnvironmentVariableIntValue("E2E_ACT_WAIT_MS") > 0
        ? qEnvironmentVariableIntValue("E2E_ACT_WAIT_MS")
        : 15000;
    if (after.isEmpty()) {
        // Without a file to wait for, the action runs on a zero timer after control returns to the
        // event loop.
        QTimer::singleShot(0, tool, act);
        return;
    }
    // The poll timer is owned by tool. The QElapsedTimer lives on the heap so the lambda can share
    // it, and it is deleted when the action fires.
    auto* poll = new QTimer(tool);
    auto* waited = new QElapsedTimer;
    waited->start();
    QObject::connect(poll, &QTimer::timeout, tool, [poll, waited, after, act, patience] {
        // Every 50 ms the check keeps waiting while the file is missing and time remains. Once
        // either changes the action runs, so it also runs with the file still absent once the
        // bound passes, after about 15 s with the default.
        if (!QFileInfo::exists(after) && waited->elapsed() < patience)
            return;
        poll->stop();
        poll->deleteLater();
        delete waited;
        act();
    });
    poll->start(50);
}

// ---------------------------------------------------------------------------
// ClientChild

ClientChild::ClientChild(const QStringList& args, const char* appName,
                         std::function<void(const PromptRecord&)> afterPrompt)
    : m_arg0(appName), m_argv{m_arg0.data(), nullptr}, m_app(m_argc, m_argv)
{
    // m_app is built from m_argc and m_argv, which are declared before it and so are initialized
    // first.
    g_out = args.value(0);
    // Closing the last window does not end the loop. It ends through exit calls such as the one in
    // end.
    m_app.setQuitOnLastWindowClosed(false);

    auto prompts = std::make_unique<ScriptedPrompts>();
    // E2E_ANSWERS of 1,0,1 gives yes, no, yes. Any part other than 1 counts as no, and empty parts
    // are skipped.
    for (const QString& a : qEnvironmentVariable("E2E_ANSWERS").split(QLatin1Char(','), Qt::SkipEmptyParts))
        prompts->answers.push_back(a.trimmed() == QLatin1String("1"));
    // Each prompt is appended to prompts.txt before afterPrompt runs, so the record exists even if
    // afterPrompt ends the run.
    prompts->onPrompt = [afterPrompt = std::move(afterPrompt)](const PromptRecord& r) {
        WriteOutput(QStringLiteral("prompts.txt"),
                    r.kind + QLatin1Char('\t') + OneLine(r.text) + QLatin1Char('\n'), true);
        if (afterPrompt)
            afterPrompt(r);
    };
    SetPrompts(std::move(prompts));

    // The checker answers at once here; a stuck one must not hold the run for minutes.
    LaunchLimits().checkEnvPolls = 100;

    // As the program entry of a first instance: what a killed run left is undone first.
    RecoverAtStart();
    // The launch parameters are the arguments after the output folder.
    LaunchData = ExtractLaunchData(args.mid(1));
    TApplication::SetTitle(kApplicationTitle);

    m_tool = new TfrmTool();
    m_tool->MainForm = true;
    m_dm = new TDM();
}

ClientChild::~ClientChild()
{
    delete m_tool;
    delete m_dm;
}

int ClientChild::run(int timeoutMs, const std::function<void()>& poll)
{
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, poll);
    watch.start();
    // The timeout is armed before the loop starts. When it fires it writes timeout.txt and ends
    // the loop with code 3.
    QTimer::singleShot(timeoutMs, qApp, [this] {
        WriteOutput(QStringLiteral("timeout.txt"), QStringLiteral("timeout\n"), false);
        end(3);
    });

    // When the tool was not created or the application is already quitting, no loop runs and the
    // end state is written at once. m_rc then stays 0 unless end was called.
    if (m_tool->Created() && !ApplicationQuitting()) {
        m_tool->show();
        m_app.exec();
    }
    watch.stop();
    // A modal window left open by a stuck script ends with the loop.
    if (QWidget* m = QApplication::activeModalWidget())
        m->close();
    // end.txt is written while m_tool still exists, since WriteState reads the toolbar.
    WriteState(QStringLiteral("end"), m_tool);
    delete m_tool;
    // The pointers are set to null so that the destructor's deletes do nothing after run.
    m_tool = nullptr;
    delete m_dm;
    m_dm = nullptr;
    // Waits up to 3000 ms for the started programs.
    TStartApp::WaitForAll(3000);
    return m_rc;
}

void ClientChild::end(int rc)
{
    // m_rc is stored first, since run returns m_rc rather than the value exec returned.
    m_rc = rc;
    QCoreApplication::exit(rc);
}

} // namespace pravik::test
