// Web pages: an address opened in the browser, and the software download page.
#include "environment/StartApp.h"

#include "common/Prompts.h"
#include "environment/StartAppShared.h"
#include "environment/unDMDB.h"
#include "platform/WinProcess.h"

using namespace startapp;

qintptr OpenUrl(const QString& url)
{
    try {
        QString target = url;
        if (target.isEmpty())
            target = RunContext().site.WebUrl;
        const QString t = target.trimmed();
        if (!t.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
            && !t.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)) {
            Log(QStringLiteral("OpenUrl ERROR: not a web address: ") + target);
            return win::ERROR_FILE_NOT_FOUND;
        }
        qintptr r = win::ShellExecute(QStringLiteral("open"), t, QString(), QString(), win::SW_SHOWNORMAL);
        if (r <= 32)
            r = ShellExecuteProgram(QStringLiteral("open"), QStringLiteral("iexplore.exe"), QStringList{t},
                                    win::SW_SHOWNORMAL);
        return r;
    } catch (const std::exception&) {
        return -1;
    }
}

bool OpenDownloadPage()
{
    const QString url = RunContext().check.SoftDownloadUrl;
    try {
        const qintptr r = OpenUrl(url);
        if (r <= 31) {
            ShowPrompt(QStringLiteral("打开软件下载地址失败：") + url, 1, kPromptTitle);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        Report(QStringLiteral("打开软件下载地址失败：") + ExceptionText(e), true, true, true);
        return false;
    }
}
