#pragma once
// The kinds of change an exercise makes, each with the one routine that undoes it. The
// exit clean-up calls these routines for its own run (UndoChange); the recovery at the
// next start calls the same routines for the open entries of a run that was killed.
#include <QString>
#include <QStringList>

namespace changekind {
inline const QString RunDownloadFolder = QStringLiteral("run-download-folder"); // data: the folder
inline const QString RunFiles = QStringLiteral("run-files"); // the program's subjects files
// The question's folder in the temporary folder, where the material is unpacked before
// it is copied into the program and practice folders.
inline const QString TempQuestionFolder = QStringLiteral("temp-question-folder"); // data: the folder
inline const QString ExamineeFolder = QStringLiteral("examinee-folder"); // data: the folder
inline const QString VirtualDrive = QStringLiteral("virtual-drive"); // data: the letter
inline const QString Program = QStringLiteral("program"); // data: its image name
// A started program with everything it started: image name, LF, session, LF, the
// leader's start mark (see ProgramGroupData).
inline const QString ProgramGroup = QStringLiteral("program-group");
// The folder of the started programs' per-exercise state (a private office profile).
inline const QString ProgramInstances = QStringLiteral("program-instances"); // data: the folder
inline const QString Favorites = QStringLiteral("favorites"); // data: favourites folder, LF, backup folder
inline const QString TypedUrls = QStringLiteral("typed-urls"); // data: the key as it was (JSON)
inline const QString Proxy = QStringLiteral("proxy"); // data: the two values as they were (JSON)
inline const QString MailAccounts = QStringLiteral("mail-accounts"); // data: accounts and store root (JSON)
inline const QString PhotoshopPreferences = QStringLiteral(
    "photoshop-preferences"); // kept aside in %appdata%
inline const QString RecentShortcuts = QStringLiteral("recent-shortcuts"); // set aside in %appdata%
} // namespace changekind

// The data of a ProgramGroup entry, and back (false for data of another form).
QString ProgramGroupData(const QString& image, qint64 session, quint64 leaderStart);
bool ParseProgramGroupData(const QString& data, QString* image, qint64* session, quint64* leaderStart);

// Undoes one change through the routine of its kind; on success the matching open
// entries of this process are closed. False when the kind is unknown or the undo failed
// (the entry stays open for the next start).
bool UndoChange(const QString& kind, const QString& data);

// Undoes, newest first, the open entries of runs that no longer run (the single-instance
// mutex is held by the caller, so no other exercise is under way), closes each that was
// undone and keeps the others open. Also removes what a killed writer left beside the
// registry hives and Config.ini. Each step is a line of the report.
struct TRecoveryReport {
    int undone = 0;
    int kept = 0;
    QStringList lines;
};
// The examinee folder of a killed run is not emptied (the student's saved documents are
// in it) but set aside as <root>恢复\<examinee number>\, where the last few are kept.
TRecoveryReport RecoverStrandedChanges();

constexpr int kKeptInterruptedRuns = 3;
// The folder an examinee folder ("D:\StuExamData\20240501101500\") is set aside as.
QString SetAsideFolderOf(const QString& examineeFolder);
// Moves the examinee folder there (when it holds any file) and removes the oldest set
// aside folders beyond kKeptInterruptedRuns. setAside receives the folder ("" when
// there was nothing to keep). False when the folder could not be moved.
bool SetAsideExamineeFolder(const QString& examineeFolder, QString* setAside);
// The folders this process's recovery set aside, once (the start tells the student).
QStringList TakeSetAsideFolders();
