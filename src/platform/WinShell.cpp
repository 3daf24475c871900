#include "platform/WinShell.h"

#include <QDir>
#include <QRegularExpression>

#include "platform/PlatformInternal.h"
#include "platform/WinPaths.h"
#include "platform/WinRegistry.h"

namespace win {

namespace {

// The user's profile folder name: the login name when it is a plain name, else
// "user". A name containing "LOCAL" would confuse the look-ups that cut the
// temporary path before that word, so it is replaced too.
QString userName()
{
    // Compiled once; it allows 1 to 32 letters, digits, "_", "." or "-", so an empty name also
    // fails. "jo.smith" is kept, while "jo smith" becomes "user".
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]{1,32}$"));
    QString u = qEnvironmentVariable("USER");
    // If both USER and LOGNAME are empty, the pattern check below turns the result into "user".
    if (u.isEmpty())
        u = qEnvironmentVariable("LOGNAME");
    if (!plain.match(u).hasMatch() || u.contains(QLatin1String("local"), Qt::CaseInsensitive)
        || u.startsWith('.'))
        u = QStringLiteral("user");
    return u;
}

// Every path in this file starts here, so changing it moves the folders away from the registry
// values already written.
QString profileDir() { return QStringLiteral("C:\\users\\") + userName(); }

// Windows path of a special folder (without trailing backslash), or "".
QString folderPath(int csidl)
{
    const QString p = profileDir();
    // An unknown id gives "", and GetSpecialFolder reports that as unresolved.
    switch (csidl) {
    case CSIDL_DESKTOP:
        return p + QStringLiteral("\\桌面");
    case CSIDL_PERSONAL:
        return p + QStringLiteral("\\My Documents");
    case CSIDL_FAVORITES:
        return p + QStringLiteral("\\Favorites");
    case CSIDL_RECENT:
        return p + QStringLiteral("\\Recent");
    case CSIDL_APPDATA:
        return p + QStringLiteral("\\Application Data");
    case CSIDL_WINDOWS:
        return QStringLiteral("C:\\windows");
    default:
        return {};
    }
}

// The temporary folder: the short form that the classic profile layout reports
// ("...\LOCALS~1\Temp"), so that the profile folder is the text before "LOCAL".
QString tempDir() { return profileDir() + QStringLiteral("\\LOCALS~1\\Temp"); }

// An empty toHost result means the Windows path has no host location. QDir::mkpath also returns
// true when the folder already exists.
bool ensureFolder(const QString& winPath)
{
    const QString host = toHost(winPath);
    return !host.isEmpty() && QDir().mkpath(host);
}

} // namespace

namespace detail {

void InitialiseSpecialFolders()
{
    const QString shell = QStringLiteral(
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
    const QString user = QStringLiteral(
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders");
    const QString p = profileDir();
    // Pairs each registry value name with its path. The last four entries are built from the
    // profile directly rather than through folderPath.
    const struct {
        const char* name;
        QString path;
    } values[] = {
        {"Desktop", folderPath(CSIDL_DESKTOP)},
        {"Personal", folderPath(CSIDL_PERSONAL)},
        {"Favorites", folderPath(CSIDL_FAVORITES)},
        {"Recent", folderPath(CSIDL_RECENT)},
        {"AppData", folderPath(CSIDL_APPDATA)},
        {"Local Settings", p + QStringLiteral("\\LOCALS~1")},
        {"Cache", p + QStringLiteral("\\LOCALS~1\\Temporary Internet Files")},
        {"History", p + QStringLiteral("\\LOCALS~1\\History")},
        {"Cookies", p + QStringLiteral("\\Cookies")},
    };
    // Each value goes under both keys with the same text.
    for (const auto& v : values) {
        RegWriteString(Hive::HKCU, shell, QString::fromLatin1(v.name), v.path);
        RegWriteString(Hive::HKCU, user, QString::fromLatin1(v.name), v.path);
    }
    // Only these two folders are created here, and their results are ignored. Special folders are
    // created when GetSpecialFolder asks for them.
    ensureFolder(folderPath(CSIDL_WINDOWS));
    ensureFolder(tempDir());
}

} // namespace detail

QString GetSpecialFolder(int csidl)
{
    // The variable is read on every call, so tests can switch it on and off while running.
    if (qEnvironmentVariable("PRAVIK_NO_SPECIAL_FOLDERS") == QLatin1String("1"))
        return {};
    const QString path = folderPath(csidl);
    // A folder that cannot be created is reported as unresolved instead of being returned.
    if (path.isEmpty() || !ensureFolder(path))
        return {};
    return path;
}

QString GetTempPath()
{
    const QString path = tempDir();
    if (!ensureFolder(path))
        return {};
    // The trailing backslash is added only on success, so a failure stays "".
    return path + '\\';
}

QString GetWindowsDirectory()
{
    const QString path = folderPath(CSIDL_WINDOWS);
    // The path is returned even when the folder could not be created.
    ensureFolder(path);
    return path;
}

QString GetEnvironmentVariable(const QString& name, bool* ok)
{
    // Trimmed and lower-cased, so " TEMP " matches "temp".
    const QString n = name.trimmed().toLower();
    QString value;
    // The same variable also blanks userprofile, temp and windir here, although GetTempPath and
    // GetWindowsDirectory do not read it themselves.
    if (qEnvironmentVariable("PRAVIK_NO_SPECIAL_FOLDERS") != QLatin1String("1")) {
        // For temp, the backslash that GetTempPath appends is chopped. chopped(0) on an empty
        // result keeps it empty.
        if (n == QLatin1String("appdata"))
            value = GetSpecialFolder(CSIDL_APPDATA);
        else if (n == QLatin1String("userprofile") && ensureFolder(profileDir()))
            value = profileDir();
        else if (n == QLatin1String("temp") || n == QLatin1String("tmp"))
            value = GetTempPath().chopped(GetTempPath().isEmpty() ? 0 : 1);
        else if (n == QLatin1String("windir") || n == QLatin1String("systemroot"))
            value = GetWindowsDirectory();
    }
    // ok is simply whether a value was found, so an unknown name gives false.
    if (ok)
        *ok = !value.isEmpty();
    return value;
}

} // namespace win
