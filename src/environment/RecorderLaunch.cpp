// The recorder consoles: the logging programs started beside the simple accessories
// (Paint, WordPad, the image viewers, the sound recorder) that they watch.
#include "environment/StartApp.h"

#include "common/KelPubLib.h"
#include "common/PathUtils.h"
#include "environment/StartAppShared.h"
#include "environment/unDMDB.h"
#include "platform/WinMessages.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "question/OperationTypes.h"
#include "question/TQuestion.h"

using namespace startapp;

namespace {

constexpr unsigned kWmCommand = 0x0111;

} // namespace

void LaunchRecorder(const QString& programPath, const QString& folder, TQuestion* question)
{
    if (!question)
        return;
    const TRecorder recorder = OperationRecorder(question->OperationType);
    if (recorder.program.isEmpty())
        return;
    const QString& program = recorder.program;
    const QString& console = recorder.console;
    const QString& title = recorder.title;
    const QString& logFile = recorder.logFile;
    // The recorded program is started by its name (found as the shell finds it), so
    // the given path only stands in for that name.
    Q_UNUSED(programPath);

    RunContext().programs.RecorderToClose = JournalProgram(console);
    if (!pathutil::DirectoryExists(folder))
        pathutil::ForceDirectories(folder);

    if (win::IsProcessRunning(program)) {
        // The running program is the student's own, not one this exercise started:
        // the exit below must not close it (and lose its unsaved work).
        QString& toClose = RunContext().programs.ProgramToClose;
        if (toClose.compare(program, Qt::CaseInsensitive) == 0) {
            ForgetProgram(toClose);
            toClose.clear();
        }
        Report(title + QStringLiteral("软件正在运行，请先将其关闭，") + QStringLiteral("\r\n")
                   + QStringLiteral("然后通过点击考试软件图标打开!"),
               true, true, true);
        return;
    }
    win::KillProcessByName(console);

    if (!StartAndWait(0, program, QStringList(), true))
        return;
    TKelPubLib::Delay(100, true);
    TKelPubLib::Delay(500, true);

    const int checks = LaunchLimits().recorderChecks;
    bool running = false;
    for (int i = 0; i < checks; ++i) {
        if (win::IsProcessRunning(program)) {
            running = true;
            break;
        }
        Log(title + QStringLiteral("不存在，等待"));
        TKelPubLib::Delay(500, true);
    }
    if (!running) {
        Report(title + QStringLiteral("打开失败，请点击重做本题后重新打开！"), true, true, true);
        return;
    }
    Log(title + QStringLiteral("存在，唤醒日志记录程序"));

    if (!recorder.wakeWindowClass.isEmpty()) {
        Log(QStringLiteral("发送消息给画图程序！"));
        const win::HWND program = win::FindWindow(recorder.wakeWindowClass, QString());
        if (program)
            win::PostMessage(program, kWmCommand, 621, 0);
    }

    // One argument, also when the folder holds blanks.
    const QString parameter = QStringLiteral("-password:vq;path:") + folder + QStringLiteral("\\") + logFile
        + QStringLiteral(";");
    const qintptr r = StartExerciseProgram(QStringLiteral("open"), win::ProgramDir() + console,
                                           QStringList{parameter}, win::SW_HIDE);
    if (r >= 33)
        Log(title + QStringLiteral("日志记录程序已经唤醒！"));
}
