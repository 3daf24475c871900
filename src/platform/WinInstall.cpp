/*
 * Finds the installation beside the running executable through its marker file and builds a user's
 * program folder as a mirror of it. mirror walks the installed tree recursively: folders are
 * recreated, the client-written Config.ini is copied once so the user owns it, and every other
 * entry becomes a symbolic link to the installed file. The top-level marker is never mirrored.
 * Because several processes may mirror at once, the link and copy steps accept a result that
 * another process produced as success.
 */
#include "platform/WinInstall.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include "platform/WinRegistry.h"

namespace win {

namespace {

// Files of the program folder that the client itself writes: each user gets a copy.
bool isWrittenByClient(const QString& relative)
{
    return relative.compare(QStringLiteral("Config.ini"), Qt::CaseInsensitive) == 0;
}

QString executableDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists, the executable's folder comes from the /proc/self/exe
    // link.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

// "key=value" lines; ';' starts a comment.
QString markerValue(const QByteArray& text, const QByteArray& key)
{
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        // The first matching line wins; "=" must follow the key directly, so "Key = x" does not
        // match.
        if (line.startsWith(';') || !line.startsWith(key + '='))
            continue;
        return QString::fromUtf8(line.mid(key.size() + 1)).trimmed();
    }
    return {};
}

bool linkTo(const QString& target, const QString& link)
{
    const QFileInfo fi(link);
    if (fi.isSymLink()) {
        if (fi.symLinkTarget() == target)
            return true;
        // A link to anything else is replaced; if the remove fails, symlink fails below and the
        // result depends on what is there.
        QFile::remove(link);
    } else if (fi.exists()) {
        return true; // a file of the user's own replaced the installed one
    }
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0)
        return true;
    return QFileInfo(link).isSymLink(); // another process made it meanwhile
}

bool copyOnce(const QString& from, const QString& to)
{
    if (QFileInfo::exists(to))
        return true;
    // The process id in the name keeps concurrent processes apart, for example
    // "Config.ini.new1234".
    const QString tmp = to + QStringLiteral(".new") + QString::number(::getpid());
    QFile::remove(tmp);
    if (!QFile::copy(from, tmp))
        return false;
    // The copy always gets owner read and write, whatever the installed file's permissions, so
    // that the user can change it.
    QFile::setPermissions(tmp, QFile::permissions(tmp) | QFile::WriteOwner | QFile::ReadOwner);
    // link() fails when another process was faster; its copy is as good as ours.
    const bool ok = ::link(QFile::encodeName(tmp).constData(), QFile::encodeName(to).constData()) == 0
        || QFileInfo::exists(to);
    QFile::remove(tmp);
    return ok;
}

bool mirror(const QString& from, const QString& to, const QString& relative)
{
    if (!QDir().mkpath(to))
        return false;
    bool ok = true;
    const QFileInfoList entries = QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                           | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : entries) {
        const QString name = fi.fileName();
        const QString rel = relative.isEmpty() ? name : relative + '/' + name;
        // rel is measured from the install root, so only the top-level marker is skipped, not a
        // file of that name in a sub-folder.
        if (rel == QLatin1String(kInstallMarker))
            continue;
        const QString target = to + '/' + name;
        // A link to a folder is linked like a file, not descended into.
        if (fi.isDir() && !fi.isSymLink())
            ok = mirror(fi.absoluteFilePath(), target, rel) && ok;
        else if (isWrittenByClient(rel))
            ok = copyOnce(fi.absoluteFilePath(), target) && ok;
        else
            ok = linkTo(fi.absoluteFilePath(), target) && ok;
    }
    return ok;
}

} // namespace

InstallLayout InstalledLayout()
{
    InstallLayout l;
    const QString dir = executableDir();
    QFile f(dir + '/' + QLatin1String(kInstallMarker));
    // Without a readable marker, every field of the layout keeps its default.
    if (dir.isEmpty() || !f.open(QIODevice::ReadOnly))
        return l;
    const QByteArray text = f.readAll();
    l.installDir = QDir::cleanPath(dir);
    l.machinePrefix = markerValue(text, "MachinePrefix");
    l.programFolder = markerValue(text, "ProgramFolder");
    if (l.programFolder.isEmpty())
        l.programFolder = QStringLiteral("C:\\Program Files\\Pravik");
    // Trailing backslashes are stripped, so "C:\Apps\" becomes "C:\Apps".
    while (l.programFolder.endsWith('\\'))
        l.programFolder.chop(1);
    return l;
}

QString AppPathsEntry(const QString& imageName)
{
    // The value with an empty name under the App Paths key plus the image name is read; a missing
    // value gives an empty string, and every quote is removed.
    return RegReadString(Hive::HKLM, kAppPathsKey + imageName, QString())
        .value_or(QString())
        .remove(QLatin1Char('"'));
}

QString MachinePrefixDir()
{
    // The environment variable overrides the marker and is made absolute against the current
    // directory.
    const QString env = qEnvironmentVariable("PRAVIK_MACHINE_PREFIX");
    if (!env.isEmpty())
        return QDir::cleanPath(QDir(env).absolutePath());
    // The marker's value is read once per process, while the environment is checked on every call.
    static const QString installed = InstalledLayout().machinePrefix;
    return installed;
}

bool MirrorProgramFolder(const QString& installDir, const QString& hostTarget)
{
    // An empty path on either side fails before any folder is created.
    if (installDir.isEmpty() || hostTarget.isEmpty())
        return false;
    return mirror(QDir::cleanPath(installDir), QDir::cleanPath(hostTarget), QString());
}

} // namespace win
