#include "environment/BrowserState.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QNetworkInterface>

#include <exception>

#include "common/DelimitedText.h"
#include "common/IniFile.h"
#include "common/KelPubLib.h"
#include "common/PathUtils.h"
#include "environment/ChangeJournal.h"
#include "environment/ChangeRecovery.h"
#include "environment/StartApp.h"
#include "environment/StuDirManage.h"
#include "environment/unDMDB.h"
#include "platform/WinFiles.h"
#include "platform/WinInet.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "platform/WinRegistry.h"
#include "platform/WinShell.h"
#include "platform/WinUrlHistory.h"
#include "question/OperationTypes.h"
#include "question/TQuestion.h"

namespace {

const QString kTypedUrls = QStringLiteral("\\Software\\Microsoft\\Internet Explorer\\TypedURLs");
const QString kInternetSettings = QStringLiteral(
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
const QString kIdentities = QStringLiteral("\\Identities");
const QString kAccounts = QStringLiteral("\\Software\\Microsoft\\Internet Account Manager\\Accounts");
const QString kBrowserExe = QStringLiteral("IEXPLORE.EXE");
// Written into the favourites backup once it is a complete copy; a name with a dot in
// front, so that the folder copies never carry it into the Favorites folder.
const QString kBackupMarker = QStringLiteral(".backup-complete");

QMutex g_proxyLock;
bool g_proxyClosed = false; // the restore has run: the exercise changes the proxy no more

void Trace(const QString& text) { TDM::WriteLog(text, nullptr, MSG_ERROR); }

// The log lines of the browser preparation go through the report procedure, logged only.
void Report(const QString& text) { TDM::ReportAndExit(text, false, true, false); }

QString ExceptionText(const std::exception& e) { return QString::fromLocal8Bit(e.what()); }

QString favoritesDir() { return RunContext().folders.FavoritesDir; }

// A folder whose contents may be deleted: an absolute folder below a drive root.
bool isDeletableFolder(const QString& dir)
{
    const QString d = pathutil::ExcludeTrailingBackslash(dir.trimmed());
    if (d.size() <= 3 || !d.at(0).isLetter() || d.at(1) != QLatin1Char(':') || d.at(2) != QLatin1Char('\\'))
        return false;
    for (const QString& part : d.mid(3).split(QLatin1Char('\\')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

// True when every file of source (names with a dot in front left out, as the folder
// copy leaves them out) is in target with the same size.
bool copiedCompletely(const QString& source, const QString& target)
{
    const QString s = pathutil::IncludeTrailingBackslash(source.trimmed());
    const QString t = pathutil::IncludeTrailingBackslash(target.trimmed());
    for (const win::FindEntry& e : win::FindFiles(s, QStringLiteral("*.*"), false)) {
        if (e.name.startsWith(QLatin1Char('.')))
            continue;
        if (e.isDir) {
            if (!copiedCompletely(s + e.name, t + e.name))
                return false;
            continue;
        }
        const QFileInfo copy(win::toHost(t + e.name));
        if (!copy.isFile() || copy.size() != e.size)
            return false;
    }
    return true;
}

QString markerPath() { return FavoritesBackupDir() + kBackupMarker; }

// The favourites folder and its backup folder, as the change journal keeps them.
QString favoritesRecord() { return favoritesDir() + QLatin1Char('\n') + FavoritesBackupDir(); }

void holdProxy();

// A proxy left behind by an earlier run (the exercise proxy) is switched off and
// forgotten: the restore then writes the switched-off setting.
void forgetLeftoverProxy()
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

void writeAccountValue(const QString& key, const char* name, const QString& text)
{
    win::RegWriteString(win::Hive::HKCU, key, QString::fromUtf8(name), text);
}

void writeAccountValue(const QString& key, const char* name, int number)
{
    win::RegWriteInteger(win::Hive::HKCU, key, QString::fromUtf8(name), number);
}

// The first key along the path that does not exist; "" when the whole path exists.
QString firstAbsentKey(const QString& key)
{
    QString path;
    for (const QString& part : key.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('\\') + part;
        if (!win::RegKeyExists(win::Hive::HKCU, path))
            return path;
    }
    return {};
}

bool holdsValues(const QString& key)
{
    if (!win::RegValueNames(win::Hive::HKCU, key).isEmpty())
        return true;
    for (const QString& sub : win::RegSubKeys(win::Hive::HKCU, key))
        if (holdsValues(key + QLatin1Char('\\') + sub))
            return true;
    return false;
}

// Keys that did not exist before and hold nothing now go again.
void removeCreatedKeys(const QString& absentFrom)
{
    if (!absentFrom.isEmpty() && win::RegKeyExists(win::Hive::HKCU, absentFrom) && !holdsValues(absentFrom))
        win::RegDeleteKey(win::Hive::HKCU, absentFrom);
}

// The user's typed addresses, taken before anything of the exercise writes them.
// The snapshots as the change journal keeps them.
QJsonObject valueJson(const TRegValueSnapshot& v)
{
    return QJsonObject{{"name", v.name},       {"absentFrom", v.absentFrom},
                       {"present", v.present}, {"integer", v.isInteger},
                       {"text", v.text},       {"number", QString::number(v.number)}};
}

TRegValueSnapshot valueFromJson(const QJsonObject& o)
{
    TRegValueSnapshot v;
    v.name = o.value("name").toString();
    v.absentFrom = o.value("absentFrom").toString();
    v.present = o.value("present").toBool();
    v.isInteger = o.value("integer").toBool();
    v.text = o.value("text").toString();
    v.number = o.value("number").toString().toLongLong();
    return v;
}

QJsonObject keyJson(const TRegKeySnapshot& k)
{
    QJsonArray values, subkeys;
    for (const TRegValueSnapshot& v : k.values)
        values.append(valueJson(v));
    for (const TRegKeySnapshot& sub : k.subkeys)
        subkeys.append(keyJson(sub));
    return QJsonObject{{"path", k.path},
                       {"present", k.present},
                       {"absentFrom", k.absentFrom},
                       {"values", values},
                       {"subkeys", subkeys}};
}

TRegKeySnapshot keyFromJson(const QJsonObject& o)
{
    TRegKeySnapshot k;
    k.path = o.value("path").toString();
    k.present = o.value("present").toBool();
    k.absentFrom = o.value("absentFrom").toString();
    for (const QJsonValue& v : o.value("values").toArray())
        k.values.append(valueFromJson(v.toObject()));
    for (const QJsonValue& sub : o.value("subkeys").toArray())
        k.subkeys.append(keyFromJson(sub.toObject()));
    return k;
}

QString jsonText(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// A record's JSON object; ok is false when the text is not one (then nothing of it is
// written back).
QJsonObject jsonOf(const QString& data, bool* ok)
{
    const QJsonDocument d = QJsonDocument::fromJson(data.toUtf8());
    *ok = d.isObject();
    return d.object();
}

void holdTypedUrls()
{
    TBrowserSnapshot& s = BrowserSnapshot();
    if (!s.typedUrlsHeld) {
        s.typedUrls = ReadRegKeySnapshot(kTypedUrls);
        s.typedUrlsRecord = jsonText(keyJson(s.typedUrls));
        journal::Record(changekind::TypedUrls, s.typedUrlsRecord);
        s.typedUrlsHeld = true;
    }
}

// Takes the proxy values as they are now as what the restore puts back (the journal
// entry of an earlier take is replaced).
void holdProxy()
{
    TBrowserSnapshot& s = BrowserSnapshot();
    if (!s.proxyRecord.isEmpty())
        journal::Close(changekind::Proxy, s.proxyRecord);
    s.proxyServer = ReadRegValueSnapshot(kInternetSettings, QStringLiteral("ProxyServer"));
    s.proxyEnable = ReadRegValueSnapshot(kInternetSettings, QStringLiteral("ProxyEnable"));
    s.proxyRecord =
        jsonText(QJsonObject{{"server", valueJson(s.proxyServer)}, {"enable", valueJson(s.proxyEnable)}});
    journal::Record(changekind::Proxy, s.proxyRecord);
}

} // namespace

// ---------------------------------------------------------------------------
// Snapshots

TBrowserSnapshot& BrowserSnapshot()
{
    static TBrowserSnapshot snapshot;
    return snapshot;
}

void ResetBrowserState()
{
    QMutexLocker lock(&g_proxyLock);
    BrowserSnapshot() = TBrowserSnapshot{};
    g_proxyClosed = false;
}

int& BrowserRestartWaitSeconds()
{
    static int seconds = 10;
    return seconds;
}

TRegValueSnapshot ReadRegValueSnapshot(const QString& key, const QString& name)
{
    TRegValueSnapshot v;
    v.name = name;
    v.absentFrom = firstAbsentKey(key);
    const std::optional<unsigned> type = win::RegQueryValueType(win::Hive::HKCU, key, name);
    if (!type)
        return v;
    v.present = true;
    v.isInteger = *type == win::REG_DWORD;
    if (v.isInteger)
        v.number = win::RegReadInteger(win::Hive::HKCU, key, name).value_or(0);
    else
        v.text = win::RegReadString(win::Hive::HKCU, key, name).value_or(QString());
    return v;
}

TRegKeySnapshot ReadRegKeySnapshot(const QString& key)
{
    TRegKeySnapshot k;
    k.path = key;
    k.present = win::RegKeyExists(win::Hive::HKCU, key);
    if (!k.present) {
        k.absentFrom = firstAbsentKey(key);
        return k;
    }
    for (const QString& name : win::RegValueNames(win::Hive::HKCU, key))
        k.values.append(ReadRegValueSnapshot(key, name));
    for (const QString& sub : win::RegSubKeys(win::Hive::HKCU, key))
        k.subkeys.append(ReadRegKeySnapshot(key + QLatin1Char('\\') + sub));
    return k;
}

bool WriteRegValueSnapshot(const QString& key, const TRegValueSnapshot& value)
{
    if (!value.present) {
        const bool deleted = !win::RegValueExists(win::Hive::HKCU, key, value.name)
            || win::RegDeleteValue(win::Hive::HKCU, key, value.name);
        removeCreatedKeys(value.absentFrom);
        return deleted;
    }
    if (value.isInteger)
        return win::RegWriteInteger(win::Hive::HKCU, key, value.name, value.number);
    return win::RegWriteString(win::Hive::HKCU, key, value.name, value.text);
}

bool WriteRegKeySnapshot(const TRegKeySnapshot& key)
{
    if (win::RegKeyExists(win::Hive::HKCU, key.path) && !win::RegDeleteKey(win::Hive::HKCU, key.path))
        return false;
    if (!key.present) {
        removeCreatedKeys(key.absentFrom);
        return true;
    }
    bool ok = win::RegCreateKey(win::Hive::HKCU, key.path);
    for (const TRegValueSnapshot& v : key.values)
        ok = WriteRegValueSnapshot(key.path, v) && ok;
    for (const TRegKeySnapshot& sub : key.subkeys)
        ok = WriteRegKeySnapshot(sub) && ok;
    return ok;
}

// ---------------------------------------------------------------------------
// Preparing the browser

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

QString FavoritesBackupDir()
{
    return pathutil::IncludeTrailingBackslash(RunContext().folders.StuExamDataRoot)
        + QStringLiteral("Favorites\\");
}

bool FavoritesBackupComplete() { return win::PathIsFile(markerPath()); }

bool KelTamry_IE_Init(bool backup)
{
    try {
        if (backup) {
            Report(QStringLiteral("TDM.KelTamry_IE_Init BACKUP：%1").arg(QStringLiteral("备份IE")));
            const QString source = pathutil::ExcludeTrailingBackslash(favoritesDir()).trimmed();
            const QString target = FavoritesBackupDir();
            if (FavoritesBackupComplete()) {
                // A complete backup that was never restored (an earlier run ended without
                // its clean-up) holds the user's favourites; the Favorites folder holds
                // what that run left. The backup is kept and restored at this run's end.
                Report(QStringLiteral("TDM.KelTamry_IE_Init BACKUP：%1")
                           .arg(QStringLiteral("保留未恢复的收藏夹备份")));
                journal::Record(changekind::Favorites, favoritesRecord());
            } else if (pathutil::DirectoryExists(target) || pathutil::ForceDirectories(target)) {
                if (!CopyDirFlat(source, target) || !copiedCompletely(source, target)) {
                    Report(QStringLiteral("TDM.KelTamry_IE_Init ERROR：%1")
                               .arg(QStringLiteral("备份收藏夹失败。")));
                    return false;
                }
                if (!win::WriteFileAtomic(markerPath(), QByteArray("complete\r\n"))) {
                    Report(QStringLiteral("TDM.KelTamry_IE_Init ERROR：%1")
                               .arg(QStringLiteral("备份收藏夹失败。")));
                    return false;
                }
                journal::Record(changekind::Favorites, favoritesRecord());
            } else {
                Report(QStringLiteral("TDM.KelTamry_IE_Init ERROR：%1")
                           .arg(QStringLiteral("创建收藏夹目录失败。")));
                return false;
            }
        }
        if (BrowserSnapshot().ieEnvironment) {
            Report(QStringLiteral("TDM.KelTamry_IE_Init CLEAR：%1").arg(QStringLiteral("清空IE")));
            holdTypedUrls();
            ClearFavorites();
            ClearIEHistory();
            ClearUrlCache();
        }
        ReadCurrentProxy();
        forgetLeftoverProxy();
        return true;
    } catch (...) {
        // The restore writes only a proxy that was read, so a failure here cannot
        // make it write a proxy of its own.
        return true;
    }
}

void ClearFavorites()
{
    win::UrlHistoryClearHistory();
    const QString dir = favoritesDir();
    if (!isDeletableFolder(dir)) {
        Trace(QStringLiteral("unDMDB.ClearFavorites ERROR: ") + dir);
        return;
    }
    DoRemoveDir(dir);
    pathutil::ForceDirectories(dir);
}

void ClearIEHistory()
{
    Trace(QStringLiteral("unDMDB.ClearIEHistory in "));
    win::UrlHistoryClearHistory();
    win::RegDeleteKey(win::Hive::HKCU, kTypedUrls);
    win::RegCreateKey(win::Hive::HKCU, kTypedUrls);
}

void ClearUrlCache()
{
    try {
        for (const win::UrlCacheEntry& e : win::EnumUrlCacheEntries())
            win::DeleteUrlCacheEntry(e.sourceUrl);
    } catch (...) {
    }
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

// ---------------------------------------------------------------------------
// The browser answer

void GetTypedUrls(QStringList& list)
{
    list.clear();
    if (!win::RegKeyExists(win::Hive::HKCU, kTypedUrls))
        return;
    for (const QString& name : win::RegValueNames(win::Hive::HKCU, kTypedUrls))
        list << win::RegReadString(win::Hive::HKCU, kTypedUrls, name).value_or(QString());
}

void GetHistoryUrls(QStringList& list)
{
    try {
        list << win::UrlHistoryEnumUrls(QStringLiteral("http://"));
    } catch (...) {
    }
}

QString GetIEHistory()
{
    QStringList history;
    GetHistoryUrls(history);
    QStringList typed;
    GetTypedUrls(typed);
    for (const QString& url : std::as_const(typed)) {
        if (history.contains(url, Qt::CaseInsensitive))
            continue;
        if (url.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive))
            history << url;
    }
    Trace(QStringLiteral("IE历史记录列表值：") + delimited::Join(history));
    const QString result = history.join(QLatin1Char(','));
    Trace(QStringLiteral("IE历史记录传出值：") + result);
    return result;
}

void AddHistoryFromDb(const QString& text)
{
    Trace(QStringLiteral("unDMDB.AddHistoryFromDb in "));
    win::RegCreateKey(win::Hive::HKCU, kTypedUrls);
    const QStringList items = delimited::Split(text, QLatin1Char(')'));
    for (int i = 0; i < items.size(); ++i)
        win::RegWriteString(win::Hive::HKCU, kTypedUrls, QStringLiteral("url") + QString::number(i),
                            items.at(i).trimmed());
    Trace(QStringLiteral("unDMDB.AddHistoryFromDb out "));
}

void SaveIEAns(TQuestion& question, const QString& favoritesTarget, bool createTarget,
               const QString& logOwner)
{
    Trace(logOwner + QStringLiteral(".SaveIEAns in"));
    // What the browser keeps in its own profile reaches the Favorites folder and the
    // typed addresses first.
    win::FlushBrowserState();
    if (createTarget)
        pathutil::ForceDirectories(favoritesTarget);
    DoCopyDir(pathutil::ExcludeTrailingBackslash(favoritesDir()), favoritesTarget);
    question.SetAnswer(GetIEHistory());
    Trace(logOwner + QStringLiteral(".SaveIEAns out"));
}

void LoadBrowserStoreDetails(const TQuestion& question, const QString& examineeDir)
{
    // The stored addresses are written into the user's key: it is kept first.
    holdTypedUrls();
    AddHistoryFromDb(question.GetAnswer());
    DoCopyFileByExt(pathutil::IncludeTrailingBackslash(examineeDir) + QStringLiteral("Favorites"),
                    pathutil::ExcludeTrailingBackslash(favoritesDir()), QStringLiteral("*.*"));
}

// ---------------------------------------------------------------------------
// The mail account

void PrepareMailAccount(const QString& examineeDir)
{
    const QString server = QStringLiteral("Emailserver.exe");
    int rounds = 0;
    while (win::IsProcessRunning(server) && rounds++ < 50) {
        try {
            KillTask(server);
            KillTask2(server);
        } catch (...) {
        }
        TKelPubLib::Delay(200, true);
    }
    const QString folder = pathutil::ExcludeTrailingBackslash(examineeDir);
    SetOutLookInfo(folder);
    win::ShellExecute(QStringLiteral("open"), folder + QStringLiteral("\\Emailserver.exe"), QString(), folder,
                      win::SW_SHOWNORMAL);
}

void SetOutLookInfo(const QString& storeRoot)
{
    Trace(QStringLiteral("udmdb.SetOutLookInfo in "));
    const QString id = win::RegReadString(win::Hive::HKCU, kIdentities, QStringLiteral("Default User ID"))
                           .value_or(QString());
    const QString storeKey = kIdentities + QStringLiteral("\\") + id
        + QStringLiteral("\\Software\\Microsoft\\Outlook Express\\5.0");
    // The user's accounts and store root are put back at the exit.
    TBrowserSnapshot& s = BrowserSnapshot();
    if (!s.mailHeld) {
        s.accounts = ReadRegKeySnapshot(kAccounts);
        s.storeRootKey = storeKey;
        s.storeRoot = ReadRegValueSnapshot(storeKey, QStringLiteral("Store Root"));
        s.mailRecord = jsonText(QJsonObject{{"accounts", keyJson(s.accounts)},
                                            {"storeKey", storeKey},
                                            {"storeRoot", valueJson(s.storeRoot)}});
        journal::Record(changekind::MailAccounts, s.mailRecord);
        s.mailHeld = true;
    }
    win::RegWriteString(win::Hive::HKCU, storeKey, QStringLiteral("Store Root"), storeRoot);
    win::RegDeleteKey(win::Hive::HKCU, kAccounts);
    const QString account = kAccounts + QStringLiteral("\\kaosheng");
    win::RegCreateKey(win::Hive::HKCU, account);
    writeAccountValue(account, "Account Name", QStringLiteral("考生邮箱"));
    writeAccountValue(account, "Connection Type", 3);
    writeAccountValue(account, "POP3 Server", QStringLiteral("127.0.0.1"));
    writeAccountValue(account, "POP3 User Name", QStringLiteral("kaosheng"));
    writeAccountValue(account, "POP3 Use Sicily", 0);
    writeAccountValue(account, "POP3 Prompt for Password", 0);
    writeAccountValue(account, "SMTP Server", QStringLiteral("127.0.0.1"));
    writeAccountValue(account, "SMTP Display Name", QStringLiteral("kaosheng"));
    writeAccountValue(account, "SMTP Email Address", kExamineeMailAddress);
    writeAccountValue(account, "POP3 Port", 999);
    writeAccountValue(account, "POP3 Secure Connection", 0);
    writeAccountValue(account, "POP3 Timeout", 60);
    writeAccountValue(account, "Leave Mail On Server", 0);
    writeAccountValue(account, "POP3 Skip Account", 0);
    writeAccountValue(account, "SMTP Port", 888);
    writeAccountValue(account, "SMTP Secure Connection", 0);
    writeAccountValue(account, "SMTP Timeout", 60);
    writeAccountValue(account, "SMTP Split Messages", 0);
    Trace(QStringLiteral("udmdb.SetOutLookInfo out "));
}

// ---------------------------------------------------------------------------
// Restoring

bool UndoFavorites(const QString& data)
{
    const QString dir = data.section(QLatin1Char('\n'), 0, 0);
    const QString backup = data.section(QLatin1Char('\n'), 1);
    const QString marker = backup + kBackupMarker;
    // Without a completed backup there is nothing to put back (it was put back already,
    // or the favourites were never touched): the user's favourites stay as they are.
    if (!win::PathIsFile(marker))
        return true;
    if (!isDeletableFolder(dir)) {
        Trace(QStringLiteral("TDM.KelTamry_IE_Restore ERROR: ") + dir);
        return false;
    }
    try {
        win::DeleteTree(pathutil::ExcludeTrailingBackslash(dir), false, false);
    } catch (...) {
    }
    if (!CopyDirFlat(backup, dir) || !copiedCompletely(backup, dir)) {
        Trace(QStringLiteral("TDM.KelTamry_IE_Restore ERROR：恢复收藏夹失败"));
        return false;
    }
    // Restored: the backup has done its work (the clean-up deletes it).
    win::DeleteFile(marker, true);
    return true;
}

bool UndoTypedUrls(const QString& data)
{
    bool ok = false;
    const QJsonObject o = jsonOf(data, &ok);
    return ok && WriteRegKeySnapshot(keyFromJson(o));
}

bool UndoProxy(const QString& data)
{
    bool ok = false;
    const QJsonObject o = jsonOf(data, &ok);
    if (!ok)
        return false;
    win::InternetSettingsChanged();
    win::InternetSettingsChanged();
    const bool server = WriteRegValueSnapshot(kInternetSettings, valueFromJson(o.value("server").toObject()));
    const bool enable = WriteRegValueSnapshot(kInternetSettings, valueFromJson(o.value("enable").toObject()));
    return server && enable;
}

bool UndoMailAccounts(const QString& data)
{
    bool ok = false;
    const QJsonObject o = jsonOf(data, &ok);
    if (!ok)
        return false;
    const bool accounts = WriteRegKeySnapshot(keyFromJson(o.value("accounts").toObject()));
    const bool store = WriteRegValueSnapshot(o.value("storeKey").toString(),
                                             valueFromJson(o.value("storeRoot").toObject()));
    return accounts && store;
}

bool RestoreFavorites()
{
    if (!FavoritesBackupComplete()) {
        if (pathutil::DirectoryExists(FavoritesBackupDir()))
            Trace(QStringLiteral("TDM.KelTamry_IE_Restore ERROR：收藏夹备份不完整，未恢复"));
        return false;
    }
    return UndoChange(changekind::Favorites, favoritesRecord());
}

bool RestoreTypedUrls()
{
    const TBrowserSnapshot& s = BrowserSnapshot();
    return !s.typedUrlsHeld || UndoChange(changekind::TypedUrls, s.typedUrlsRecord);
}

bool RestoreProxy()
{
    const TBrowserSnapshot& s = BrowserSnapshot();
    // Only a proxy that was read is written back.
    return !s.proxyHeld || UndoChange(changekind::Proxy, s.proxyRecord);
}

bool RestoreMailAccounts()
{
    const TBrowserSnapshot& s = BrowserSnapshot();
    return !s.mailHeld || UndoChange(changekind::MailAccounts, s.mailRecord);
}

bool KelTamry_IE_Restore()
{
    {
        QMutexLocker lock(&g_proxyLock);
        g_proxyClosed = true;
    }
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
            forgetLeftoverProxy();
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
