// The proxy of the Internet settings: read once before the exercise changes it, set
// for the question, and put back as it was.
#include "environment/BrowserState.h"

#include <QMutex>

#include "common/KelPubLib.h"
#include "environment/BrowserStateShared.h"
#include "environment/ChangeJournal.h"
#include "environment/ChangeRecovery.h"
#include "platform/WinInet.h"
#include "platform/WinRegistry.h"

using namespace browserstate;

namespace {

QMutex g_proxyLock;
bool g_proxyClosed = false; // the restore has run: the exercise changes the proxy no more

// Takes the proxy values as they are now as what the restore puts back (the journal
// entry of an earlier take is replaced).
void holdProxy()
{
    TBrowserSnapshot& s = BrowserSnapshot();
    if (!s.proxyRecord.isEmpty())
        journal::Close(changekind::Proxy, s.proxyRecord);
    s.proxyServer = ReadRegValueSnapshot(kInternetSettings, QStringLiteral("ProxyServer"));
    s.proxyEnable = ReadRegValueSnapshot(kInternetSettings, QStringLiteral("ProxyEnable"));
    s.proxyRecord = JsonRecordText(
        QJsonObject{{"server", RegValueJson(s.proxyServer)}, {"enable", RegValueJson(s.proxyEnable)}});
    journal::Record(changekind::Proxy, s.proxyRecord);
}

} // namespace

namespace browserstate {

void ForgetLeftoverProxy()
{
    TBrowserSnapshot& s = BrowserSnapshot();
    if (!s.proxyHeld || s.savedProxyHost != QLatin1String("127.0.0.1") || s.savedProxyPort != 8080)
        return;
    SetProxy(QString(), QString(), false);
    TKelPubLib::Delay(10, false);
    SetProxy(QString(), QString(), false);
    s.savedProxyHost.clear();
    s.savedProxyPort = 0;
    s.savedProxyEnabled = false;
    holdProxy();
}

void CloseExerciseProxy()
{
    QMutexLocker lock(&g_proxyLock);
    g_proxyClosed = true;
}

} // namespace browserstate

// The whole snapshot is forgotten under the proxy's lock: a software start thread may
// be setting the proxy meanwhile.
void ResetBrowserState()
{
    QMutexLocker lock(&g_proxyLock);
    BrowserSnapshot() = TBrowserSnapshot{};
    g_proxyClosed = false;
}

void ReadCurrentProxy()
{
    TBrowserSnapshot& s = BrowserSnapshot();
    if (s.proxyHeld)
        return;
    s.savedProxyHost.clear();
    s.savedProxyPort = 0;
    s.savedProxyEnabled = false;
    holdProxy();
    s.proxyHeld = true;

    win::InternetProxyInfo info;
    QString text;
    if (win::InternetQueryProxy(info) && info.accessType == win::INTERNET_OPEN_TYPE_PROXY)
        text = info.proxy;
    s.savedProxyEnabled = !text.isEmpty();
    const int http = text.indexOf(QStringLiteral("http="));
    if (http >= 0) {
        text = text.mid(http + 5);
        const int semicolon = text.indexOf(QLatin1Char(';'));
        if (semicolon >= 0)
            text = text.left(semicolon);
    }
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool ok = false;
        const int port = text.mid(colon + 1).toInt(&ok);
        s.savedProxyPort = ok ? port : 0;
        s.savedProxyHost = text.left(colon);
    }
}

void SetProxy(const QString& host, const QString& port, bool enable)
{
    const QString proxy = QStringLiteral("%1:%2").arg(host, port);
    win::InternetSettingsChanged();
    win::InternetSettingsChanged();
    win::RegWriteString(win::Hive::HKCU, kInternetSettings, QStringLiteral("ProxyServer"), proxy);
    win::RegWriteInteger(win::Hive::HKCU, kInternetSettings, QStringLiteral("ProxyEnable"), enable ? 1 : 0);
    const auto back = win::RegReadInteger(win::Hive::HKCU, kInternetSettings, QStringLiteral("ProxyEnable"));
    if (!back || *back != (enable ? 1 : 0))
        win::RegWriteInteger(win::Hive::HKCU, kInternetSettings, QStringLiteral("ProxyEnable"),
                             enable ? 1 : 0);
}

void SetExerciseProxy(const QString& host, const QString& port, bool enable)
{
    QMutexLocker lock(&g_proxyLock);
    if (g_proxyClosed) {
        Trace(QStringLiteral("TStartApp.SetProxy: ") + host + QLatin1Char(':') + port
              + QStringLiteral(" not set, the browser settings were restored"));
        return;
    }
    ReadCurrentProxy();
    BrowserSnapshot().proxyRestore = true;
    SetProxy(host, port, enable);
}

bool UndoProxy(const QString& data)
{
    bool ok = false;
    const QJsonObject o = JsonRecordOf(data, &ok);
    if (!ok)
        return false;
    win::InternetSettingsChanged();
    win::InternetSettingsChanged();
    const bool server = WriteRegValueSnapshot(kInternetSettings,
                                              RegValueFromJson(o.value("server").toObject()));
    const bool enable = WriteRegValueSnapshot(kInternetSettings,
                                              RegValueFromJson(o.value("enable").toObject()));
    return server && enable;
}

bool RestoreProxy()
{
    const TBrowserSnapshot& s = BrowserSnapshot();
    // Only a proxy that was read is written back.
    return !s.proxyHeld || UndoChange(changekind::Proxy, s.proxyRecord);
}
