// The shell link format: a 76-byte header (size 0x4C, the class id
// {00021401-0000-0000-C000-000000000046}, the link flags, the target's attributes,
// times, size, icon, show command, hot key), then when flagged the LinkTargetIDList
// (a 16-bit size and the item ids) and the LinkInfo (its size, header size, flags,
// the offsets of VolumeID, LocalBasePath, CommonNetworkRelativeLink and
// CommonPathSuffix, and with a header of 0x24 bytes or more the Unicode offsets).
#include "platform/WinShellLink.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

#include "platform/Ansi.h"
#include "platform/WinFiles.h"
#include "platform/WinPaths.h"

namespace win {

namespace {

constexpr quint32 kHeaderSize = 0x4C;
constexpr quint32 HasLinkTargetIDList = 0x1;
constexpr quint32 HasLinkInfo = 0x2;
constexpr quint32 VolumeIDAndLocalBasePath = 0x1;
constexpr quint32 kAttributeDirectory = 0x10;
constexpr quint32 kAttributeArchive = 0x20;
constexpr int kMaxLinkSize = 1 << 20;

const QByteArray& linkClsid()
{
    static const QByteArray id = QByteArray::fromHex("0114020000000000c000000000000046");
    return id;
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

quint32 u32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 u16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }

// A zero-terminated ANSI text at a position inside [from, end).
bool ansiAt(const QByteArray& b, qsizetype at, qsizetype end, QString& out)
{
    if (at < 0 || at >= end)
        return false;
    const qsizetype nul = b.indexOf('\0', at);
    if (nul < 0 || nul >= end)
        return false;
    out = fromAnsi(b.mid(at, nul - at));
    return true;
}

bool unicodeAt(const QByteArray& b, qsizetype at, qsizetype end, QString& out)
{
    if (at < 0 || at >= end)
        return false;
    out.clear();
    for (qsizetype p = at; p + 1 < end; p += 2) {
        const char16_t c = u16(b, p);
        if (c == 0)
            return true;
        out += QChar(c);
    }
    return false;
}

void put32(QByteArray& b, quint32 v)
{
    char x[4];
    qToLittleEndian(v, x);
    b.append(x, 4);
}

void put16(QByteArray& b, quint16 v)
{
    char x[2];
    qToLittleEndian(v, x);
    b.append(x, 2);
}

} // namespace

bool ReadShellLink(const QString& linkFile, ShellLinkData& data, QString* error)
{
    data = {};
    QFile f(toHost(linkFile));
    if (toHost(linkFile).isEmpty() || !f.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot open ") + linkFile);
    const QByteArray b = f.read(kMaxLinkSize + 1);
    if (b.size() > kMaxLinkSize)
        return fail(error, QStringLiteral("too large"));
    if (b.size() < qsizetype(kHeaderSize) || u32(b, 0) != kHeaderSize || b.mid(4, 16) != linkClsid())
        return fail(error, QStringLiteral("not a shell link"));
    const quint32 flags = u32(b, 20);
    data.directory = (u32(b, 24) & kAttributeDirectory) != 0;
    qsizetype pos = kHeaderSize;
    if (flags & HasLinkTargetIDList) {
        if (pos + 2 > b.size())
            return fail(error, QStringLiteral("item id list cut off"));
        pos += 2 + u16(b, pos);
        if (pos > b.size())
            return fail(error, QStringLiteral("item id list cut off"));
    }
    if (!(flags & HasLinkInfo))
        return true; // no file-system path (a shell item)
    if (pos + 0x1C > b.size())
        return fail(error, QStringLiteral("link info cut off"));
    const quint32 infoSize = u32(b, pos);
    const quint32 infoHeader = u32(b, pos + 4);
    const quint32 infoFlags = u32(b, pos + 8);
    const qsizetype end = pos + infoSize;
    if (infoSize < 0x1C || end > b.size() || infoHeader < 0x1C || infoHeader > infoSize)
        return fail(error, QStringLiteral("link info damaged"));
    if (!(infoFlags & VolumeIDAndLocalBasePath))
        return true; // a network path only: no local target
    QString base, suffix;
    bool ok = false;
    if (infoHeader >= 0x24) {
        ok = unicodeAt(b, pos + u32(b, pos + 0x1C), end, base)
            && unicodeAt(b, pos + u32(b, pos + 0x20), end, suffix);
    }
    if (!ok)
        ok = ansiAt(b, pos + u32(b, pos + 0x10), end, base)
            && ansiAt(b, pos + u32(b, pos + 0x18), end, suffix);
    if (!ok)
        return fail(error, QStringLiteral("local base path damaged"));
    data.path = base + suffix;
    return true;
}

bool ResolveShellLinkTarget(const QString& linkFile, QString& target, QString* error)
{
    ShellLinkData d;
    target.clear();
    if (!ReadShellLink(linkFile, d, error))
        return false;
    if (!d.directory)
        target = d.path;
    return true;
}

bool WriteShellLink(const QString& linkFile, const QString& target, bool directory)
{
    QByteArray b;
    put32(b, kHeaderSize);
    b += linkClsid();
    put32(b, HasLinkTargetIDList | HasLinkInfo);
    put32(b, directory ? kAttributeDirectory : kAttributeArchive);
    b += QByteArray(24, '\0'); // creation, access and write times
    put32(b, 0); // file size
    put32(b, 0); // icon index
    put32(b, 1); // SW_SHOWNORMAL
    put16(b, 0); // hot key
    b += QByteArray(10, '\0'); // reserved

    // The item ids: My Computer, then the drive of the target.
    QByteArray ids;
    put16(ids, 0x14);
    ids += QByteArray::fromHex("1f50e04fd020ea3a6910a2d808002b30309d");
    QByteArray drive = "/" + target.left(3).toLatin1();
    drive.resize(0x17, '\0');
    put16(ids, quint16(drive.size() + 2));
    ids += drive;
    put16(ids, 0); // terminal id
    put16(b, quint16(ids.size()));
    b += ids;

    // LinkInfo: header of 0x1C bytes, the volume id, the local base path (ANSI) and an
    // empty common path suffix.
    QByteArray volume;
    put32(volume, 0x11);
    put32(volume, 3); // DRIVE_FIXED
    put32(volume, 0x1234abcd);
    put32(volume, 0x10);
    volume += '\0';
    const QByteArray base = toAnsi(target) + '\0';
    const quint32 volumeAt = 0x1C;
    const quint32 baseAt = volumeAt + quint32(volume.size());
    const quint32 suffixAt = baseAt + quint32(base.size());
    const quint32 size = suffixAt + 1;
    put32(b, size);
    put32(b, 0x1C);
    put32(b, VolumeIDAndLocalBasePath);
    put32(b, volumeAt);
    put32(b, baseAt);
    put32(b, 0);
    put32(b, suffixAt);
    b += volume + base + '\0';
    put32(b, 0); // no extra data
    return WriteFileAtomic(linkFile, b);
}

} // namespace win
