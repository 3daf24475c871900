#pragma once
// Recent-documents support: a recent-documents question (operation type 28) starts no
// software; the student opens and saves documents with the programs of the machine,
// and the answer names the expected documents that the user's recent documents show.
// They are the shortcuts of the Recent folder, and where the desktop keeps its own
// list (the XDG list on Linux) the documents it gained since the exercise started.
//
// ClearRecent sets aside only the shortcuts that would count as this exercise's work
// (those to documents on the exercise's drive) and remembers the moment of the start;
// RestoreRecent puts the set-aside shortcuts back at the end. Nothing else of the
// user's recent documents is changed.
#include <QDateTime>
#include <QString>
#include <QStringList>

class TKelRecent {
public:
    // Sets aside the Recent shortcuts to documents of the exercise's drive and
    // remembers the moment (for the desktop's list).
    static void ClearRecent();
    // Appends the file targets of the Recent shortcuts (sub-folders included) and the
    // documents of the desktop's list recorded since ClearRecent. An unreadable
    // shortcut is skipped with a log line.
    static void GetRecentTargets(QStringList& List);
    // The file target of a shortcut; "" for a link to a folder or to a non-file item.
    // Throws std::runtime_error when the file is not a readable shortcut.
    static QString ResolveShortcut(const QString& LinkFile);
    // Appends every file below Folder with its full path; the number of lines in List,
    // 0 when the folder cannot be searched (logged).
    static int ListFilesRecursive(const QString& Folder, QStringList& List);

    // The moment ClearRecent remembered (invalid when it did not run).
    static QDateTime RecentMoment();
    // Puts the shortcuts that ClearRecent set aside back and removes the shortcuts to
    // documents of the exercise's drive made since; true when nothing is left aside.
    static bool RestoreRecent();
};

// The two process-wide lists of the toolbar: the recent targets and the stored answers
// (name=value, by question id) that the recent-documents answer builds on.
QStringList& RecentTargetList();
QStringList& RecentAnswerList();

// The answer value of a recent-documents question: the expected files (question id +
// "|" + name) found among the recent targets, joined with "<>"; stored in the answer
// list under the question id.
QString RecentDocumentsValue(int questId);
