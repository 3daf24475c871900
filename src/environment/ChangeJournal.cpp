#include "environment/ChangeJournal.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>

#include <atomic>

#include "platform/WinFiles.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "platform/WinShell.h"

namespace journal {

namespace {

// Line: 8 hex digits of the payload's checksum, a blank, the payload. Payloads:
//   open <TAB> id <TAB> pid <TAB> process mark <TAB> kind <TAB> data (Base64 of UTF-8)
//   close <TAB> id
// The process mark is "start/boot/owner" (win::ProcessMarkText); an older journal wrote
// the start alone, which reads as a mark of no boot that runs.
QByteArray checksum(const QByteArray& payload)
{
    return QCryptographicHash::hash(payload, QCryptographicHash::Sha1).toHex().left(8);
}

QString lockFile() { return JournalFile() + QStringLiteral(".lock"); }

QByteArray readAll()
{
    QFile f(win::toHost(JournalFile()));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The open entries of the journal's text.
QList<TChangeEntry> parse(const QByteArray& text)
{
    QList<TChangeEntry> open;
    for (const QByteArray& line : text.split('\n')) {
        QByteArray payload;
        if (!DecodeLine(line, &payload))
            continue;
        const QList<QByteArray> f = payload.split('\t');
        if (f.value(0) == "open" && f.size() == 6) {
            TChangeEntry e;
            e.id = QString::fromUtf8(f[1]);
            e.pid = f[2].toLongLong();
            const win::ProcessMark mark = win::ParseProcessMark(QString::fromLatin1(f[3]));
            e.processStart = mark.start;
            e.processBoot = mark.boot;
            e.processOwner = mark.owner;
            e.kind = QString::fromUtf8(f[4]);
            e.data = QString::fromUtf8(QByteArray::fromBase64(f[5]));
            open.append(e);
        } else if (f.value(0) == "close" && f.size() == 2) {
            const QString id = QString::fromUtf8(f[1]);
            open.removeIf([&](const TChangeEntry& e) { return e.id == id; });
        }
    }
    return open;
}

// With the lock held. A line torn by a kill has no line end: the new line then starts
// on a line of its own.
bool append(const QByteArray& payload)
{
    QFile f(win::toHost(JournalFile()));
    bool torn = false;
    if (f.open(QIODevice::ReadOnly) && f.size() > 0 && f.seek(f.size() - 1)) {
        char last = '\n';
        torn = f.getChar(&last) && last != '\n';
    }
    f.close();
    return win::AppendFileDurably(JournalFile(), (torn ? "\n" : "") + EncodeLine(payload) + '\n');
}

// With the lock held: closes the ids and empties the journal when nothing stays open.
void closeLocked(const QStringList& ids)
{
    for (const QString& id : ids)
        append("close\t" + id.toUtf8());
    if (parse(readAll()).isEmpty())
        win::WriteFileAtomic(JournalFile(), QByteArray());
}

// A switch for the kill tests: PRAVIK_FAULT_KILL_AT_CHANGE=n ends this process at once,
// as a power loss would, before the n-th change of the run is recorded (so the changes
// 1 to n-1 have been made).
void faultKillPoint()
{
    static std::atomic<int> count{0};
    static const int at = qEnvironmentVariableIntValue("PRAVIK_FAULT_KILL_AT_CHANGE");
    if (at > 0 && ++count == at)
        win::TerminateProcess(win::GetCurrentProcessId(), 9);
}

} // namespace

QString JournalFile()
{
    QString folder = win::GetSpecialFolder(win::CSIDL_APPDATA);
    if (folder.isEmpty()) // a damaged profile: the prefix's own drive C:
        folder = QStringLiteral("C:\\ProgramData");
    return folder + QStringLiteral("\\Pravik\\changes.journal");
}

QByteArray EncodeLine(const QByteArray& payload) { return checksum(payload) + ' ' + payload; }

bool DecodeLine(const QByteArray& line, QByteArray* payload)
{
    const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
    if (l.size() < 10 || l.at(8) != ' ')
        return false;
    const QByteArray p = l.mid(9);
    if (checksum(p) != l.left(8))
        return false;
    *payload = p;
    return true;
}

bool Record(const QString& kind, const QString& data)
{
    faultKillPoint();
    static std::atomic<int> serial{0};
    const qint64 pid = win::GetCurrentProcessId();
    const win::ProcessMark mark = win::GetProcessMark(pid);
    const QString id = QStringLiteral("%1.%2.%3").arg(pid).arg(mark.start).arg(++serial);
    const QByteArray payload = "open\t" + id.toUtf8() + '\t' + QByteArray::number(pid) + '\t'
        + win::ProcessMarkText(mark).toLatin1() + '\t' + kind.toUtf8() + '\t' + data.toUtf8().toBase64();
    bool ok = false;
    win::WithFileLock(lockFile(), [&] { ok = append(payload); });
    return ok;
}

void Close(const QString& kind, const QString& data)
{
    win::WithFileLock(lockFile(), [&] {
        QStringList ids;
        for (const TChangeEntry& e : parse(readAll()))
            if (IsOwn(e) && e.kind == kind && e.data == data)
                ids.append(e.id);
        if (!ids.isEmpty())
            closeLocked(ids);
    });
}

void CloseEntry(const QString& id)
{
    win::WithFileLock(lockFile(), [&] { closeLocked({id}); });
}

QList<TChangeEntry> OpenEntries()
{
    QList<TChangeEntry> open;
    win::WithFileLock(lockFile(), [&] { open = parse(readAll()); });
    return open;
}

bool OwnerAlive(const TChangeEntry& e) { return win::IsMarkedProcessAlive(e.pid, e.processMark()); }

bool IsOwn(const TChangeEntry& e)
{
    static const qint64 self = win::GetCurrentProcessId();
    static const win::ProcessMark mark = win::GetProcessMark(self);
    return e.pid == self && e.processMark() == mark;
}

bool OfThisBootAndUser(const TChangeEntry& e)
{
    return !e.processBoot.isEmpty() && e.processBoot == win::CurrentBootId()
        && e.processOwner == win::CurrentUserId();
}

} // namespace journal
