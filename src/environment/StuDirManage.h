#pragma once
// The virtual drive, the examinee folders of a run, and the copy and delete routines.
#include <QString>
#include <QStringList>

bool PickFreeDrive(QString& letter);
bool SubstCreate(QChar letter, const QString& path);
bool SubstDelete(QChar letter);
QString SubstQuery(QChar letter);
void RemoveVirtualDrive(const QString& letterText);
bool CreateDisk(const QString& strDir);
int RunAndWait(const QString& commandLine, int showWindow);
bool AdjustPath(QString& path);
bool DoRemoveDir(const QString& dir);
bool DoCopyDir(const QString& source, const QString& target);
void CopyDirTree(const QString& source, const QString& target);
bool CopyFileRetry(const QString& source, const QString& target);
bool CopyDirFlat(const QString& source, const QString& target);
bool DoCopyFileByExt(const QString& sourceDir, const QString& targetDir, const QString& pattern);
bool ShellCopyFolder(const QString& source, const QString& target);
bool DeleteDirTree(const QString& dir, bool removeRoot, bool keepFiles);
// Empties the program's subjects folder and removes its browser picture folder: the
// files a run puts into the program folder.
bool DeleteRunFiles();
bool DelTemp();

// Room for copies of bytes each in the given folders (Windows paths). Every drive is
// asked for all of them and a reserve (CopiesReserveBytes(), 64 MiB: the answers, the
// log and the answer archive still fit), since drives may share a disk. ok when each
// has room; else the first folder that lacks it, what it needs and what is free there
// (-1: its drive is not ready).
qint64& CopiesReserveBytes();
struct TRoomForCopies {
    bool ok = true;
    QString folder;
    qint64 needed = 0;
    qint64 free = 0;
};
TRoomForCopies RoomForCopies(const QStringList& folders, qint64 bytesEach);
