// The examinee's mail account of the mail question, and the user's accounts put back
// at the end.
#include "environment/BrowserState.h"

#include "common/KelPubLib.h"
#include "common/PathUtils.h"
#include "environment/BrowserStateShared.h"
#include "environment/ChangeJournal.h"
#include "environment/ChangeRecovery.h"
#include "environment/StartApp.h"
#include "platform/WinProcess.h"
#include "platform/WinRegistry.h"
#include "platform/WinShell.h"

using namespace browserstate;

namespace {

const QString kIdentities = QStringLiteral("\\Identities");
const QString kAccounts = QStringLiteral("\\Software\\Microsoft\\Internet Account Manager\\Accounts");

void writeAccountValue(const QString& key, const char* name, const QString& text)
{
    win::RegWriteString(win::Hive::HKCU, key, QString::fromUtf8(name), text);
}

void writeAccountValue(const QString& key, const char* name, int number)
{
    win::RegWriteInteger(win::Hive::HKCU, key, QString::fromUtf8(name), number);
}

} // namespace

// Stops any running mail server, points the mail account at the examinee folder, then starts that
// folder's own server.
void PrepareMailAccount(const QString& examineeDir)
{
    const QString server = QStringLiteral("Emailserver.exe");
    int rounds = 0;
    // At most 50 rounds of 200 ms, about 10 s; the new server is started whether or not the old
    // one has gone.
    while (win::IsProcessRunning(server) && rounds++ < 50) {
        try {
            KillTask(server);
            KillTask2(server);
        } catch (...) {
        }
        TKelPubLib::Delay(200, true);
    }
    // The trailing backslash is removed so that the path joins with exactly one separator and the
    // working folder has none.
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
    // Only the first call captures the user's settings; a later call would otherwise save the
    // examinee account as the user's.
    if (!s.mailHeld) {
        s.accounts = ReadRegKeySnapshot(kAccounts);
        s.storeRootKey = storeKey;
        s.storeRoot = ReadRegValueSnapshot(storeKey, QStringLiteral("Store Root"));
        s.mailRecord = JsonRecordText(QJsonObject{{"accounts", RegKeyJson(s.accounts)},
                                                  {"storeKey", storeKey},
                                                  {"storeRoot", RegValueJson(s.storeRoot)}});
        // The record is journaled before any registry change, so recovery after a kill can still
        // put the user's accounts back.
        journal::Record(changekind::MailAccounts, s.mailRecord);
        s.mailHeld = true;
    }
    win::RegWriteString(win::Hive::HKCU, storeKey, QStringLiteral("Store Root"), storeRoot);
    // The whole Accounts key is dropped, so the examinee account is the only one left.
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

// Parses a record written by SetOutLookInfo. A malformed record gives false. Otherwise both the
// key and the value are written back even if one fails, and the result is true only when both
// succeed.
bool UndoMailAccounts(const QString& data)
{
    bool ok = false;
    const QJsonObject o = JsonRecordOf(data, &ok);
    if (!ok)
        return false;
    const bool accounts = WriteRegKeySnapshot(RegKeyFromJson(o.value("accounts").toObject()));
    const bool store = WriteRegValueSnapshot(o.value("storeKey").toString(),
                                             RegValueFromJson(o.value("storeRoot").toObject()));
    return accounts && store;
}

bool RestoreMailAccounts()
{
    const TBrowserSnapshot& s = BrowserSnapshot();
    // With nothing held this is true and writes nothing; otherwise it passes the same record text
    // to UndoChange.
    return !s.mailHeld || UndoChange(changekind::MailAccounts, s.mailRecord);
}
