/*
 * Manages the image program's preferences file and history log for the exercises. Before a
 * prepared preferences file from the program folder's pslogfst folder is copied over the user's
 * own, the user's state is kept under %appdata%\Pravik\PhotoshopPrefs. A marker file there means
 * "installed": it makes the backup happen only once and tells the restore what to undo. The
 * history functions use automation to point the program's log at a question's history file,
 * gathering older log text into a side file. TStartPhotoShop sets the same log options on a new
 * instance, on its own thread.
 */
#include "environment/uPhotoshopFunc.h"

#include <QCoreApplication>
#include <QFile>
#include <optional>

#include "common/KelPubLib.h"
#include "common/PathUtils.h"
#include "common/Prompts.h"
#include "environment/ChangeJournal.h"
#include "environment/ChangeRecovery.h"
#include "environment/StartApp.h"
#include "environment/unDMDB.h"
#include "platform/WinAutomation.h"
#include "platform/WinFiles.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "platform/WinShell.h"

namespace {

const QString kSettingsFolder = QStringLiteral("\\Adobe\\Adobe Photoshop CS3\\Adobe Photoshop CS3 Settings");
const QString kPrefsName = QStringLiteral("\\Adobe Photoshop CS3 Prefs.psp");

// The image program's preferences file and the place where the user's own file waits
// while the prepared one is installed, all under the application-data folder A:
// A + "\Pravik\PhotoshopPrefs\" holds "installed", the mark of an installation, and
// "user.psp", the user's file (absent when the user had none).
struct TPreferencesPaths {
    // The file the image program reads: A + kSettingsFolder + kPrefsName.
    QString prefs;
    QString folder;
    // Only the existence of this file is checked; RestoreUserPreferences acts only while it is
    // there.
    QString marker;
    QString saved;
};

// The paths; nothing when %appdata% cannot be read.
std::optional<TPreferencesPaths> preferencesPaths()
{
    bool ok = false;
    const QString a = win::GetEnvironmentVariable(QStringLiteral("appdata"), &ok);
    if (!ok)
        return std::nullopt;
    const QString folder = a + QStringLiteral("\\Pravik\\PhotoshopPrefs\\");
    return TPreferencesPaths{a + kSettingsFolder + kPrefsName, folder, folder + QStringLiteral("installed"),
                             folder + QStringLiteral("user.psp")};
}

// The folder that holds the prepared "psp_<letter>.psp" files.
QString programPslogfst() { return win::ProgramDir() + QStringLiteral("pslogfst\\"); }

// The drive letter of the StuExamData root.
QString rootLetter() { return RunContext().folders.StuExamDataRoot.trimmed().left(1); }

// Both paths go into the message, so a failed backup and a failed copy look the same to the user.
void copyFailed(const QString& source, const QString& dest)
{
    AppMessageBox(QStringLiteral("TPhotoShopSet.InitPsPFile 复制文件失败 sourc:") + source
                      + QStringLiteral(",dest:") + dest,
                  kPromptTitle);
}

// Copies a prepared file over the user's preferences, after keeping the user's file.
bool installPrepared(const QString& source, const QString& prefs)
{
    // The backup runs first, so a failure there leaves the user's file untouched.
    if (!TPhotoShopSet::BackupUserPreferences() || !win::CopyFile(source, prefs, false)) {
        copyFailed(source, prefs);
        return false;
    }
    return true;
}

// The lines of a file as bytes, as a string list reads them: a line ends at CR LF, at
// a lone CR or at a lone LF; the last line without end counts.
QList<QByteArray> fileLines(const QString& winPath)
{
    // For example, "a\r\nb\rc\n" gives a, b, c; "a\n\n" gives "a" and ""; an empty or unreadable
    // file gives no lines.
    QFile f(win::toHost(winPath));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = f.readAll();
    QList<QByteArray> lines;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype start = i;
        while (i < text.size() && text.at(i) != '\r' && text.at(i) != '\n')
            ++i;
        lines << text.mid(start, i - start);
        // CR LF is taken as one line end. LF CR counts as two, so "a\n\rb" gives a, "", b.
        if (i < text.size() && text.at(i) == '\r')
            ++i;
        if (i < text.size() && text.at(i) == '\n')
            ++i;
    }
    return lines;
}

// An existing file is left as it is, not truncated; only a missing file is created empty.
bool createEmpty(const QString& winPath)
{
    if (pathutil::FileExists(winPath))
        return true;
    return win::WriteFileAtomic(winPath, QByteArray());
}

} // namespace

// ---------------------------------------------------------------------------
// The preferences

QString TPhotoShopSet::PreferencesFile()
{
    const auto p = preferencesPaths();
    return p ? p->prefs : QString();
}

bool TPhotoShopSet::PreferencesInstalled()
{
    // Installed means the marker exists, whether or not the prefs file itself is there.
    const auto p = preferencesPaths();
    return p && pathutil::FileExists(p->marker);
}

bool TPhotoShopSet::BackupUserPreferences()
{
    const auto p = preferencesPaths();
    if (!p)
        return false;
    // Once the marker exists, the prefs file may already be the prepared one, so backing up again
    // would lose the user's file.
    if (pathutil::FileExists(p->marker))
        return true; // the user's state is kept already (a second installation)
    if (!pathutil::ForceDirectories(p->folder))
        return false;
    // A stale user.psp is removed so that a missing saved file reliably means the user had no
    // preferences.
    win::DeleteFile(p->saved, true);
    if (pathutil::FileExists(p->prefs) && !win::CopyFile(p->prefs, p->saved, false))
        return false;
    // Journaled before the marker is written, so a run that stops here still leaves an open
    // PhotoshopPreferences entry.
    journal::Record(changekind::PhotoshopPreferences, QString());
    return win::WriteFileAtomic(p->marker, QByteArray("1\r\n"));
}

bool TPhotoShopSet::RestoreUserPreferences()
{
    const auto p = preferencesPaths();
    if (!p)
        return false;
    // No marker means nothing was installed, so there is nothing to undo.
    if (!pathutil::FileExists(p->marker))
        return true;
    const QString& prefs = p->prefs;
    const QString& saved = p->saved;
    bool back = false;
    // The settings folder is recreated in case it was removed, before the user's file is copied
    // back.
    if (pathutil::FileExists(saved)) {
        pathutil::ForceDirectories(pathutil::ExtractFilePath(prefs));
        back = win::CopyFile(saved, prefs, false);
    } else {
        // The user had no preferences: the prepared file is deleted, and an already absent file
        // counts as restored.
        back = !pathutil::FileExists(prefs) || win::DeleteFile(prefs, true);
    }
    // Marker and saved file stay, so a later call can retry the restore.
    if (!back) {
        TDM::WriteLog(QStringLiteral("TPhotoShopSet.RestoreUserPreferences ERROR: ") + prefs);
        return false;
    }
    // Deleted in this order; the folder can only go once it is empty.
    win::DeleteFile(saved, true);
    win::DeleteFile(p->marker, true);
    win::RemoveDirectory(pathutil::ExcludeTrailingBackslash(p->folder));
    return true;
}

// The environment variable is read here rather than through preferencesPaths so its failure can be
// shown to the user. For example, with the root "D:\StuExamData", l is "D", the file tried first
// is "<program>\pslogfst\psp_D.psp" and the log folder is "D:\pslogfst".
bool TPhotoShopSet::InitPsPFile()
{
    bool ok = false;
    const QString a = win::GetEnvironmentVariable(QStringLiteral("appdata"), &ok);
    if (!ok) {
        AppMessageBox(QStringLiteral("TPhotoShopSet.InitPsPFile 获取环境变量%appdata%失败"), kPromptTitle);
        return false;
    }
    const QString settings = a + kSettingsFolder;
    pathutil::ForceDirectories(settings);
    const QString prefs = settings + kPrefsName;

    const QString l = rootLetter();
    const QString own = programPslogfst() + QStringLiteral("psp_") + l + QStringLiteral(".psp");
    // An empty root gives an empty letter, which skips straight to the scan.
    if (!l.isEmpty() && pathutil::FileExists(own)) {
        if (!installPrepared(own, prefs))
            return false;
        const QString logFolder = l + QStringLiteral(":\\pslogfst");
        pathutil::ForceDirectories(logFolder);
        // A ps.txt left from an earlier run is removed.
        win::DeleteFile(logFolder + QStringLiteral("\\ps.txt"), true);
        return true;
    }

    QStringList names;
    FindFilesByExt(programPslogfst(), QStringLiteral(".psp"), names);
    for (const QString& name : std::as_const(names)) {
        // Only prepared files of the folder itself, named "psp_" + letter + ".psp": the
        // listing also holds names of sub-folders and shorter names.
        if (name.size() != 9 || !name.startsWith(QStringLiteral("psp_"), Qt::CaseInsensitive)
            || !name.at(4).isLetter() || name.at(4).unicode() > 0x7f
            || !pathutil::FileExists(programPslogfst() + name))
            continue;
        // For example, "psp_e.psp" gives "E" and the log folder "E:\pslogfst".
        const QString d = name.mid(4, 1).toUpper();
        const QString logFolder = d + QStringLiteral(":\\pslogfst");
        pathutil::ForceDirectories(logFolder);
        // On a missing drive the folder cannot be created, so that file is skipped and the next
        // candidate is tried.
        if (!pathutil::DirectoryExists(logFolder))
            continue;
        // The first fitting file wins; a failed install ends the scan.
        if (!installPrepared(programPslogfst() + name, prefs))
            return false;
        win::DeleteFile(logFolder + QStringLiteral("\\ps.txt"), true);
        return true;
    }
    // Reached when no prepared file fits; no message box is shown on this path.
    return false;
}

void TPhotoShopSet::DeletePspFile()
{
    bool ok = false;
    // Only whether the variable can be read matters; its value is not used.
    win::GetEnvironmentVariable(QStringLiteral("appdata"), &ok);
    if (!ok) {
        AppMessageBox(QStringLiteral("TPhotoShopSet.DeletePspFile 获取环境变量%appdata%失败"), kPromptTitle);
        return;
    }
    // Photoshop goes back to the user's own preferences (or to its defaults when the
    // user had none).
    RestoreUserPreferences();
}

// Recursive. Only bare names are appended, so a name found in a sub-folder can match no file in
// Folder itself; InitPsPFile checks for that.
void TPhotoShopSet::FindFilesByExt(const QString& Folder, const QString& Ext, QStringList& List)
{
    const QString dir = pathutil::IncludeTrailingBackslash(Folder);
    for (const win::FindEntry& e : win::FindFiles(dir, QStringLiteral("*"))) {
        // Linked folders are not walked.
        if (win::IsLink(dir + e.name))
            continue;
        if (e.isDir)
            FindFilesByExt(dir + e.name, Ext, List);
        else if (pathutil::ExtractFileExt(e.name).compare(Ext, Qt::CaseInsensitive) == 0)
            List << e.name;
    }
}

// ---------------------------------------------------------------------------
// The history log

bool TPhotoShopSet::AppendHistory(const QString& Source, const QString& Target)
{
    if (!pathutil::FileExists(Source))
        return false;
    // A copy left behind by an earlier run is replaced: the lines come from the source.
    const QString copy = pathutil::ExtractFilePath(Target) + QStringLiteral("ps3.sif");
    // The result of the copy is not checked; the FileExists test below decides.
    win::CopyFile(Source, copy, false);
    // Target must exist so that fileLines can read it.
    createEmpty(Target);
    if (pathutil::FileExists(copy)) {
        // Target's lines come first, then Source's, each ended with CR LF. For example, Target
        // "a\r\n" and Source "b" give "a\r\nb\r\n".
        QList<QByteArray> lines = fileLines(Target);
        lines += fileLines(copy);
        QByteArray text;
        for (const QByteArray& l : std::as_const(lines))
            text += l + "\r\n";
        win::WriteFileAtomic(Target, text);
        win::DeleteFile(copy, true);
    }
    // Also true when the copy failed and nothing was appended.
    return true;
}

void TPhotoShopSet::RecordPsHistory(const QString& HistFile, QString& ErrText)
{
    // Only a running process is attached to; a new one is never created here.
    if (!win::IsProcessRunning(QStringLiteral("Photoshop.exe"))) {
        ErrText = QStringLiteral("Photoshop未启动");
        return;
    }
    win::HRESULT hr = win::S_OK;
    const win::OleObjectPtr photo = win::GetActiveObject(kPhotoshopProgId, &hr);
    // A failed call and a null object are reported separately.
    if (hr != win::S_OK) {
        ErrText = QStringLiteral("Call GetActiveObject 失败！");
        return;
    }
    if (!photo) {
        ErrText = QStringLiteral("Photo Is Null ！");
        return;
    }
    QString current;
    try {
        // Each log option is written only when its current value differs.
        if (!photo->Get(QStringLiteral("Preferences.UseHistoryLog")).toBool())
            photo->Set(QStringLiteral("Preferences.UseHistoryLog"), true);
        if (photo->Get(QStringLiteral("Preferences.SaveLogItems")).toInt() != 3)
            photo->Set(QStringLiteral("Preferences.SaveLogItems"), 3);
        if (photo->Get(QStringLiteral("Preferences.EditLogItems")).toInt() != 3)
            photo->Set(QStringLiteral("Preferences.EditLogItems"), 3);
        current = photo->Get(QStringLiteral("Preferences.SaveLogItemsFile")).toString();
    } catch (const win::EOleError& e) {
        ErrText = QStringLiteral(" 异常 ") + e.Message;
        // After an exception the current log is treated as unknown, and the re-pointing below
        // still runs.
        current.clear();
    }
    // Already logging to HistFile (case ignored): nothing changes and ErrText stays as it is.
    if (!current.isEmpty() && current.compare(HistFile, Qt::CaseInsensitive) == 0)
        return;
    // Side file: pshis.sif in HistFile's folder collects earlier log text.
    const QString side = pathutil::ExtractFilePath(HistFile) + QStringLiteral("pshis.sif");
    // Text already in HistFile is copied into the side file before the program is pointed at it.
    if (pathutil::FileExists(HistFile))
        AppendHistory(HistFile, side);
    try {
        createEmpty(HistFile);
        photo->Set(QStringLiteral("Preferences.SaveLogItemsFile"), HistFile);
    } catch (const win::EOleError& e) {
        ErrText = QStringLiteral(" 异常 ") + e.Message;
    }
    // The log the program wrote before the switch is also appended to the side file.
    if (!current.isEmpty() && pathutil::FileExists(current))
        AppendHistory(current, side);
}

// ---------------------------------------------------------------------------
// TStartPhotoShop

TStartPhotoShop::TStartPhotoShop(const QString& HistFile) : TSoftwareStartThread(20000), FHistFile(HistFile)
{
    // Set on the calling thread before the worker starts.
    RunContext().programs.ProgramToClose = JournalProgram(QStringLiteral("PhotoShop.exe"));
    // Copied at construction; run() reads only this member.
    FVersionCode = RunContext().check.VersionCode;
}

// Allocated on the heap and started at once; the constructor runs on the caller's thread.
void TStartPhotoShop::Start(const QString& HistFile) { (new TStartPhotoShop(HistFile))->start(); }

// The thread ends before the members that it reads go.
TStartPhotoShop::~TStartPhotoShop() { wait(); }

void TStartPhotoShop::run()
{
    try {
        // The history file exists before the program is pointed at it.
        createEmpty(FHistFile);
        const win::OleObjectPtr photo = win::CreateOleObject(kPhotoshopProgId);
        photo->Set(QStringLiteral("Visible"), true);
        photo->Set(QStringLiteral("Preferences.UseHistoryLog"), true);
        photo->Set(QStringLiteral("Preferences.SaveLogItems"), 3);
        // EditLogItems is 2, or 3 when the version code is "121".
        photo->Set(QStringLiteral("Preferences.EditLogItems"), 2);
        if (FVersionCode == QLatin1String("121"))
            photo->Set(QStringLiteral("Preferences.EditLogItems"), 3);
        photo->Set(QStringLiteral("Preferences.SaveLogItemsFile"), FHistFile);
    } catch (const win::EOleError& e) {
        // Photoshop could not be started or set: the student sees no Photoshop, the
        // log says why.
        TDM::WriteLog(QStringLiteral("TStartPhotoShop.Execute ERROR: ") + e.Message);
    } catch (const std::exception& e) {
        TDM::WriteLog(QStringLiteral("TStartPhotoShop.Execute ERROR: ") + QString::fromLocal8Bit(e.what()));
    }
}
