/*
 * Maps Windows paths with drive letters onto host paths through a prefix folder, whose
 * "dosdevices" folder holds one symlink per drive named like "c:", and answers drive, attribute
 * and listing queries on top of that mapping. PrefixDir picks the prefix from the environment and
 * creates it on first use, DriveHostTarget reads a letter's link, toHost resolves a Windows path
 * one component at a time ignoring case, and fromHost goes back by picking the drive whose target
 * is the longest prefix of the host path. Creation is serialised in this process by g_prefixMutex
 * and between processes by publishing the finished folder with one rename.
 */
#include "platform/WinPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/PlatformInternal.h"
#include "platform/WinInstall.h"

namespace win {

namespace {

// Held only while a prefix is being created; the unlocked check in ensurePrefix keeps the common
// path free of locking.
QRecursiveMutex g_prefixMutex;

QString cleanHost(const QString& p) { return QDir::cleanPath(p); }

// Order of choice: $PRAVIK_PREFIX, else $XDG_DATA_HOME/pravik, else ~/.local/share/pravik; a
// relative value is taken against the current folder. Example: XDG_DATA_HOME unset and home
// /home/u gives /home/u/.local/share/pravik.
QString rawPrefixDir()
{
    QString p = qEnvironmentVariable("PRAVIK_PREFIX");
    if (p.isEmpty()) {
        QString data = qEnvironmentVariable("XDG_DATA_HOME");
        if (data.isEmpty())
            data = QDir::homePath() + "/.local/share";
        p = data + "/pravik";
    }
    return cleanHost(QDir(p).absolutePath());
}

// Letters are stored in lower case, so 'C' and 'c' share a link: prefix /p and 'C' give
// /p/dosdevices/c:.
QString linkPath(const QString& prefix, QChar letter)
{
    return prefix + "/dosdevices/" + letter.toLower() + ":";
}

// lstat tests the link itself, so a link whose target is gone still counts as a defined drive.
bool isLink(const QString& path)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool validLetter(QChar letter)
{
    const QChar l = letter.toUpper();
    return l >= QLatin1Char('A') && l <= QLatin1Char('Z');
}

// The default drives of a prefix: letter and target relative to dosdevices.
struct DefaultDrive {
    char letter;
    const char* target;
};
// c: and d: point into the prefix through paths relative to dosdevices, so the prefix can be
// moved; z: is the host root.
constexpr DefaultDrive kDefaultDrives[] = {{'c', "../drive_c"}, {'d', "../drive_d"}, {'z', "/"}};

void ensurePrefix(const QString& prefix)
{
    if (QFileInfo(prefix + "/dosdevices").isDir())
        return;
    QMutexLocker lock(&g_prefixMutex);
    // Checked again under the lock, because another thread may have finished the prefix between
    // the first check and locking.
    if (QFileInfo(prefix + "/dosdevices").isDir())
        return;
    QDir().mkpath(prefix + "/drive_c");
    QDir().mkpath(prefix + "/drive_d");
    QDir().mkpath(prefix + "/dosdevices.new");
    for (const auto& d : kDefaultDrives) {
        const QString link = prefix + "/dosdevices.new/" + QChar(d.letter) + ":";
        // A staging folder left by an interrupted attempt may already hold some links; those are
        // kept rather than recreated.
        if (!isLink(link))
            ::symlink(d.target, QFile::encodeName(link).constData());
    }
    // Publish the folder only when it is complete, so that another process never
    // sees a prefix without its drives.
    if (::rename(QFile::encodeName(prefix + "/dosdevices.new").constData(),
                 QFile::encodeName(prefix + "/dosdevices").constData())
        != 0) {
        QDir(prefix + "/dosdevices.new").removeRecursively();
        return; // another process was faster
    }
    // Reached only by the process whose rename published the folder, so special folders are set up
    // once per prefix.
    detail::InitialiseSpecialFolders();
}

// Splits the part after "X:" into components, folding "." and "..". false when
// ".." climbs above the root.
bool foldComponents(const QString& rest, QStringList& out)
{
    // Both separators count and empty parts are dropped. Example: "\\a\\..\\b\\.\\" gives [b];
    // "\\.." gives false.
    static const QRegularExpression sep(QStringLiteral("[\\\\/]"));
    for (const QString& c : rest.split(sep, Qt::SkipEmptyParts)) {
        if (c == QLatin1String("."))
            continue;
        if (c == QLatin1String("..")) {
            if (out.isEmpty())
                return false;
            out.removeLast();
            continue;
        }
        out << c;
    }
    return true;
}

// The entry of dir whose name equals name ignoring case; name itself when none.
QString resolveComponent(const QString& dir, const QString& name, bool& exists)
{
    // The exact name is tried first so that a directory listing is needed only on a case mismatch;
    // isSymLink also accepts a link whose target is missing.
    const QString exact = dir + (dir.endsWith('/') ? "" : "/") + name;
    QFileInfo fi(exact);
    if (fi.exists() || fi.isSymLink()) {
        exists = true;
        return name;
    }
    const QDir d(dir);
    if (d.exists()) {
        const QStringList entries = d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                | QDir::NoDotAndDotDot);
        // When several entries differ only in case, the first in listing order wins.
        for (const QString& e : entries) {
            if (e.compare(name, Qt::CaseInsensitive) == 0) {
                exists = true;
                return e;
            }
        }
    }
    exists = false;
    return name;
}

QString joinHost(const QString& base, const QString& name)
{
    return base.endsWith('/') ? base + name : base + "/" + name;
}

// Example: /p/drive_c/new/f.txt with only /p/drive_c existing gives /p/drive_c; reaching the top
// gives "/"; an empty path stays empty.
QString hostOfExisting(const QString& hostPath)
{
    // The nearest existing folder of a host path (for statvfs).
    QString p = hostPath;
    while (!p.isEmpty() && !QFileInfo::exists(p)) {
        const int i = p.lastIndexOf('/');
        if (i <= 0) {
            p = "/";
            break;
        }
        p = p.left(i);
    }
    return p;
}

// Accepts "c:", "c:\\" and "c:/x" after trimming and returns the upper-case letter; "c:x" (no
// separator after the colon) gives a null QChar.
QChar letterOf(const QString& rootOrPath)
{
    const QString t = rootOrPath.trimmed();
    if (t.size() < 2 || t[1] != QLatin1Char(':') || !validLetter(t[0]))
        return {};
    if (t.size() > 2 && t[2] != QLatin1Char('\\') && t[2] != QLatin1Char('/'))
        return {};
    return t[0].toUpper();
}

// The components after "X:" as written: false for "." and ".." (a path that climbs is
// refused here, not folded).
bool plainComponents(const QString& rest, QStringList& out)
{
    // A NUL character is refused as well, since it cannot be part of a host path.
    static const QRegularExpression sep(QStringLiteral("[\\\\/]"));
    for (const QString& c : rest.split(sep, Qt::SkipEmptyParts)) {
        if (c == QLatin1String(".") || c == QLatin1String("..") || c.contains(QChar(0)))
            return false;
        out << c;
    }
    return true;
}

// '*' becomes ".*", '?' exactly one character and everything else is escaped. Example: "a?.*"
// becomes the anchored pattern a.\..* matched ignoring case.
QRegularExpression wildcardRegex(const QString& pattern)
{
    QString rx;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*'))
            rx += QLatin1String(".*");
        else if (c == QLatin1Char('?'))
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(rx),
                              QRegularExpression::CaseInsensitiveOption
                                  | QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

namespace detail {

// The same rule as letterOf but without trimming: the letter must be followed by ':' and then
// nothing or a separator.
bool HasDriveLetter(const QString& path)
{
    return path.size() >= 2 && path[1] == QLatin1Char(':') && validLetter(path[0])
        && (path.size() == 2 || path[2] == QLatin1Char('\\') || path[2] == QLatin1Char('/'));
}

bool WriteFileAtomically(const QString& path, const QByteArray& data)
{
    // QSaveFile writes to a temporary file and renames it on commit, so a reader sees either the
    // old content or the whole new one.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(data) != data.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

// A relative host path gives "". For each linked letter the candidates are the link's resolved
// target, the link path itself and its canonical path; the longest candidate that equals the path
// or contains it wins, and an earlier letter keeps a tie. Example: c: at /p/drive_c maps
// /p/drive_c/x/y to "C:\\x\\y", while /etc/hosts is matched only by z: at "/" and gives
// "Z:\\etc\\hosts".
QString FromHostExcept(const QString& hostPath, QChar excludedLetter)
{
    if (!hostPath.startsWith('/'))
        return {};
    const QString path = cleanHost(hostPath);
    const QString prefix = PrefixDir();
    QChar best;
    QString bestTarget;
    for (char c = 'a'; c <= 'z'; ++c) {
        const QChar letter(c);
        if (!excludedLetter.isNull() && letter == excludedLetter.toLower())
            continue;
        const QString link = linkPath(prefix, letter);
        if (!isLink(link))
            continue;
        QStringList targets{DriveHostTarget(letter), link};
        const QString canonical = QFileInfo(link).canonicalFilePath();
        if (!canonical.isEmpty())
            targets << canonical;
        for (const QString& t : targets) {
            if (t.isEmpty())
                continue;
            // A target of "/" matches every path but loses to any longer match.
            const bool match = path == t || t == QLatin1String("/") || path.startsWith(t + "/");
            if (match && t.size() > bestTarget.size()) {
                best = letter;
                bestTarget = t;
            }
        }
    }
    if (best.isNull())
        return {};
    // For the root target only the leading slash is dropped; otherwise the target and the slash
    // after it are.
    QString rest = bestTarget == QLatin1String("/") ? path.mid(1) : path.mid(bestTarget.size() + 1);
    rest.replace('/', '\\');
    return QString(best.toUpper()) + ":\\" + rest;
}

} // namespace detail

// Every call makes sure the prefix exists, so callers never need a separate setup step.
QString PrefixDir()
{
    const QString p = rawPrefixDir();
    ensurePrefix(p);
    return p;
}

QString DriveHostTarget(QChar letter)
{
    if (!validLetter(letter))
        return {};
    const QString link = linkPath(PrefixDir(), letter);
    if (!isLink(link))
        return {};
    const QByteArray raw = QFile::encodeName(link);
    char buf[4096];
    // readlink does not add a terminating NUL, so exactly n bytes are used; one byte is kept back
    // from the buffer.
    const ssize_t n = ::readlink(raw.constData(), buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    const QString target = QFile::decodeName(QByteArray(buf, int(n)));
    if (target.startsWith('/'))
        return cleanHost(target);
    // Relative targets are resolved against dosdevices: "../drive_c" becomes <prefix>/drive_c
    // after cleanPath.
    return cleanHost(PrefixDir() + "/dosdevices/" + target);
}

// Example: "c:\\Docs\\..\\Win\\a.txt" folds to [Win, a.txt]; "Win" may resolve to an existing
// "win". Once a component is missing, the rest are joined as written, so a path that does not
// exist yet still maps.
QString toHost(const QString& winPath)
{
    if (!detail::HasDriveLetter(winPath))
        return {};
    const QString base = DriveHostTarget(winPath[0]);
    if (base.isEmpty())
        return {};
    QStringList parts;
    if (!foldComponents(winPath.mid(2), parts))
        return {};
    QString host = base;
    bool exists = true;
    for (const QString& part : parts) {
        if (part.contains(QChar(0)))
            return {};
        QString name = part;
        if (exists)
            name = resolveComponent(host, part, exists);
        host = joinHost(host, name);
    }
    return host;
}

QString fromHost(const QString& hostPath) { return detail::FromHostExcept(hostPath, QChar()); }

// A missing prefix counts as the caller's, since creating it will make it theirs; a prefix that is
// a symlink or belongs to another uid does not.
bool PrefixOwnedByCaller()
{
    struct stat st { };
    if (::lstat(QFile::encodeName(rawPrefixDir()).constData(), &st) != 0)
        return errno == ENOENT;
    return !S_ISLNK(st.st_mode) && st.st_uid == ::getuid();
}

bool LiesInsideWithoutLinks(const QString& path, const QString& folder, bool orIsFolder)
{
    if (!detail::HasDriveLetter(path) || !detail::HasDriveLetter(folder)
        || path[0].toUpper() != folder[0].toUpper())
        return false;
    QStringList parts;
    QStringList folderParts;
    if (!plainComponents(path.mid(2), parts) || !plainComponents(folder.mid(2), folderParts))
        return false;
    // The path needs at least as many components as the folder; equal counts pass only when
    // orIsFolder is set.
    if (parts.size() < folderParts.size() || (parts.size() == folderParts.size() && !orIsFolder))
        return false;
    const QString folderHost = toHost(folder);
    QString host = DriveHostTarget(path[0]);
    if (host.isEmpty() || folderHost.isEmpty())
        return false;
    // Resolved as toHost resolves it, so the folder's components must end in the
    // folder's own host path (not in another entry that differs in letter case).
    bool exists = true;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (exists)
            host = joinHost(host, resolveComponent(host, parts[i], exists));
        else
            host = joinHost(host, parts[i]);
        // At the folder's depth, the resolved path must be exactly the folder's own host path.
        if (i + 1 == folderParts.size() && host != folderHost)
            return false;
        // Existing components at or below the folder's depth must not be symlinks; those above it
        // are not tested.
        if (exists && i + 1 >= folderParts.size() && isLink(host))
            return false;
    }
    return true;
}

// The per-user program folder of an installed client (Windows path with trailing
// backslash), mirrored from the installed files once per process; "" for a client
// that runs from a build folder.
static QString installedProgramDir()
{
    // Function statics under a mutex: the first call does the work, and every later call returns
    // its result, even an empty one.
    static QMutex mutex;
    static bool done = false;
    static QString folder;
    QMutexLocker lock(&mutex);
    if (done)
        return folder;
    done = true;
    const InstallLayout l = InstalledLayout();
    if (l.installDir.isEmpty())
        return folder;
    const QString host = toHost(l.programFolder);
    if (host.isEmpty())
        return folder;
    MirrorProgramFolder(l.installDir, host);
    folder = l.programFolder + '\\';
    return folder;
}

// Order of choice: $PRAVIK_PROGRAM_DIR as a host path, then the mirrored per-user folder of an
// installation, then the running executable's folder. A host folder that no drive covers gives "",
// and anything else ends with a backslash.
QString ProgramDir()
{
    QString host = qEnvironmentVariable("PRAVIK_PROGRAM_DIR");
    if (host.isEmpty()) {
        const QString installed = installedProgramDir();
        if (!installed.isEmpty())
            return installed;
        if (QCoreApplication::instance())
            host = QCoreApplication::applicationDirPath();
        else
            host = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    }
    QString w = fromHost(QDir(host).absolutePath());
    if (!w.isEmpty() && !w.endsWith('\\'))
        w += '\\';
    return w;
}

QString ProgramFileName()
{
    // /proc/self/exe is used before a QCoreApplication exists.
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
}

QString ExecutableSuffix() { return {}; }

// Drives in order from A to Z, written as roots such as "C:\\".
QStringList GetLogicalDriveStrings()
{
    QStringList out;
    const QString prefix = PrefixDir();
    for (char c = 'a'; c <= 'z'; ++c) {
        if (isLink(linkPath(prefix, QChar(c))))
            out << QString(QChar(c).toUpper()) + ":\\";
    }
    return out;
}

// Only DRIVE_NO_ROOT_DIR or DRIVE_FIXED is returned; a link whose target is not a folder counts as
// no drive.
unsigned GetDriveType(const QString& root)
{
    const QChar l = letterOf(root);
    if (l.isNull())
        return DRIVE_NO_ROOT_DIR;
    const QString target = DriveHostTarget(l);
    if (target.isEmpty() || !QFileInfo(target).isDir())
        return DRIVE_NO_ROOT_DIR;
    return DRIVE_FIXED;
}

qint64 DiskFree(const QString& rootOrPath)
{
    const QChar l = letterOf(rootOrPath);
    if (l.isNull())
        return -1;
    const QString target = DriveHostTarget(l);
    if (target.isEmpty() || !QFileInfo(target).isDir())
        return -1;
    // A path that does not map falls back to the drive root, and a missing path is measured at its
    // nearest existing ancestor. The result is the space free to unprivileged users (f_bavail
    // times f_frsize).
    QString host = toHost(rootOrPath.trimmed());
    if (host.isEmpty())
        host = target;
    struct statvfs sv { };
    if (::statvfs(QFile::encodeName(hostOfExisting(host)).constData(), &sv) != 0)
        return -1;
    return qint64(sv.f_bavail) * qint64(sv.f_frsize);
}

bool DefineDrive(QChar letter, const QString& winTarget)
{
    if (!validLetter(letter))
        return false;
    const QString link = linkPath(PrefixDir(), letter);
    // A letter that is taken, even by a plain file under that name, is refused; the target must be
    // an existing folder.
    if (isLink(link) || QFileInfo::exists(link))
        return false;
    QString target = toHost(winTarget);
    if (target.isEmpty() || !QFileInfo(target).isDir())
        return false;
    // Stored as an absolute host path, so the new link does not depend on where dosdevices lies.
    target = QFileInfo(target).absoluteFilePath();
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

bool RemoveDrive(QChar letter)
{
    if (!validLetter(letter))
        return false;
    const QString prefix = PrefixDir();
    const QString link = linkPath(prefix, letter);
    if (!isLink(link))
        return false;
    // The default drives are the "real" disks of the prefix, not mappings.
    const QString target = DriveHostTarget(letter);
    // A default letter is kept only while it still points at its default target; a c: mapped
    // somewhere else can be removed.
    for (const auto& d : kDefaultDrives) {
        if (letter.toLower() == QLatin1Char(d.letter)
            && target
                == cleanHost(QString::fromLatin1(d.target).startsWith('/')
                                 ? QString::fromLatin1(d.target)
                                 : prefix + "/dosdevices/" + d.target))
            return false;
    }
    return ::unlink(QFile::encodeName(link).constData()) == 0;
}

QString QueryDrive(QChar letter)
{
    const QString target = DriveHostTarget(letter);
    if (target.isEmpty())
        return {};
    // The drive's own letter is excluded so the answer names the drive holding the target.
    // Example: d: at /mnt/x gives "Z:\\mnt\\x".
    return detail::FromHostExcept(target, letter);
}

unsigned GetFileAttributes(const QString& winPath)
{
    const QString host = toHost(winPath);
    if (host.isEmpty())
        return INVALID_FILE_ATTRIBUTES;
    struct stat st { };
    // stat follows links. Only the directory and read-only attributes are derived, read-only when
    // the owner may not write.
    if (::stat(QFile::encodeName(host).constData(), &st) != 0)
        return INVALID_FILE_ATTRIBUTES;
    unsigned a = 0;
    if (S_ISDIR(st.st_mode))
        a |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(st.st_mode & S_IWUSR))
        a |= FILE_ATTRIBUTE_READONLY;
    return a == 0 ? FILE_ATTRIBUTE_NORMAL : a;
}

bool SetFileAttributes(const QString& winPath, unsigned attributes)
{
    const QString host = toHost(winPath);
    if (host.isEmpty())
        return false;
    const QByteArray raw = QFile::encodeName(host);
    struct stat st { };
    if (::stat(raw.constData(), &st) != 0)
        return false;
    // Other mode bits are kept. Setting read-only clears every write bit, and clearing it restores
    // only the owner's.
    mode_t mode = st.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    return ::chmod(raw.constData(), mode) == 0;
}

bool PathIsFile(const QString& winPath)
{
    const QString host = toHost(winPath);
    return !host.isEmpty() && QFileInfo(host).isFile();
}

bool PathIsDir(const QString& winPath)
{
    const QString host = toHost(winPath);
    return !host.isEmpty() && QFileInfo(host).isDir();
}

bool MatchesWildcard(const QString& name, const QString& pattern)
{
    // An empty or blank pattern means "*". Example: "*.*" matches "README" through "README.".
    const QRegularExpression rx = wildcardRegex(pattern.trimmed().isEmpty() ? QStringLiteral("*")
                                                                            : pattern.trimmed());
    // Windows matches as if every name had a trailing dot.
    return rx.match(name).hasMatch() || rx.match(name + QLatin1Char('.')).hasMatch();
}

QList<FindEntry> FindFiles(const QString& winDir, const QString& pattern, bool includeDots)
{
    QList<FindEntry> out;
    const QString host = toHost(winDir);
    if (host.isEmpty() || !QFileInfo(host).isDir())
        return out;
    const QString pat = pattern.isEmpty() ? QStringLiteral("*") : pattern;
    const QRegularExpression rx = wildcardRegex(pat);
    // Windows matches as if every name had a trailing dot: "*.*" and "a.*" also
    // find names without an extension.
    auto matches = [&](const QString& name) {
        return rx.match(name).hasMatch() || rx.match(name + ".").hasMatch();
    };
    // "." and ".." come first when asked for and matched; the other entries, hidden ones included,
    // follow sorted by name ignoring case.
    if (includeDots) {
        for (const QString& dot : {QStringLiteral("."), QStringLiteral("..")})
            if (matches(dot))
                out.append({dot, true, 0});
    }
    const QFileInfoList entries = QDir(host).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& fi : entries) {
        if (!matches(fi.fileName()))
            continue;
        // Folders are reported with size 0.
        out.append({fi.fileName(), fi.isDir(), fi.isDir() ? 0 : fi.size()});
    }
    return out;
}

} // namespace win
