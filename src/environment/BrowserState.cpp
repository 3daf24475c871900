// The browser state of a browser question as a whole: its preparation and its
// restore at the exit. The parts are in files of their own: the favourites
// (BrowserFavorites.cpp), the typed addresses and history (BrowserHistory.cpp), the
// proxy (BrowserProxy.cpp), the mail account (MailAccount.cpp), and the registry
// snapshots the undo routines write back (RegistrySnapshot.cpp).
#include "environment/BrowserState.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <exception>

#include "common/IniFile.h"
#include "common/KelPubLib.h"
#include "environment/BrowserStateShared.h"
#include "environment/StartApp.h"
#include "environment/unDMDB.h"
#include "platform/WinPaths.h"
#include "platform/WinShell.h"
#include "question/OperationTypes.h"
#include "question/TQuestion.h"

using namespace browserstate;

namespace {

QString ExceptionText(const std::exception& e) { return QString::fromLocal8Bit(e.what()); }

} // namespace

namespace browserstate {

void Trace(const QString& text) { TDM::WriteLog(text, nullptr, MSG_ERROR); }

// The log lines of the browser preparation go through the report procedure, logged only.
void Report(const QString& text) { TDM::ReportAndExit(text, false, true, false); }

} // namespace browserstate

TBrowserSnapshot& BrowserSnapshot()
{
    static TBrowserSnapshot snapshot;
    return snapshot;
}

int& BrowserRestartWaitSeconds()
{
    static int seconds = 10;
    return seconds;
}

bool KelTamry_SoftEnvInit(const TQuestion& question)
{
    if (!IsBrowserQuestion(question.OperationType))
        return true;
    try {
        BrowserSnapshot().ieEnvironment = true;
        BrowserSnapshot().proxyRestore = true;
        return KelTamry_IE_Init(true);
    } catch (const std::exception& e) {
        TDM::ReportAndExit(QStringLiteral("TDM.KelTamry_SoftEnvInit ERROR: ") + ExceptionText(e), false, true,
                           true);
        return false;
    }
}

bool KelTamry_IE_Init(bool backup)
{
    try {
        if (backup) {
            Report(QStringLiteral("TDM.KelTamry_IE_Init BACKUP：%1").arg(QStringLiteral("备份IE")));
            if (!BackupFavorites())
                return false;
        }
        if (BrowserSnapshot().ieEnvironment) {
            Report(QStringLiteral("TDM.KelTamry_IE_Init CLEAR：%1").arg(QStringLiteral("清空IE")));
            HoldTypedUrls();
            ClearFavorites();
            ClearIEHistory();
            ClearUrlCache();
        }
        ReadCurrentProxy();
        ForgetLeftoverProxy();
        return true;
    } catch (...) {
        // The restore writes only a proxy that was read, so a failure here cannot
        // make it write a proxy of its own.
        return true;
    }
}

QString LocalSiteUrl()
{
    const TIniFile aws(win::GetWindowsDirectory() + QStringLiteral("\\Aws.ini"));
    const QString configured = aws.ReadString(QStringLiteral("config"), QStringLiteral("Aws_LocalIp"));
    if (!configured.isEmpty())
        return configured;
    QString ip = QStringLiteral("127.0.0.1");
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
            ip = a.toString();
            break;
        }
    }
    return QStringLiteral("http://") + ip;
}

bool KelTamry_IE_Restore()
{
    CloseExerciseProxy();
    bool ok = true;
    try {
        TBrowserSnapshot& s = BrowserSnapshot();
        if (s.ieEnvironment) {
            KillUntilGone(kBrowserExe);
            Report(QStringLiteral("TDM.KelTamry_IE_Restore RESTORE：%1").arg(QStringLiteral("恢复IE")));
            RestoreFavorites();
            RestoreTypedUrls();
            s.ieEnvironment = false;
        }
        if (s.proxyRestore) {
            ForgetLeftoverProxy();
            RestoreProxy();
            TKelPubLib::Delay(10, false);
            // Starting and closing the browser once lets it take over the restored
            // setting; a browser that does not start within the bound is logged.
            if (!ShellOpenAndWait(kBrowserExe, QString(), BrowserRestartWaitSeconds()))
                Trace(QStringLiteral("TDM.KelTamry_IE_Restore ERROR：浏览器未启动"));
            TKelPubLib::Delay(100, true);
            KillUntilGone(kBrowserExe);
            RestoreProxy();
            ClearUrlCache();
            s.proxyRestore = false;
        }
        RestoreMailAccounts();
    } catch (...) {
        ok = false;
    }
    return ok;
}
