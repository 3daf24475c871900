#include "environment/ChangeRecovery.h"

#include <algorithm>
#include <functional>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "common/PathUtils.h"
#include "environment/BrowserState.h"
#include "environment/ChangeJournal.h"
#include "environment/StartApp.h"
#include "environment/StuDirManage.h"
#include "environment/uPhotoshopFunc.h"
#include "environment/uRecent.h"
#include "platform/WinFiles.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "platform/WinRegistry.h"

namespace {

struct TChangeKind {
    const QString& name;
    std::function<bool(const QString& data)> undo;
};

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
    KillUntilGone(image);
    return !win::IsProcessRunning(image);
}

bool undoProgramGroup(const QString& data)
{
    win::ProcessGroup group;
    QString image;
    if (!ParseProgramGroupData(data, &image, &group.id, &group.leaderStart))
        return true; // nothing that could be ended
    return win::EndProcessGroup(group, win::EndGraceMs());
}

// A folder the run made for itself, deleted with everything in it.
bool deleteRunFolder(const QString& folder) { return folder.isEmpty() || DeleteDirTree(folder, true, false); }

bool undoProgramInstances(const QString& folder)
{
    return folder.isEmpty() || !pathutil::DirectoryExists(folder) || DeleteDirTree(folder, true, false);
}

// One row per kind of change: the only place that knows how each is undone.
const QList<TChangeKind>& kinds()
{
    static const QList<TChangeKind> table{
        {changekind::RunDownloadFolder, deleteRunFolder},
        {changekind::RunFiles, [](const QString&) { return DeleteRunFiles(); }},
        {changekind::TempQuestionFolder, deleteRunFolder},
        {changekind::ExamineeFolder,
         [](const QString& d) { return d.isEmpty() || DeleteDirTree(d, false, false); }},
        {changekind::VirtualDrive, undoVirtualDrive},
        {changekind::Program, undoProgram},
        {changekind::ProgramGroup, undoProgramGroup},
        {changekind::ProgramInstances, undoProgramInstances},
        {changekind::Favorites, UndoFavorites},
        {changekind::TypedUrls, UndoTypedUrls},
        {changekind::Proxy, UndoProxy},
        {changekind::MailAccounts, UndoMailAccounts},
        {changekind::PhotoshopPreferences,
         [](const QString&) { return TPhotoShopSet::RestoreUserPreferences(); }},
        {changekind::RecentShortcuts, [](const QString&) { return TKelRecent::RestoreRecent(); }},
    };
    return table;
}

const TChangeKind* findKind(const QString& name)
{
    for (const TChangeKind& k : kinds())
        if (k.name == name)
            return &k;
    return nullptr;
}

bool runUndo(const TChangeKind& k, const QString& data)
{
    try {
        return k.undo(data);
    } catch (...) {
        return false;
    }
}

} // namespace

QString ProgramGroupData(const QString& image, qint64 session, quint64 leaderStart)
{
    return image + QLatin1Char('\n') + QString::number(session) + QLatin1Char('\n')
        + QString::number(leaderStart);
}

bool ParseProgramGroupData(const QString& data, QString* image, qint64* session, quint64* leaderStart)
{
    const QStringList f = data.split(QLatin1Char('\n'));
    if (f.size() != 3)
        return false;
    bool okSession = false;
    bool okStart = false;
    *image = f[0];
    *session = f[1].toLongLong(&okSession);
    *leaderStart = f[2].toULongLong(&okStart);
    return okSession && okStart && *session > 0 && *leaderStart > 0;
}

namespace {

QStringList& setAsideFolders()
{
    static QStringList folders;
    return folders;
}

bool holdsAnyFile(const QString& hostFolder)
{
    QDirIterator it(hostFolder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    return it.hasNext();
}

} // namespace

QString SetAsideFolderOf(const QString& examineeFolder)
{
    const QString folder = pathutil::ExcludeTrailingBackslash(examineeFolder.trimmed());
    const int cut = folder.lastIndexOf(QLatin1Char('\\'));
    if (cut <= 0)
        return {};
    return folder.left(cut + 1) + QStringLiteral("恢复\\") + folder.mid(cut + 1) + QLatin1Char('\\');
}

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
    if (QFileInfo::exists(targetHost))
        QDir(targetHost).removeRecursively();
    if (!QDir().rename(source, targetHost))
        return false;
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

bool UndoChange(const QString& kind, const QString& data)
{
    const TChangeKind* k = findKind(kind);
    if (!k || !runUndo(*k, data))
        return false;
    journal::Close(kind, data);
    return true;
}

TRecoveryReport RecoverStrandedChanges()
{
    TRecoveryReport report;
    QList<TChangeEntry> open = journal::OpenEntries();
    open.removeIf([](const TChangeEntry& e) { return journal::OwnerAlive(e); });
    std::reverse(open.begin(), open.end());
    for (const TChangeEntry& e : open) {
        const QString what = e.kind + QStringLiteral(" ") + e.data;
        const TChangeKind* k = findKind(e.kind);
        if (e.kind == changekind::ExamineeFolder) {
            QString setAside;
            if (SetAsideExamineeFolder(e.data, &setAside) && !setAside.isEmpty()) {
                setAsideFolders() << setAside;
                report.lines << QStringLiteral("Recovery: set aside ") + what + QStringLiteral(" as ")
                        + setAside;
            }
        }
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
    const int leftovers = win::RemoveHiveWriteLeftovers()
        + win::RemoveAtomicWriteLeftovers(win::ProgramDir() + QStringLiteral("Config.ini"));
    if (leftovers > 0)
        report.lines << QStringLiteral("Recovery: removed %1 unfinished file write(s)").arg(leftovers);
    return report;
}
