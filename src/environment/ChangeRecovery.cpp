/*
 * Maps each change kind of the journal to the routine that undoes it and to a check that refuses
 * data naming something outside that kind's folders. UndoChange applies one row for the exit
 * clean-up of this run. RecoverStrandedChanges walks the open entries of runs that no longer run,
 * newest first, through the same rows. The file also builds and parses the data of program
 * entries: a two-step intent, then the program's group. It sets aside a killed run's examinee
 * folder before that folder's undo runs, and keeps the set-aside paths in a list the start takes
 * once.
 */
#include "environment/ChangeRecovery.h"

#include <algorithm>
#include <functional>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "common/PathUtils.h"
#include "environment/BrowserState.h"
#include "environment/ChangeJournal.h"
#include "environment/Config.h"
#include "environment/StartApp.h"
#include "environment/StuDirManage.h"
#include "environment/uPhotoshopFunc.h"
#include "environment/uRecent.h"
#include "environment/unDMDB.h"
#include "platform/WinFiles.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "platform/WinRegistry.h"
#include "platform/WinShell.h"

namespace {

// name refers to one of the changekind strings; a row without refusal accepts any data;
// endsProcesses marks the kinds whose undo ends processes, which the recovery closes unacted when
// the entry is of another boot or user.
struct TChangeKind {
    const QString& name;
    std::function<bool(const QString& data)> undo;
    // Why data may not be acted on ("" when it may).
    std::function<QString(const QString& data)> refusal = [](const QString&) { return QString(); };
    bool endsProcesses = false;
};

// "" when path lies inside one of the roots (or is one, with orIsRoot) without links,
// else why not.
QString outsideOf(const QString& path, const QStringList& roots, bool orIsRoot = false)
{
    // Empty roots are skipped, so with no usable root every path is refused, e.g. roots {} gives
    // "not inside a folder of its kind".
    for (const QString& root : roots)
        if (!root.isEmpty() && win::LiesInsideWithoutLinks(path, root, orIsRoot))
            return {};
    return QStringLiteral("not inside ")
        + (roots.isEmpty() ? QStringLiteral("a folder of its kind") : roots.join(QStringLiteral(" or ")));
}

// A folder that the run made for itself inside root; an empty row names none.
QString runFolderRefusal(const QString& folder, const QString& root)
{
    // Empty data is accepted because the undo routines of these rows return true for an empty
    // folder.
    return folder.isEmpty() ? QString() : outsideOf(folder, {root});
}

// The same folder as one of the roots, without links.
QString sameFolderRefusal(const QString& folder, const QStringList& roots)
{
    // Lying inside each other both ways, with orIsRoot, means the two paths are the same folder.
    for (const QString& root : roots)
        if (!root.isEmpty() && win::LiesInsideWithoutLinks(folder, root, true)
            && win::LiesInsideWithoutLinks(root, folder, true))
            return {};
    return QStringLiteral("not the folder ") + roots.join(QStringLiteral(" or "));
}

// An examinee folder, and the folder it is set aside as, inside an examinee root.
QString examineeFolderRefusal(const QString& folder)
{
    // An empty folder is accepted; that row's undo returns true for it.
    if (folder.isEmpty())
        return {};
    const QString why = outsideOf(folder, ExamRoots());
    // Both the folder and its set-aside location must lie in an examinee root, since the recovery
    // moves the folder there before its undo.
    return why.isEmpty() ? outsideOf(SetAsideFolderOf(folder), ExamRoots()) : why;
}

// A drive letter is the client's when it maps a folder inside an examinee root (the
// practice folder); an unmapped letter has nothing to undo.
QString virtualDriveRefusal(const QString& letter)
{
    // " d " becomes "D"; anything but one letter A to Z is refused.
    const QString l = letter.trimmed().toUpper();
    if (l.isEmpty())
        return {};
    if (l.size() != 1 || l.at(0) < QLatin1Char('A') || l.at(0) > QLatin1Char('Z'))
        return QStringLiteral("not a drive letter");
    // A letter with no host target is accepted, as there is no mapping to remove.
    if (win::DriveHostTarget(l.at(0)).isEmpty())
        return {};
    const QString mapped = win::QueryDrive(l.at(0));
    // The mapping must lie inside an examinee root; the message names what the letter maps.
    if (mapped.isEmpty() || !outsideOf(mapped, ExamRoots()).isEmpty())
        return QStringLiteral("not a mapping of this client: ") + l + QStringLiteral(": names ")
            + (mapped.isEmpty() ? win::DriveHostTarget(l.at(0)) : mapped);
    return {};
}

// The favourites folder of the user and its backup in an examinee root.
QString favoritesRefusal(const QString& data)
{
    const QString dir = data.section(QLatin1Char('\n'), 0, 0);
    const QString backup = data.section(QLatin1Char('\n'), 1);
    QStringList backups;
    for (const QString& root : ExamRoots())
        backups << root + QStringLiteral("Favorites\\");
    const QString why = sameFolderRefusal(dir, {TDM::GetFavoritesDir()});
    return why.isEmpty() ? sameFolderRefusal(backup, backups) : why;
}

// The instance folder that an intent names.
QString programGroupRefusal(const QString& data)
{
    QString image;
    QString instanceDir;
    win::ProcessMark run;
    // Only the intent form is checked here; session-form data passes and is judged by its group's
    // mark.
    if (ParseProgramStartData(data, &image, &instanceDir, &run))
        return outsideOf(instanceDir, {InstancesRoot()});
    return {};
}

// Data that is not one character counts as undone; success is judged by the mapping really being
// gone afterwards.
bool undoVirtualDrive(const QString& letter)
{
    const QString l = letter.trimmed();
    if (l.size() != 1)
        return true;
    if (!win::QueryDrive(l.at(0)).isEmpty())
        RemoveVirtualDrive(l);
    return win::QueryDrive(l.at(0)).isEmpty();
}

bool undoProgram(const QString& image)
{
    // A name the exit does not close (an entry of an older journal) is left open.
    if (!ClosableByName(image.trimmed()))
        return true;
    // Success means no process of that image runs after the kill, whoever started it.
    KillUntilGone(image);
    return !win::IsProcessRunning(image);
}

// An intent ends the platform's programs of that instance folder and run; unparseable data returns
// true so its entry gets closed.
bool undoProgramGroup(const QString& data)
{
    win::ProcessGroup group;
    QString image;
    QString instanceDir;
    win::ProcessMark run;
    // A start that was not completed: what the platform started for that run.
    if (ParseProgramStartData(data, &image, &instanceDir, &run))
        return win::EndExerciseInstancePrograms(instanceDir, run, win::EndGraceMs());
    if (!ParseProgramGroupData(data, &image, &group))
        return true; // nothing that could be ended
    // A session of another boot or user has no process here (see ProcessesOfGroup).
    return win::EndProcessGroup(group, win::EndGraceMs());
}

// A folder the run made for itself, deleted with everything in it.
bool deleteRunFolder(const QString& folder) { return folder.isEmpty() || DeleteDirTree(folder, true, false); }

bool undoProgramInstances(const QString& folder)
{
    // A folder already gone counts as undone.
    return folder.isEmpty() || !pathutil::DirectoryExists(folder) || DeleteDirTree(folder, true, false);
}

QString noRefusal(const QString&) { return {}; }

// One row per kind of change: the only place that knows how each is undone and what its
// entries may name.
const QList<TChangeKind>& kinds()
{
    // Built once, on first use; rows without a refusal accept everything, and only Program and
    // ProgramGroup end processes.
    static const QList<TChangeKind> table{
        {changekind::RunDownloadFolder, deleteRunFolder,
         [](const QString& d) { return runFolderRefusal(d, RunDownloadRoot()); }},
        {changekind::RunFiles, [](const QString&) { return DeleteRunFiles(); }},
        {changekind::TempQuestionFolder, deleteRunFolder,
         [](const QString& d) { return runFolderRefusal(d, TempQuestionRoot()); }},
        {changekind::ExamineeFolder,
         [](const QString& d) { return d.isEmpty() || DeleteDirTree(d, false, false); },
         examineeFolderRefusal},
        {changekind::VirtualDrive, undoVirtualDrive, virtualDriveRefusal},
        {changekind::Program, undoProgram, noRefusal, true},
        {changekind::ProgramGroup, undoProgramGroup, programGroupRefusal, true},
        {changekind::ProgramInstances, undoProgramInstances,
         [](const QString& d) { return runFolderRefusal(d, InstancesRoot()); }},
        {changekind::Favorites, UndoFavorites, favoritesRefusal},
        {changekind::TypedUrls, UndoTypedUrls},
        {changekind::Proxy, UndoProxy},
        {changekind::MailAccounts, UndoMailAccounts},
        {changekind::PhotoshopPreferences,
         [](const QString&) { return TPhotoShopSet::RestoreUserPreferences(); }},
        {changekind::RecentShortcuts, [](const QString&) { return TKelRecent::RestoreRecent(); }},
    };
    return table;
}

// Unknown kinds give nullptr, which UndoChange reports as failure and the recovery keeps open.
const TChangeKind* findKind(const QString& name)
{
    for (const TChangeKind& k : kinds())
        if (k.name == name)
            return &k;
    return nullptr;
}

// An exception counts as a failed undo, so the entry stays open for the next start.
bool runUndo(const TChangeKind& k, const QString& data)
{
    try {
        return k.undo(data);
    } catch (...) {
        return false;
    }
}

// An exception while checking refuses the data, so the entry is closed without acting.
QString refusalOf(const TChangeKind& k, const QString& data)
{
    try {
        return k.refusal(data);
    } catch (...) {
        return QStringLiteral("not readable");
    }
}

const QString kStarting = QStringLiteral("starting");

} // namespace

// With no temp path the root is empty, and outsideOf then refuses every non-empty folder of this
// kind.
QString RunDownloadRoot()
{
    const QString temp = win::GetTempPath();
    return temp.isEmpty() ? QString() : temp + QStringLiteral("DODADA\\");
}

QString TempQuestionRoot()
{
    const QString temp = win::GetTempPath();
    return temp.isEmpty() ? QString() : temp + QStringLiteral("subjects\\");
}

// Roots are trimmed and given a trailing backslash; a drive root such as "D:\" (three characters)
// is dropped, and "D:\StuExamData" and "d:\stuexamdata\" count once.
QStringList ExamRoots()
{
    QStringList roots;
    for (const QString& root : {RunExamRoot(), ConfiguredExamRoot()}) {
        const QString r = pathutil::IncludeTrailingBackslash(root.trimmed());
        if (r.size() > 3 && !roots.contains(r, Qt::CaseInsensitive))
            roots << r;
    }
    return roots;
}

// The folder that holds this run's instance folder, so instance folders of other runs lie inside
// it too.
QString InstancesRoot()
{
    return pathutil::ExtractFilePath(pathutil::ExcludeTrailingBackslash(win::ExerciseInstanceDir()));
}

// An unknown kind is not refused here; UndoChange fails for it instead.
QString ChangeRefusal(const QString& kind, const QString& data)
{
    const TChangeKind* k = findKind(kind);
    return k ? refusalOf(*k, data) : QString();
}

QString ProgramGroupData(const QString& image, const win::ProcessGroup& group)
{
    // Three lines: image, session number, leader mark text.
    return image + QLatin1Char('\n') + QString::number(group.id) + QLatin1Char('\n')
        + win::ProcessMarkText(group.leader());
}

QString ProgramGroupData(const QString& image, qint64 session, quint64 leaderStart)
{
    // The mark is completed with the current boot and user, as this form is only for sessions
    // started in this boot.
    return ProgramGroupData(image, {session, leaderStart, win::CurrentBootId(), win::CurrentUserId()});
}

bool ParseProgramGroupData(const QString& data, QString* image, win::ProcessGroup* group)
{
    const QStringList f = data.split(QLatin1Char('\n'));
    // Exactly three lines; four-line intents fail here, and the result also needs a numeric
    // session and a valid group.
    if (f.size() != 3)
        return false;
    bool okSession = false;
    *image = f[0];
    const qint64 session = f[1].toLongLong(&okSession);
    const win::ProcessMark leader = win::ParseProcessMark(f[2]);
    *group = {session, leader.start, leader.boot, leader.owner};
    return okSession && group->isValid();
}

QString ProgramStartData(const QString& image, const QString& instanceDir, const win::ProcessMark& run)
{
    // The fixed second line "starting" and the fourth line tell an intent apart from three-line
    // group data.
    return image + QLatin1Char('\n') + kStarting + QLatin1Char('\n') + instanceDir + QLatin1Char('\n')
        + win::ProcessMarkText(run);
}

bool ParseProgramStartData(const QString& data, QString* image, QString* instanceDir, win::ProcessMark* run)
{
    const QStringList f = data.split(QLatin1Char('\n'));
    if (f.size() != 4 || f[1] != kStarting)
        return false;
    *image = f[0];
    *instanceDir = f[2];
    *run = win::ParseProcessMark(f[3]);
    // An intent with no instance folder is rejected, since its undo could not tell which processes
    // are the run's.
    return !instanceDir->isEmpty();
}

// Returns "" when the intent could not be written; CompleteProgramStart then fails to parse it and
// does nothing.
QString RecordProgramStart(const QString& image)
{
    const QString intent = ProgramStartData(image, win::ExerciseInstanceDir(),
                                            win::GetProcessMark(win::GetCurrentProcessId()));
    return journal::Record(changekind::ProgramGroup, intent) ? intent : QString();
}

// The group is recorded before the intent is closed, so some open entry covers the program at
// every moment; a pid that leads no valid group still gets its intent closed.
void CompleteProgramStart(const QString& intent, qint64 pid)
{
    QString image;
    QString instanceDir;
    win::ProcessMark run;
    if (!ParseProgramStartData(intent, &image, &instanceDir, &run))
        return;
    const win::ProcessGroup group = win::GetProcessGroup(pid);
    if (group.isValid())
        journal::Record(changekind::ProgramGroup, ProgramGroupData(image, group));
    journal::Close(changekind::ProgramGroup, intent);
}

namespace {

// Filled by the recovery, emptied by TakeSetAsideFolders.
QStringList& setAsideFolders()
{
    static QStringList folders;
    return folders;
}

// True for any file at any depth, hidden ones included; a tree of empty folders counts as nothing
// to keep.
bool holdsAnyFile(const QString& hostFolder)
{
    QDirIterator it(hostFolder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    return it.hasNext();
}

} // namespace

// "D:\StuExamData\20240501101500\" loses its trailing backslash, is cut at the backslash at index
// 14 and gives "D:\StuExamData\恢复\20240501101500\"; a path with no backslash past index 0 gives
// "".
QString SetAsideFolderOf(const QString& examineeFolder)
{
    const QString folder = pathutil::ExcludeTrailingBackslash(examineeFolder.trimmed());
    const int cut = folder.lastIndexOf(QLatin1Char('\\'));
    if (cut <= 0)
        return {};
    return folder.left(cut + 1) + QStringLiteral("恢复\\") + folder.mid(cut + 1) + QLatin1Char('\\');
}

// setAside is cleared first, so a true result with "" means there was nothing to keep.
bool SetAsideExamineeFolder(const QString& examineeFolder, QString* setAside)
{
    *setAside = QString();
    const QString source = win::toHost(pathutil::ExcludeTrailingBackslash(examineeFolder.trimmed()));
    const QString target = SetAsideFolderOf(examineeFolder);
    if (source.isEmpty() || !QFileInfo(source).isDir() || !holdsAnyFile(source))
        return true;
    if (target.isEmpty())
        return false;
    const QString targetHost = win::toHost(pathutil::ExcludeTrailingBackslash(target));
    const QString keptHost = QFileInfo(targetHost).absolutePath();
    if (!QDir().mkpath(keptHost))
        return false;
    // An earlier set-aside of the same examinee number is replaced.
    if (QFileInfo::exists(targetHost))
        QDir(targetHost).removeRecursively();
    if (!QDir().rename(source, targetHost))
        return false;
    // Folders are sorted by name and the first names are removed until kKeptInterruptedRuns
    // remain; with timestamp-like numbers these are the oldest.
    QStringList kept = QDir(keptHost).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    while (kept.size() > kKeptInterruptedRuns)
        QDir(keptHost + QLatin1Char('/') + kept.takeFirst()).removeRecursively();
    *setAside = target;
    return true;
}

QStringList TakeSetAsideFolders()
{
    QStringList folders;
    folders.swap(setAsideFolders());
    return folders;
}

// A refused change is logged and its entries closed but returns false; a failed undo leaves the
// entries open.
bool UndoChange(const QString& kind, const QString& data)
{
    const TChangeKind* k = findKind(kind);
    if (!k)
        return false;
    const QString refused = refusalOf(*k, data);
    if (!refused.isEmpty()) {
        TDM::WriteLog(QStringLiteral("Change journal: refused ") + kind + QStringLiteral(" ") + data
                      + QStringLiteral(": ") + refused);
        journal::Close(kind, data);
        return false;
    }
    if (!runUndo(*k, data))
        return false;
    journal::Close(kind, data);
    return true;
}

TRecoveryReport RecoverStrandedChanges()
{
    TRecoveryReport report;
    // Checked first, so nothing is touched when another user owns the prefix.
    if (!win::PrefixOwnedByCaller()) {
        report.lines << QStringLiteral(
            "Recovery ERROR: the prefix belongs to another user; nothing was changed "
            "(run the recovery as that user)");
        return report;
    }
    QList<TChangeEntry> open = journal::OpenEntries();
    // Entries whose process still runs are left alone, this process's own entries among them.
    open.removeIf([](const TChangeEntry& e) { return journal::OwnerAlive(e); });
    // OpenEntries is oldest first; undoing newest first takes later changes off before the earlier
    // ones they rest on.
    std::reverse(open.begin(), open.end());
    for (const TChangeEntry& e : open) {
        const QString what = e.kind + QStringLiteral(" ") + e.data;
        const TChangeKind* k = findKind(e.kind);
        // Only process-ending kinds are closed this way; a pid seen now in another boot belongs to
        // another process.
        if (k && k->endsProcesses && !journal::OfThisBootAndUser(e)) {
            // Its processes ended with that boot; a process that has its pid now is
            // another one.
            journal::CloseEntry(e.id);
            ++report.closed;
            report.lines << QStringLiteral("Recovery: closed ") + what
                    + QStringLiteral(" (of another boot or user: no process ended)");
            continue;
        }
        const QString refused = k ? refusalOf(*k, e.data) : QString();
        if (!refused.isEmpty()) {
            journal::CloseEntry(e.id);
            ++report.closed;
            report.lines << QStringLiteral("Recovery REFUSED: ") + what + QStringLiteral(" (") + refused
                    + QStringLiteral("); closed without change");
            continue;
        }
        // Moved before its undo runs, so the student's files are kept in the set-aside folder.
        if (e.kind == changekind::ExamineeFolder) {
            QString setAside;
            if (SetAsideExamineeFolder(e.data, &setAside) && !setAside.isEmpty()) {
                setAsideFolders() << setAside;
                report.lines << QStringLiteral("Recovery: set aside ") + what + QStringLiteral(" as ")
                        + setAside;
            }
        }
        // An unknown kind (k null) lands in the error branch and stays open.
        if (k && runUndo(*k, e.data)) {
            journal::CloseEntry(e.id);
            ++report.undone;
            report.lines << QStringLiteral("Recovery: restored ") + what;
        } else {
            ++report.kept;
            report.lines << QStringLiteral("Recovery ERROR: could not restore ") + what
                    + QStringLiteral(" (kept for the next start)");
        }
    }
    // Counts the temporary files that interrupted registry-hive writes and interrupted Config.ini
    // writes left behind, removed after all entries.
    const int leftovers = win::RemoveHiveWriteLeftovers()
        + win::RemoveAtomicWriteLeftovers(win::ProgramDir() + QStringLiteral("Config.ini"));
    if (leftovers > 0)
        report.lines << QStringLiteral("Recovery: removed %1 unfinished file write(s)").arg(leftovers);
    return report;
}
