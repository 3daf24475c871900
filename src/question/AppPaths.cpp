/*
 * Finds the program behind a document class or an executable name. GetAppPath cuts the program out
 * of the class's shell\open\command value in HKCR. GetAppPathsEntry passes the name to the App
 * Paths lookup. CanStart starts the program to test it.
 */
#include "question/AppPaths.h"

#include <optional>

#include "platform/WinInstall.h"
#include "platform/WinProcess.h"
#include "platform/WinRegistry.h"
#include "log/RunLog.h"

QString GetAppPath(const QString& className)
{
    RunLog(QStringLiteral("dmdb.GetAppPath in"));
    QString command;
    if (!className.isEmpty()) {
        const std::optional<QString> v = win::RegReadString(
            win::Hive::HKCR, className + QStringLiteral("\\shell\\open\\command"), QString());
        if (v)
            command = *v;
    }
    // Example: "C:\App\app.exe" "%1" is cut before the quoted "%1" and then unquoted, which gives
    // C:\App\app.exe with a trailing blank that stays. An empty class or a missing key gives "".
    int cut = command.indexOf(QStringLiteral("\"%1\""));
    if (cut >= 0)
        command.truncate(cut);
    cut = command.indexOf(QStringLiteral("%1"));
    if (cut >= 0)
        command.truncate(cut);
    if (command.contains(QStringLiteral("/dde"))) {
        // Only " /dde" with a blank before it is cut, and everything after it goes with it.
        cut = command.indexOf(QStringLiteral(" /dde"));
        if (cut >= 0)
            command.truncate(cut);
    }
    command.remove(QLatin1Char('"'));
    RunLog(QStringLiteral("dmdb.GetAppPath out"));
    return command;
}

QString GetAppPathsEntry(const QString& exeName) { return win::AppPathsEntry(exeName); }

bool CanStart(const QString& exeName)
{
    // Results above 32 are the ShellExecute success range. The program is ended again by name, so
    // a true result means it could be started and was found running.
    const qintptr r = win::ShellExecute(QStringLiteral("open"), exeName, QString(), QString(), win::SW_HIDE);
    if (r > 32 && win::IsProcessRunning(exeName)) {
        win::KillProcessByName(exeName);
        return true;
    }
    return false;
}
