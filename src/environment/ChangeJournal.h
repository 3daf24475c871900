#pragma once
// The change journal: what an exercise changes on this machine (the virtual drive, the
// folders of the run, the programs it starts, the browser and mail settings, ...) is
// recorded here before the change is made, and the entry is closed once the change has
// been undone. A run that was killed leaves open entries, which the next start undoes
// (see ChangeRecovery.h).
//
// The journal is one append-only file of lines, each written in one piece, forced to the
// disk and carrying its own checksum; a line that a kill tore apart fails its checksum
// and is ignored. Processes take turns through a lock file beside it. When no entry is
// open any more the file is emptied.
#include <QList>
#include <QString>

#include "platform/WinProcess.h"

struct TChangeEntry {
    QString id; // unique across runs
    qint64 pid = 0; // the process that made the change
    // and its mark (tells it apart from a reused pid, also after a reboot): the start
    // time, the boot ("" for an entry of an older journal, which recorded the start
    // alone) and the owner.
    quint64 processStart = 0;
    QString processBoot;
    qint64 processOwner = -1;
    QString kind; // a kind of ChangeRecovery.h
    QString data; // what the undo needs (a folder, a drive letter, ...)

    win::ProcessMark processMark() const { return {processStart, processBoot, processOwner}; }
};

namespace journal {

// Windows path of the journal file.
QString JournalFile();

// Records a change of this process before it is made. False when the entry could not
// be written (the change still goes on; the exit clean-up undoes it as before).
bool Record(const QString& kind, const QString& data);

// Closes the open entries of this process with that kind and data.
void Close(const QString& kind, const QString& data);

// Closes one entry (of any process).
void CloseEntry(const QString& id);

// The open entries of every run, oldest first.
QList<TChangeEntry> OpenEntries();

// Whether the process that made the entry still runs.
bool OwnerAlive(const TChangeEntry& e);
// Whether this process made the entry.
bool IsOwn(const TChangeEntry& e);
// Whether the entry was made in the boot the system runs in now by a process of this
// user. An entry of an older journal (its mark has no boot) counts as of another boot.
bool OfThisBootAndUser(const TChangeEntry& e);

// Encodes and decodes one journal line (without its line end); decoding fails for a
// line whose checksum does not match.
QByteArray EncodeLine(const QByteArray& payload);
bool DecodeLine(const QByteArray& line, QByteArray* payload);

} // namespace journal
