/*
 * Sets aside and restores Recent-folder shortcuts that point to the exercise's drive, and gathers
 * the recent-document targets that the answer is checked against. ClearRecent first puts back
 * anything a previous run left aside. It then journals the change, writes the moment (UTC) and the
 * drive letter to state.ini under %appdata%\Pravik\Recent\, and moves matching shortcuts into
 * aside\, keeping their sub-paths. RestoreRecent deletes the drive's shortcuts made since, moves
 * the set-aside ones back, and removes the keep folder only when every move worked.
 * GetRecentTargets merges resolved shortcuts with the desktop's documents since the moment, and
 * RecentDocumentsValue turns them into one stored line per question.
 */
#include "environment/uRecent.h"

#include <stdexcept>

#include "common/IniFile.h"
#include "common/PathUtils.h"
#include "environment/ChangeJournal.h"
#include "environment/ChangeRecovery.h"
#include "environment/StepTableDM.h"
#include "environment/unDMDB.h"
#include "platform/WinConsole.h"
#include "platform/WinFiles.h"
#include "platform/WinPaths.h"
#include "platform/WinRecentDocs.h"
#include "platform/WinShell.h"
#include "platform/WinShellLink.h"

namespace {

// Only used as the code in ListFilesRecursive's log line.
constexpr unsigned ERROR_PATH_NOT_FOUND = 3;

// Where the set-aside shortcuts and the remembered moment wait:
// A + "\Pravik\Recent\" with "state.ini" and the shortcuts under "aside\".
QString keepFolder()
{
    bool ok = false;
    const QString a = win::GetEnvironmentVariable(QStringLiteral("appdata"), &ok);
    return ok ? a + QStringLiteral("\\Pravik\\Recent\\") : QString();
}

QString recentFolder() { return win::GetSpecialFolder(win::CSIDL_RECENT); }

// Lives only for this process; RecentMoment falls back to state.ini when it is invalid.
QDateTime& moment()
{
    static QDateTime m;
    return m;
}

// The shortcut's file target, or "" when it has none or cannot be read.
QString targetOrEmpty(const QString& link)
{
    QString target;
    if (!win::ResolveShellLinkTarget(link, target))
        return {};
    return target;
}

// For example, letter "D" matches "d:\a.docx" but not "D:" or "\\srv\a"; a letter of any other
// length never matches.
bool onDrive(const QString& target, const QString& letter)
{
    return letter.size() == 1 && target.size() >= 3 && target.at(0).toUpper() == letter.at(0).toUpper()
        && target.mid(1, 2) == QStringLiteral(":\\");
}

// Moves a file, replacing a file of that name at the target.
bool moveReplacing(const QString& from, const QString& to)
{
    // The sub-folder is created first, because the target path keeps the shortcut's sub-path below
    // aside\.
    pathutil::ForceDirectories(pathutil::ExtractFilePath(to));
    if (pathutil::FileExists(to))
        win::DeleteFile(to, true);
    return win::MoveFile(from, to);
}

// The part of a path below a folder (with trailing backslash).
QString below(const QString& path, const QString& folder) { return path.mid(folder.size()); }

} // namespace

QStringList& RecentTargetList()
{
    static QStringList l;
    return l;
}

QStringList& RecentAnswerList()
{
    static QStringList l;
    return l;
}

// A missing folder is logged and leaves List unchanged.
int TKelRecent::ListFilesRecursive(const QString& Folder, QStringList& List)
{
    try {
        const QString dir = pathutil::IncludeTrailingBackslash(Folder);
        if (!pathutil::DirectoryExists(dir)) {
            TDM::WriteLog(QStringLiteral("TKelRecent.ListFilesRecursive ERROR: %1 %2")
                              .arg(ERROR_PATH_NOT_FOUND)
                              .arg(dir));
            return 0;
        }
        for (const win::FindEntry& e : win::FindFiles(dir, QStringLiteral("*"))) {
            const QString path = dir + e.name;
            if (win::IsLink(path))
                continue; // a linked folder is never walked (it could lead back here)
            if (e.isDir)
                ListFilesRecursive(path, List);
            else
                List << path;
        }
        // The count includes entries the caller had in List before the call.
        return static_cast<int>(List.size());
    } catch (...) {
        // After an exception List may still hold the entries added so far.
        return 0;
    }
}

QString TKelRecent::ResolveShortcut(const QString& LinkFile)
{
    QString target, error;
    // The resolver's error text becomes the exception message.
    if (!win::ResolveShellLinkTarget(LinkFile, target, &error))
        throw std::runtime_error(error.toStdString());
    return target;
}

QDateTime TKelRecent::RecentMoment()
{
    // The in-process value comes first; an unparsable stored value gives an invalid moment.
    if (moment().isValid())
        return moment();
    const QString keep = keepFolder();
    if (keep.isEmpty() || !pathutil::FileExists(keep + QStringLiteral("state.ini")))
        return {};
    TIniFile state(keep + QStringLiteral("state.ini"));
    return QDateTime::fromString(state.ReadString(QStringLiteral("Recent"), QStringLiteral("Moment")),
                                 Qt::ISODateWithMs);
}

void TKelRecent::ClearRecent()
{
    const QString recent = recentFolder();
    // Without a Recent folder nothing is recorded, not even the moment.
    if (recent.isEmpty())
        return;
    win::OutputDebugString(recent);
    // Shortcuts still set aside by a run that ended without its clean-up go back first.
    RestoreRecent();
    const QString keep = keepFolder();
    if (keep.isEmpty())
        return;
    // The drive is stored so that RestoreRecent, possibly in a later process, knows which
    // shortcuts belong to the exercise.
    const QString letter = strCurDisk.trimmed();
    moment() = QDateTime::currentDateTimeUtc();
    journal::Record(changekind::RecentShortcuts, QString());
    pathutil::ForceDirectories(keep);
    TIniFile state(keep + QStringLiteral("state.ini"));
    state.WriteString(QStringLiteral("Recent"), QStringLiteral("Moment"),
                      moment().toString(Qt::ISODateWithMs));
    state.WriteString(QStringLiteral("Recent"), QStringLiteral("Drive"), letter);

    QStringList files;
    ListFilesRecursive(recent, files);
    const QString base = pathutil::IncludeTrailingBackslash(recent);
    for (const QString& f : std::as_const(files)) {
        // For example, Recent\x\a.lnk goes to <keep>\aside\x\a.lnk. A failed move is logged and
        // the shortcut stays in place.
        if (onDrive(targetOrEmpty(f), letter)
            && !moveReplacing(f, keep + QStringLiteral("aside\\") + below(f, base)))
            TDM::WriteLog(QStringLiteral("TKelRecent.ClearRecent ERROR: ") + f);
    }
}

bool TKelRecent::RestoreRecent()
{
    const QString keep = keepFolder();
    if (keep.isEmpty() || !pathutil::FileExists(keep + QStringLiteral("state.ini")))
        return true;
    const QString recent = recentFolder();
    if (recent.isEmpty())
        return false;
    const QString base = pathutil::IncludeTrailingBackslash(recent);
    TIniFile state(keep + QStringLiteral("state.ini"));
    const QString letter = state.ReadString(QStringLiteral("Recent"), QStringLiteral("Drive")).trimmed();

    // The exercise's own shortcuts name a drive that goes with the exercise.
    QStringList now;
    ListFilesRecursive(recent, now);
    // Shortcuts to the drive made during the exercise are removed before the kept ones return.
    for (const QString& f : std::as_const(now))
        if (onDrive(targetOrEmpty(f), letter))
            win::DeleteFile(f, true);

    const QString aside = keep + QStringLiteral("aside\\");
    QStringList kept;
    if (pathutil::DirectoryExists(aside))
        ListFilesRecursive(aside, kept);
    bool all = true;
    for (const QString& f : std::as_const(kept)) {
        if (!moveReplacing(f, base + below(f, aside))) {
            TDM::WriteLog(QStringLiteral("TKelRecent.RestoreRecent ERROR: ") + f);
            all = false;
        }
    }
    if (!all)
        return false;
    // Deleting the whole keep folder also removes state.ini, so the next call returns true at
    // once.
    win::DeleteTree(pathutil::ExcludeTrailingBackslash(keep), true, false);
    moment() = QDateTime();
    return true;
}

// List is appended to, not cleared. Empty targets (folders, non-file items) are skipped, and
// shortcut targets may repeat.
void TKelRecent::GetRecentTargets(QStringList& List)
{
    const QString recent = recentFolder();
    if (!recent.isEmpty()) {
        win::OutputDebugString(recent);
        QStringList files;
        ListFilesRecursive(recent, files);
        for (const QString& f : std::as_const(files)) {
            try {
                const QString target = ResolveShortcut(f);
                if (!target.isEmpty())
                    List << target;
            } catch (const std::exception& e) {
                TDM::WriteLog(QStringLiteral("TKelRecent.GetRecentTargets ERROR: ") + f + QStringLiteral(" ")
                              + QString::fromLocal8Bit(e.what()));
            }
        }
    }
    const QDateTime since = RecentMoment();
    // Desktop documents are added only when not already listed (case ignored).
    if (since.isValid())
        for (const QString& doc : win::DesktopRecentDocuments(since))
            if (!List.contains(doc, Qt::CaseInsensitive))
                List << doc;
}

// The target list is cleared and refilled on every call. The key ends with '=', so for question 5
// the old line "5=..." is replaced while "51=..." is kept.
QString RecentDocumentsValue(int questId)
{
    QStringList& targets = RecentTargetList();
    targets.clear();
    TKelRecent::GetRecentTargets(targets);
    QString value;
    QStringList& answers = RecentAnswerList();
    MatchSavedFiles(questId, targets, value, answers);
    const QString key = QString::number(questId) + QLatin1Char('=');
    answers.erase(
        std::remove_if(answers.begin(), answers.end(), [&](const QString& l) { return l.startsWith(key); }),
        answers.end());
    answers << key + value;
    return value;
}
