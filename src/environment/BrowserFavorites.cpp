// The user's favourites: the backup before a browser question, emptying them, and
// putting them back from the backup.
#include "environment/BrowserState.h"

#include <QFileInfo>

#include "common/PathUtils.h"
#include "environment/BrowserStateShared.h"
#include "environment/ChangeJournal.h"
#include "environment/ChangeRecovery.h"
#include "environment/StuDirManage.h"
#include "environment/unDMDB.h"
#include "platform/WinFiles.h"
#include "platform/WinPaths.h"
#include "platform/WinUrlHistory.h"

using namespace browserstate;

namespace {

// Written into the favourites backup once it is a complete copy; a name with a dot in
// front, so that the folder copies never carry it into the Favorites folder.
const QString kBackupMarker = QStringLiteral(".backup-complete");

// A folder whose contents may be deleted: an absolute folder below a drive root.
bool isDeletableFolder(const QString& dir)
{
    const QString d = pathutil::ExcludeTrailingBackslash(dir.trimmed());
    if (d.size() <= 3 || !d.at(0).isLetter() || d.at(1) != QLatin1Char(':') || d.at(2) != QLatin1Char('\\'))
        return false;
    for (const QString& part : d.mid(3).split(QLatin1Char('\\')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

// True when every file of source (names with a dot in front left out, as the folder
// copy leaves them out) is in target with the same size.
bool copiedCompletely(const QString& source, const QString& target)
{
    const QString s = pathutil::IncludeTrailingBackslash(source.trimmed());
    const QString t = pathutil::IncludeTrailingBackslash(target.trimmed());
    for (const win::FindEntry& e : win::FindFiles(s, QStringLiteral("*.*"), false)) {
        if (e.name.startsWith(QLatin1Char('.')))
            continue;
        if (e.isDir) {
            if (!copiedCompletely(s + e.name, t + e.name))
                return false;
            continue;
        }
        const QFileInfo copy(win::toHost(t + e.name));
        if (!copy.isFile() || copy.size() != e.size)
            return false;
    }
    return true;
}

QString markerPath() { return FavoritesBackupDir() + kBackupMarker; }

// The favourites folder and its backup folder, as the change journal keeps them.
QString favoritesRecord() { return FavoritesDir() + QLatin1Char('\n') + FavoritesBackupDir(); }

} // namespace

namespace browserstate {

QString FavoritesDir() { return RunContext().folders.FavoritesDir; }

bool BackupFavorites()
{
    const QString source = pathutil::ExcludeTrailingBackslash(FavoritesDir()).trimmed();
    const QString target = FavoritesBackupDir();
    if (FavoritesBackupComplete()) {
        // A complete backup that was never restored (an earlier run ended without
        // its clean-up) holds the user's favourites; the Favorites folder holds
        // what that run left. The backup is kept and restored at this run's end.
        Report(
            QStringLiteral("TDM.KelTamry_IE_Init BACKUP：%1").arg(QStringLiteral("保留未恢复的收藏夹备份")));
        journal::Record(changekind::Favorites, favoritesRecord());
    } else if (pathutil::DirectoryExists(target) || pathutil::ForceDirectories(target)) {
        if (!CopyDirFlat(source, target) || !copiedCompletely(source, target)) {
            Report(QStringLiteral("TDM.KelTamry_IE_Init ERROR：%1").arg(QStringLiteral("备份收藏夹失败。")));
            return false;
        }
        if (!win::WriteFileAtomic(markerPath(), QByteArray("complete\r\n"))) {
            Report(QStringLiteral("TDM.KelTamry_IE_Init ERROR：%1").arg(QStringLiteral("备份收藏夹失败。")));
            return false;
        }
        journal::Record(changekind::Favorites, favoritesRecord());
    } else {
        Report(QStringLiteral("TDM.KelTamry_IE_Init ERROR：%1").arg(QStringLiteral("创建收藏夹目录失败。")));
        return false;
    }
    return true;
}

} // namespace browserstate

QString FavoritesBackupDir()
{
    return pathutil::IncludeTrailingBackslash(RunContext().folders.StuExamDataRoot)
        + QStringLiteral("Favorites\\");
}

bool FavoritesBackupComplete() { return win::PathIsFile(markerPath()); }

void ClearFavorites()
{
    win::UrlHistoryClearHistory();
    const QString dir = FavoritesDir();
    if (!isDeletableFolder(dir)) {
        Trace(QStringLiteral("unDMDB.ClearFavorites ERROR: ") + dir);
        return;
    }
    DoRemoveDir(dir);
    pathutil::ForceDirectories(dir);
}

bool UndoFavorites(const QString& data)
{
    const QString dir = data.section(QLatin1Char('\n'), 0, 0);
    const QString backup = data.section(QLatin1Char('\n'), 1);
    const QString marker = backup + kBackupMarker;
    // Without a completed backup there is nothing to put back (it was put back already,
    // or the favourites were never touched): the user's favourites stay as they are.
    if (!win::PathIsFile(marker))
        return true;
    if (!isDeletableFolder(dir)) {
        Trace(QStringLiteral("TDM.KelTamry_IE_Restore ERROR: ") + dir);
        return false;
    }
    try {
        win::DeleteTree(pathutil::ExcludeTrailingBackslash(dir), false, false);
    } catch (...) {
    }
    if (!CopyDirFlat(backup, dir) || !copiedCompletely(backup, dir)) {
        Trace(QStringLiteral("TDM.KelTamry_IE_Restore ERROR：恢复收藏夹失败"));
        return false;
    }
    // Restored: the backup has done its work (the clean-up deletes it).
    win::DeleteFile(marker, true);
    return true;
}

bool RestoreFavorites()
{
    if (!FavoritesBackupComplete()) {
        if (pathutil::DirectoryExists(FavoritesBackupDir()))
            Trace(QStringLiteral("TDM.KelTamry_IE_Restore ERROR：收藏夹备份不完整，未恢复"));
        return false;
    }
    return UndoChange(changekind::Favorites, favoritesRecord());
}
