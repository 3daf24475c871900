// Child program of the exit tests. Modes:
//   modal        a modal window is open when ReportAndExit(quit) arrives; its prompt shows
//   silent       the same without prompt
//   before-loop  ReportAndExit(quit) before the main loop runs
//   config-fail  ReadConfig with a root that cannot be made (failure F)
// Every step is printed to stdout; a watchdog ends the program with code 3 when the
// application does not end by itself.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "common/Prompts.h"
#include "environment/Config.h"
#include "environment/unDMDB.h"
#include "platform/Ansi.h"
#include "platform/WinPaths.h"

namespace {

// Flushes after each line so the parent sees every step in order, even when the program ends right
// after printing.
void say(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Prompts shown as real modal windows that close themselves after a moment.
class ModalPrompts : public IPrompts {
public:
    bool ShowPrompt(const QString& t, int s, const QString& ti) override { return show(t, s, ti); }
    bool AskPrompt(const QString& t, int s, const QString& ti) override { return show(t, s, ti); }
    bool ShowPrompt2(const QString& t, int s, const QString& ti) override { return show(t, s, ti); }
    bool AskPrompt2(const QString& t, int s, const QString& ti) override { return show(t, s, ti); }
    void ShowNotice(const QString& t, int c) override { show(t, c, {}); }
    void MessageBox(const QString& t, const QString& c) override { show(t, 0, c); }

private:
    // Logs the prompt, then opens a real modal dialog with its own nested event loop; the 50 ms
    // timer is parented to the dialog and accepts it, so a prompt returns true when that timer
    // closes it.
    bool show(const QString& text, int style, const QString& title)
    {
        say(QStringLiteral("prompt: %1 style %2 title %3").arg(text).arg(style).arg(title));
        QDialog dlg;
        QTimer::singleShot(50, &dlg, &QDialog::accept);
        return dlg.exec() == QDialog::Accepted;
    }
};

// Sends every log text to stdout with a "log: " prefix; the level is ignored and GetText leaves
// its argument unchanged.
class PrintLog : public ILogCtrl {
public:
    void SetLevel(TLogType) override { }
    void Debug(const QString& t) override { say("log: " + t); }
    void Info(const QString& t) override { say("log: " + t); }
    void Warn(const QString& t) override { say("log: " + t); }
    void Error(const QString& t) override { say("log: " + t); }
    void Fatal(const QString& t) override { say("log: " + t); }
    void Debug(const QObject*, const QString& t) override { say("log: " + t); }
    void Info(const QObject*, const QString& t) override { say("log: " + t); }
    void Warn(const QObject*, const QString& t) override { say("log: " + t); }
    void Error(const QObject*, const QString& t) override { say("log: " + t); }
    void Fatal(const QObject*, const QString& t) override { say("log: " + t); }
    void GetText(QString&) override { }
    void Write(TLogType, const QObject*, const QString& t) override { say("log: " + t); }
};

} // namespace

int main(int argc, char** argv)
{
    // Runs without a display by default; a platform the caller already chose is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program folder is set before QApplication exists; config-fail writes its Config.ini
    // there, and the temporary folder is deleted when main returns.
    QTemporaryDir programDir;
    qputenv("PRAVIK_PROGRAM_DIR", QFile::encodeName(programDir.path()));
    QApplication app(argc, argv);
    // Only the code under test may end the application (not the last prompt closing).
    app.setQuitOnLastWindowClosed(false);
    // No argument gives an empty mode, which reaches "unknown mode" and exit code 2.
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    SetPrompts(std::make_unique<ModalPrompts>());
    SetProcessLogger(std::make_shared<PrintLog>());
    TDM dm;
    // If nothing else ends the main loop within 8 s, exit(3) does, so rc becomes 3.
    QTimer::singleShot(8000, [] {
        say("watchdog");
        QCoreApplication::exit(3);
    });

    // The trailing backslash makes examinee + "quitting" the inner folder
    // D:\StuExamData\quitting\quitting, which becomes drive Y.
    const QString examinee = QStringLiteral("D:\\StuExamData\\quitting\\");
    const bool ending = mode == "modal" || mode == "silent";
    if (ending) {
        const QString host = win::toHost(examinee);
        // A file inside the examinee folder means the cleanup check after the loop only passes if
        // the code under test removes a non-empty folder.
        QDir().mkpath(host + "/quitting/7");
        QFile f(host + "/quitting/7/a.doc");
        if (f.open(QIODevice::WriteOnly))
            f.write("x");
        f.close();
        RunContext().folders.ExamineeDir = examinee;
        win::RemoveDrive('Y');
        if (!win::DefineDrive('Y', examinee + "quitting"))
            say("cannot map Y");
        strCurDisk = "Y";
        const bool showBox = mode == "modal";
        // A zero delay runs this once app.exec() has started, so ReportAndExit arrives 100 ms
        // later while the outer dialog's nested loop is running inside the main loop.
        QTimer::singleShot(0, [showBox] {
            QDialog outer;
            QTimer::singleShot(100, &outer, [showBox] {
                TDM::ReportAndExit(QStringLiteral("系统即将关闭"), showBox, true, true);
            });
            outer.exec();
            // Reached once the outer dialog's loop returns; ApplicationQuitting decides between
            // "stopped" and "continued", showing whether code after the modal went on.
            say("modal returned");
            if (ApplicationQuitting()) {
                say("stopped");
                return;
            }
            say("continued");
        });
    } else if (mode == "before-loop") {
        // Called before app.exec(), so the quit request is made while no event loop is running
        // yet.
        TDM::ReportAndExit(QStringLiteral("before"), false, false, true);
        if (ApplicationQuitting())
            say("stopped");
    } else if (mode == "config-fail") {
        // Config.ini is written in the ANSI encoding with StuExamData=Q:, the root that the mode
        // list says cannot be made.
        QFile f(programDir.path() + "/Config.ini");
        if (f.open(QIODevice::WriteOnly))
            f.write(win::toAnsi(QStringLiteral("[LOCAL]\r\nStuExamData=Q:\r\n")));
        f.close();
        // ReadConfig runs from inside the main loop, so a quit it requests can end that loop.
        QTimer::singleShot(0, [] {
            const bool ok = ReadConfig();
            say(ok ? "ReadConfig true" : "ReadConfig false");
            if (!ApplicationQuitting())
                say("continued");
        });
    } else {
        say("unknown mode");
        return 2;
    }

    // rc is the exit code that ended the loop: 3 from the watchdog, otherwise the code set by the
    // code under test.
    const int rc = app.exec();
    if (ending) {
        const QString host = win::toHost(examinee);
        // Cleanup counts only when both the folder is gone and Y has no mapping.
        const bool removed = !QFileInfo::exists(host);
        const bool unmapped = win::QueryDrive('Y').isEmpty();
        if (removed && unmapped)
            say("cleaned: examinee folder removed, drive removed");
        else
            say(QStringLiteral("not cleaned: removed %1 unmapped %2").arg(removed).arg(unmapped));
        // Removed anyway, so a failed cleanup does not leave the folder for the next run.
        QDir(host).removeRecursively();
    }
    say(QStringLiteral("main loop ended %1").arg(rc));
    return rc;
}
