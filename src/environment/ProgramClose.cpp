// Closing programs: ending processes by image name, the office programs, and the
// change journal's entries of the programs this run started.
#include "environment/StartApp.h"

#include <QCoreApplication>

#include "common/KelPubLib.h"
#include "common/PathUtils.h"
#include "environment/BrowserState.h"
#include "environment/ChangeJournal.h"
#include "environment/ChangeRecovery.h"
#include "environment/StartAppShared.h"
#include "environment/unDMDB.h"
#include "platform/WinProcess.h"

using namespace startapp;

namespace {

// One pass of KillTask: ends every process of the name (a program the client started
// with everything it started; each is asked first and terminated after a grace time);
// last is set to whether the last termination succeeded (unchanged when no process
// matched).
void TerminateAllNamed(const QString& exeName, bool& last)
{
    const QString wanted = exeName.trimmed().toUpper();
    const qint64 self = QCoreApplication::applicationPid();
    QList<qint64> pids;
    for (const win::ProcessEntry& p : win::ProcessSnapshot()) {
        if (p.pid != self && p.exeName.toUpper() == wanted)
            pids << p.pid;
    }
    if (pids.isEmpty())
        return;
    win::EndProcesses(pids, win::EndGraceMs(), 0);
    // A process that ended meanwhile counts as terminated.
    last = !win::IsProcessAlive(pids.last());
}

bool NameListedIn(const QList<win::ProcessEntry>& snapshot, const QString& exeName)
{
    const qint64 self = QCoreApplication::applicationPid();
    for (const win::ProcessEntry& p : snapshot) {
        if (p.pid != self && p.exeName.compare(exeName.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool NameListed(const QString& exeName) { return NameListedIn(win::ProcessSnapshot(), exeName); }

// The log lines of KillTask and KillTask2.
void LogKillTaskIn(const QString& exeName)
{
    Log(QStringLiteral("udmdb.KillTask ") + exeName + QStringLiteral("  in "));
}
void LogKillTaskOut(const QString& exeName)
{
    Log(QStringLiteral("udmdb.KillTask") + exeName + QStringLiteral("   out "));
}
void LogKillTask2In(const QString& exeName)
{
    Log(QStringLiteral("udmdb.KillTask2") + exeName + QStringLiteral("   in "));
}
void LogKillTask2Out(const QString& exeName)
{
    Log(QStringLiteral("udmdb.KillTask2") + exeName + QStringLiteral("   out "));
}

// One call of KillTask: terminates every process of the name and, while the name is
// still listed, calls itself again (with its own log lines) and looks once more 200 ms
// later. A process that outlives every attempt (a protected process, or one that is
// started again at once) is given up once budget (shared by the nested calls) is spent.
// last is set to whether the last termination succeeded.
void KillTaskLevel(const QString& exeName, int& budget, bool& last)
{
    LogKillTaskIn(exeName);
    try {
        TerminateAllNamed(exeName, last);
        while (NameListed(exeName)) {
            if (budget <= 0) {
                if (budget == 0) {
                    Log(QStringLiteral("udmdb.KillTask ERROR: ") + exeName
                        + QStringLiteral(" still running after ")
                        + QString::number(LaunchLimits().killTaskRechecks) + QStringLiteral(" attempts"));
                    budget = -1;
                }
                break;
            }
            --budget;
            KillTaskLevel(exeName, budget, last);
            TKelPubLib::Delay(200, false);
        }
        TKelPubLib::Delay(1, false);
        LogKillTaskOut(exeName);
    } catch (...) {
    }
}

} // namespace

bool KillTask(const QString& exeName)
{
    bool result = false;
    int budget = LaunchLimits().killTaskRechecks;
    KillTaskLevel(exeName, budget, result);
    return result;
}

int KillTask2(const QString& exeName)
{
    LogKillTask2In(exeName);
    const qint64 self = QCoreApplication::applicationPid();
    const QList<win::ProcessEntry> snapshot = win::ProcessSnapshot();
    int examined = 0;
    for (const win::ProcessEntry& p : snapshot) {
        if (examined++ >= 201)
            break;
        if (p.pid == self || p.exeName.compare(exeName, Qt::CaseInsensitive) != 0)
            continue;
        const bool ok = win::TerminateProcess(p.pid, 0xFFFFFFFFu);
        LogKillTask2Out(exeName);
        return ok ? 0 : 1;
    }
    return -1;
}

void KillTasks(const QStringList& exeNames)
{
    QList<win::ProcessEntry> snapshot;
    bool looked = false;
    try {
        snapshot = win::ProcessSnapshot();
        looked = true;
    } catch (...) {
    }
    for (const QString& name : exeNames) {
        try {
            if (!looked || NameListedIn(snapshot, name)) {
                KillTask(name);
                KillTask2(name);
            } else {
                // What the two log when nothing of the name runs; KillTask's 1 ms pause
                // after its terminations is left out, as there were none.
                LogKillTaskIn(name);
                LogKillTaskOut(name);
                LogKillTask2In(name);
            }
        } catch (...) {
        }
    }
}

bool ClosableByName(const QString& exeName)
{
    return !exeName.isEmpty() && pathutil::ExtractFileExt(exeName).toUpper() == QStringLiteral(".EXE");
}

bool KillUntilGone(const QString& exeName)
{
    if (!ClosableByName(exeName))
        return false;
    const win::DWORD start = TKelPubLib::TickCount();
    int rounds = 0;
    for (;;) {
        if (!win::IsProcessRunning(exeName))
            return true;
        TKelPubLib::Delay(10, true);
        try {
            KillTask(exeName);
            KillTask2(exeName);
        } catch (...) {
        }
        ++rounds;
        const bool tooLong = static_cast<int>(TKelPubLib::TickCount() - start)
            > LaunchLimits().killUntilGoneMs;
        if (rounds > LaunchLimits().killUntilGoneRounds || tooLong) {
            Report(QStringLiteral("关闭进程失败: %1").arg(exeName), false, true, false);
            return false;
        }
    }
}

bool CloseOfficeApps()
{
    static const char16_t* const office[] = {u"winword.exe", u"Excel.exe", u"POWERPNT.exe", u"MSAccess.exe",
                                             u"FRONTPAGE.exe"};
    bool closed = false;
    for (const char16_t* n : office) {
        const QString name = QString::fromUtf16(n);
        if (win::IsProcessRunning(name)) {
            KillTask(name);
            KillTask2(name);
            closed = true;
        }
    }
    return closed;
}

QString JournalProgram(const QString& image)
{
    if (ClosableByName(image.trimmed()))
        journal::Record(changekind::Program, image);
    return image;
}

namespace {

// The image name of a program's entry (its session, or the intent before its start);
// "" for another entry.
QString programImageOf(const TChangeEntry& e)
{
    if (e.kind == changekind::Program)
        return e.data;
    QString image;
    win::ProcessGroup group;
    QString instanceDir;
    win::ProcessMark run;
    if (e.kind == changekind::ProgramGroup
        && (ParseProgramGroupData(e.data, &image, &group)
            || ParseProgramStartData(e.data, &image, &instanceDir, &run)))
        return image;
    return {};
}

} // namespace

void ForgetProgram(const QString& image)
{
    const QString name = image.trimmed();
    if (name.isEmpty())
        return;
    for (const TChangeEntry& e : journal::OpenEntries()) {
        if (journal::IsOwn(e) && programImageOf(e).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            journal::CloseEntry(e.id);
    }
}

void CloseOperationSoftware()
{
    const TProgramsToClose& programs = RunContext().programs;
    UndoChange(changekind::Program, programs.RecorderToClose);
    if (programs.ProgramToClose.toUpper() == QStringLiteral("IEXPLORE.EXE")
        && !BrowserSnapshot().ieEnvironment) {
        // A browser that the exercise did not prepare stays open; the next start leaves
        // it open too.
        ForgetProgram(programs.ProgramToClose);
    } else if (UndoChange(changekind::Program, programs.ProgramToClose)) {
        // The program was ended by its name in any letter case, so the entries of that
        // name recorded in another letter case (the registered path's name before the
        // start, "Photoshop.exe" and "PhotoShop.exe") are closed with it.
        ForgetProgram(programs.ProgramToClose);
    }
    // What the programs started and what left their sessions' names behind.
    EndExercisePrograms();
}

void EndExercisePrograms()
{
    for (const TChangeEntry& e : journal::OpenEntries()) {
        if (journal::IsOwn(e) && e.kind == changekind::ProgramGroup)
            UndoChange(e.kind, e.data);
    }
    for (const TChangeEntry& e : journal::OpenEntries()) {
        if (journal::IsOwn(e) && e.kind == changekind::ProgramInstances)
            UndoChange(e.kind, e.data);
    }
}
