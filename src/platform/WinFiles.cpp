#include "platform/WinFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PlatformInternal.h"
#include "platform/WinInstall.h"
#include "platform/WinPaths.h"

namespace win {

namespace {

// Host path of a Windows path; a bare drive "D:" means its root.
QString hostOf(const QString& winPath)
{
    QString p = winPath.trimmed();
    if (p.size() == 2 && p.at(1) == QLatin1Char(':'))
        p += QLatin1Char('\\');
    return toHost(p);
}

bool hostIsLink(const QString& host) { return QFileInfo(host).isSymLink(); }

// Gives an entry normal attributes (the owner may write it); links are left alone.
void makeWritable(const QString& host)
{
    if (hostIsLink(host))
        return;
    const auto perms = QFile::permissions(host);
    if (!(perms & QFileDevice::WriteOwner))
        QFile::setPermissions(host, perms | QFileDevice::WriteOwner);
}

bool hostReadOnly(const QString& host)
{
    return !hostIsLink(host) && !(QFile::permissions(host) & QFileDevice::WriteOwner);
}

// Copies a regular host file over target through a file beside it and a rename. The
// kernel copies the bytes where it can (copy_file_range), else a read/write loop does.
bool copyHostFile(const QString& source, const QString& target)
{
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    BesideFile out(BesideFile::HostPath{target});
    bool ok = out.Open();
    bool kernelCopy = true;
    while (ok) {
        if (kernelCopy) {
            const ssize_t n = ::copy_file_range(in, nullptr, out.Handle(), nullptr, 1 << 30, 0);
            if (n > 0)
                continue;
            if (n == 0)
                break;
            if (errno == EINTR)
                continue;
            // Not between these two files (another file system, an old kernel): copy
            // the rest through a buffer, from where the kernel stopped.
            kernelCopy = false;
        }
        char buffer[64 * 1024];
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = out.Write(buffer, n);
    }
    ::close(in);
    if (!ok || !out.Commit())
        return false;
    QFile::setPermissions(target, QFile::permissions(source) | QFileDevice::WriteOwner);
    return true;
}

bool deleteHostTree(const QString& hostDir, bool removeRoot, bool keepFiles)
{
    bool ok = true;
    const QFileInfoList entries = QDir(hostDir).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo& fi : entries) {
        const QString host = fi.absoluteFilePath();
        makeWritable(host);
        if (fi.isDir() && !fi.isSymLink()) {
            if (!deleteHostTree(host, true, keepFiles))
                ok = false;
        } else if (!keepFiles) {
            if (!QFile::remove(host))
                ok = false;
        }
    }
    if (removeRoot) {
        if (hostIsLink(hostDir)) {
            if (!QFile::remove(hostDir))
                ok = false;
        } else if (!QDir().rmdir(hostDir)) {
            ok = false;
        }
    }
    return ok;
}

bool copyHostTree(const QString& source, const QString& target)
{
    if (!QFileInfo(target).isDir() && !QDir().mkpath(target))
        return false;
    bool ok = true;
    const QFileInfoList entries = QDir(source).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& fi : entries) {
        if (fi.isSymLink())
            continue;
        // An existing entry of another letter case is replaced rather than doubled.
        QString to = target + QLatin1Char('/') + fi.fileName();
        const QString existing = toHost(fromHost(target) + QLatin1Char('\\') + fi.fileName());
        if (!existing.isEmpty())
            to = existing;
        if (fi.isDir()) {
            if (!copyHostTree(fi.absoluteFilePath(), to))
                ok = false;
        } else if (QFileInfo(to).isDir() || hostIsLink(to) || !copyHostFile(fi.absoluteFilePath(), to)) {
            ok = false;
        }
    }
    return ok;
}

// The installed file that a link of the program folder stands for, or "" when source
// is no such link. The per-user program folder of an installed client is a mirror whose
// files are links to the installed ones (see WinInstall.h): such a link, and only such
// a link, is read through. It lies in the program folder, points at the same relative
// path inside a folder that carries the install marker, and that path is a regular file.
// Every other link (in the student's folders, or one that points elsewhere) stays
// unfollowed.
QString installedFileBehind(const QString& source)
{
    const QFileInfo link(source);
    if (!link.isSymLink())
        return {};
    const QString program = QDir::cleanPath(toHost(ProgramDir()));
    const QString linkPath = QDir::cleanPath(link.absoluteFilePath());
    if (program.isEmpty() || !linkPath.startsWith(program + QLatin1Char('/')))
        return {};
    const QString relative = linkPath.mid(program.size() + 1);
    const QFileInfo target(link.symLinkTarget());
    if (!target.isFile() || target.isSymLink())
        return {};
    const QString targetPath = QDir::cleanPath(target.absoluteFilePath());
    if (!targetPath.endsWith(QLatin1Char('/') + relative))
        return {};
    const QString install = targetPath.left(targetPath.size() - relative.size() - 1);
    if (!QFileInfo(install + QLatin1Char('/') + QLatin1String(kInstallMarker)).isFile())
        return {};
    return targetPath;
}

} // namespace

bool CopyFile(const QString& existingFile, const QString& newFile, bool failIfExists)
{
    const QString source = hostOf(existingFile);
    const QString target = hostOf(newFile);
    if (source.isEmpty() || target.isEmpty())
        return false;
    QString from = source;
    if (QFileInfo(source).isSymLink())
        from = installedFileBehind(source);
    const QFileInfo s(from);
    if (from.isEmpty() || s.isSymLink() || !s.isFile())
        return false;
    const QFileInfo t(target);
    if (t.exists() || t.isSymLink()) {
        if (failIfExists || t.isDir())
            return false; // a folder, or a link to one, is in the way
        if (t.isSymLink() && !QFile::remove(target))
            return false; // replace the link itself, never write through it
    }
    return copyHostFile(from, target);
}

bool MoveFile(const QString& existing, const QString& target)
{
    const QString from = hostOf(existing);
    const QString to = hostOf(target);
    if (from.isEmpty() || to.isEmpty())
        return false;
    const QFileInfo s(from);
    if (!s.exists() && !s.isSymLink())
        return false;
    const QFileInfo t(to);
    if (t.exists() || t.isSymLink()) {
        // A rename that only changes the letter case of the same entry is allowed.
        if (QFileInfo(from).canonicalFilePath() != t.canonicalFilePath())
            return false;
    }
    if (QFile::rename(from, to))
        return true;
    if (s.isDir() || s.isSymLink())
        return false;
    // Another file system: copy, then delete the source only once the copy is there.
    if (!copyHostFile(from, to))
        return false;
    makeWritable(from);
    if (!QFile::remove(from)) {
        QFile::remove(to);
        return false;
    }
    return true;
}

bool DeleteFile(const QString& path, bool force)
{
    const QString host = hostOf(path);
    if (host.isEmpty())
        return false;
    const QFileInfo fi(host);
    if (fi.isDir())
        return false; // a folder, or a link to one (RemoveDirectory)
    if (!fi.exists() && !fi.isSymLink())
        return false;
    if (hostReadOnly(host)) {
        if (!force)
            return false;
        makeWritable(host);
    }
    return QFile::remove(host);
}

bool CreateDirectory(const QString& path)
{
    const QString host = hostOf(path);
    if (host.isEmpty() || QFileInfo::exists(host) || hostIsLink(host))
        return false;
    return QDir().mkdir(host);
}

bool RemoveDirectory(const QString& path)
{
    const QString host = hostOf(path);
    if (host.isEmpty())
        return false;
    if (hostIsLink(host))
        return QFileInfo(host).isDir() && QFile::remove(host);
    return QDir().rmdir(host);
}

bool DeleteTree(const QString& dir, bool removeRoot, bool keepFiles)
{
    if (dir.trimmed().isEmpty())
        return true;
    const QString host = hostOf(dir);
    if (host.isEmpty() || !QFileInfo(host).isDir())
        return true;
    return deleteHostTree(host, removeRoot, keepFiles);
}

bool CopyTree(const QString& sourceDir, const QString& targetDir)
{
    const QString source = hostOf(sourceDir);
    const QString target = hostOf(targetDir);
    if (source.isEmpty() || target.isEmpty() || hostIsLink(source) || !QFileInfo(source).isDir())
        return false;
    if (hostIsLink(target))
        return false;
    return copyHostTree(source, target);
}

bool CopyFiles(const QString& sourceDir, const QString& targetDir, const QString& pattern)
{
    const QString source = hostOf(sourceDir);
    QString to = targetDir.trimmed();
    while (to.endsWith(QLatin1Char('\\')) && to.size() > 3)
        to.chop(1);
    const QString target = hostOf(to);
    if (source.isEmpty() || target.isEmpty() || hostIsLink(target))
        return false;
    if (!QFileInfo(target).isDir() && !QDir().mkpath(target))
        return false;
    bool ok = true;
    const QFileInfoList entries = QDir(source).entryInfoList(QDir::Files | QDir::Hidden | QDir::System,
                                                             QDir::Name);
    for (const QFileInfo& fi : entries) {
        if (fi.isSymLink() || !MatchesWildcard(fi.fileName(), pattern))
            continue;
        // The target name through the drive map, so that an existing file of another
        // letter case is replaced rather than doubled.
        QString file = toHost(to + QLatin1Char('\\') + fi.fileName());
        if (file.isEmpty())
            file = target + QLatin1Char('/') + fi.fileName();
        if (QFileInfo(file).isDir() || hostIsLink(file) || !copyHostFile(fi.absoluteFilePath(), file))
            ok = false;
    }
    return ok;
}

bool IsInsideFolder(const QString& path, const QString& folder)
{
    const QString root = QFileInfo(hostOf(folder)).canonicalFilePath();
    QString p = hostOf(path);
    if (root.isEmpty() || p.isEmpty())
        return false;
    p = QDir::cleanPath(p);
    while (!QFileInfo::exists(p)) {
        const QString up = QFileInfo(p).path();
        if (up == p)
            return false;
        p = up;
    }
    const QString c = QFileInfo(p).canonicalFilePath();
    return !c.isEmpty()
        && (c == root || c.startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/')));
}

bool WriteFileAtomic(const QString& path, const QByteArray& data)
{
    const QString host = hostOf(path);
    if (host.isEmpty() || hostIsLink(host))
        return false;
    return detail::WriteFileAtomically(host, data);
}

BesideFile::BesideFile(const QString& path) : m_target(QFile::encodeName(toHost(path))) { }

BesideFile::BesideFile(const HostPath& host) : m_target(QFile::encodeName(host.path)) { }

BesideFile::~BesideFile() { Cancel(); }

bool BesideFile::Open()
{
    Cancel();
    if (m_target.isEmpty() || m_target.endsWith('/'))
        return false;
    // A fresh name in the target's folder, created with the permissions of any new
    // file (0666 less the umask).
    for (int attempt = 0; attempt < 16; ++attempt) {
        m_temp = m_target + ".~" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        m_fd = ::open(m_temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    m_temp.clear();
    return false;
}

bool BesideFile::Write(const char* data, qint64 size)
{
    while (m_fd >= 0 && size > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return m_fd >= 0;
}

bool BesideFile::Commit()
{
    if (m_fd < 0)
        return false;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!closed || ::rename(m_temp.constData(), m_target.constData()) != 0) {
        ::unlink(m_temp.constData());
        m_temp.clear();
        return false;
    }
    m_temp.clear();
    return true;
}

void BesideFile::Cancel()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        ::unlink(m_temp.constData());
        m_temp.clear();
    }
}

bool IsLink(const QString& path)
{
    const QString host = hostOf(path);
    return !host.isEmpty() && hostIsLink(host);
}

bool AppendFileDurably(const QString& path, const QByteArray& data)
{
    const QString host = hostOf(path);
    if (host.isEmpty() || hostIsLink(host))
        return false;
    QDir().mkpath(QFileInfo(host).absolutePath());
    const int fd = ::open(QFile::encodeName(host).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    bool ok = true;
    while (ok && done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n > 0)
            done += n;
        else
            ok = n < 0 && errno == EINTR;
    }
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool WithFileLock(const QString& lockFile, const std::function<void()>& fn)
{
    const QString host = hostOf(lockFile);
    if (host.isEmpty() || hostIsLink(host))
        return false;
    QDir().mkpath(QFileInfo(host).absolutePath());
    const int fd = ::open(QFile::encodeName(host).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                          0644);
    if (fd < 0)
        return false;
    int r;
    while ((r = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) { }
    if (r != 0) {
        ::close(fd);
        return false;
    }
    try {
        fn();
    } catch (...) {
        ::close(fd); // closing releases the lock
        throw;
    }
    ::close(fd);
    return true;
}

int RemoveAtomicWriteLeftovers(const QString& targetFile)
{
    const QString host = hostOf(targetFile);
    if (host.isEmpty())
        return 0;
    const QFileInfo target(host);
    static const QRegularExpression tail(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QDir folder = target.absoluteDir();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!name.startsWith(target.fileName()) || !tail.match(name.mid(target.fileName().size())).hasMatch())
            continue;
        const QString leftover = folder.filePath(name);
        if (!hostIsLink(leftover) && QFile::remove(leftover))
            ++removed;
    }
    return removed;
}

} // namespace win
