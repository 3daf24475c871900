#pragma once
// The kinds of change an exercise makes, each with the one routine that undoes it. The
// exit clean-up calls these routines for its own run (UndoChange); the recovery at the
// next start calls the same routines for the open entries of a run that was killed.
#include <QString>
#include <QStringList>

#include "platform/WinProcess.h"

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
// leader's mark (see ProgramGroupData); before the start an intent of that program
// (see RecordProgramStart).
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

// The data of a ProgramGroup entry, and back (false for data of another form, an intent
// among them). The form with the leader's start alone is of a session that this process
// started in this boot (the mark gets this boot and this user).
QString ProgramGroupData(const QString& image, const win::ProcessGroup& group);
QString ProgramGroupData(const QString& image, qint64 session, quint64 leaderStart);
bool ParseProgramGroupData(const QString& data, QString* image, win::ProcessGroup* group);

// A started program is journaled in two steps, so that a kill between its start and its
// entry leaves nothing that no recovery ends. Before the start, RecordProgramStart
// records an intent (the image name, the run's instance folder and the run's mark) and
// returns its data; once the program runs, CompleteProgramStart records its session
// (when the pid leads one) and closes the intent. An intent left open by a kill ends, at
// the recovery, what the platform started for that run (the processes that carry the
// run's instance folder, of this user, started in the run's boot after the run); of
// another boot it is closed without ending anything.
QString RecordProgramStart(const QString& image);
void CompleteProgramStart(const QString& intent, qint64 pid);
QString ProgramStartData(const QString& image, const QString& instanceDir, const win::ProcessMark& run);
bool ParseProgramStartData(const QString& data, QString* image, QString* instanceDir, win::ProcessMark* run);

// The folders that the entries of a kind may name (a row elsewhere is refused): the run
// download folders are in RunDownloadRoot, the unpacked material in TempQuestionRoot,
// the examinee folders, the favourites backup and the drive mappings in an ExamRoots
// folder, the instance folders in InstancesRoot. Windows paths with trailing backslash.
QString RunDownloadRoot();
QString TempQuestionRoot();
QStringList ExamRoots();
QString InstancesRoot();
// Why an entry of the kind may not be acted on ("" when it may): a path outside the
// root of its kind, through a link, through another drive letter (Z:, which maps the
// host's "/"), with ".." or "."; a drive letter that is not a mapping of this client.
QString ChangeRefusal(const QString& kind, const QString& data);

// Undoes one change through the routine of its kind; on success the matching open
// entries of this process are closed. False when the kind is unknown or the undo failed
// (the entry stays open for the next start), and when the change is refused
// (ChangeRefusal; the entry is closed and the refusal logged, nothing is done).
bool UndoChange(const QString& kind, const QString& data);

// Undoes, newest first, the open entries of runs that no longer run (the single-instance
// mutex is held by the caller, so no other exercise is under way), closes each that was
// undone and keeps the others open. Also removes what a killed writer left beside the
// registry hives and Config.ini. Each step is a line of the report. An entry that ends
// processes (a program, a program group) of another boot or user, or of an older
// journal whose marks have no boot, is closed without ending anything; an entry that
// ChangeRefusal refuses is closed without change. A prefix of another user (the
// recovery runs with the rights of whoever started it) is not touched at all.
struct TRecoveryReport {
    int undone = 0;
    int kept = 0;
    int closed = 0; // closed without acting: of another boot, or refused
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
