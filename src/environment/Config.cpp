/*
 * Reads the LOCAL section of Config.ini and the PC's site settings into RunContext's folders and
 * site config, and makes sure the exam and upload roots exist. ReadSiteAddresses picks one group
 * of addresses. The PC's site file wins over Config.ini, and Config.ini wins over the site of the
 * launch address. Any page left unset is built by onSite from the chosen site. ReadConfig has to
 * run first, because CheckerDownloadAddress, AllowedByTheSite and SchoolSite read the WebUrl and
 * AllowedOrigins it stores. A root that cannot be made ends the application through failCreate.
 */
#include "environment/Config.h"

#include "common/IniFile.h"
#include "common/LaunchAddress.h"
#include "common/PathUtils.h"
#include "common/Prompts.h"
#include "environment/StuDirManage.h"
#include "environment/unDMDB.h"
#include "platform/WinPaths.h"
#include "platform/WinSiteSettings.h"

#include <QUrl>

namespace {

const QString kSection = QStringLiteral("LOCAL");
const QString kDefaultRoot = QStringLiteral("D:\\StuExamData");
const QString kDefaultUpload = QStringLiteral("D:\\Upload");

QString configFile() { return win::ProgramDir() + QStringLiteral("Config.ini"); }

// Failure F: the prompt, then the end of the application.
bool failCreate(const QString& path)
{
    ShowPrompt(QStringLiteral("创建系统目录失败: \r\n") + path, 4, kPromptTitle);
    TerminateApplication();
    // The false lets ReadConfig's "return failCreate(...)" hand the failure straight to its
    // caller.
    return false;
}

QString orDefault(const QString& value, const QString& def) { return value.isEmpty() ? def : value; }

// The site's own address of a page: base without its trailing slash, then the path;
// "" without a site.
QString onSite(const QString& base, const QString& path)
{
    // With no site there is nothing to prefix, so the page has no address at all.
    if (base.isEmpty())
        return {};
    QString b = base;
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return b + path;
}

// The site that the launch address belongs to ("scheme://host[:port]"), "" when it is
// no web address.
QString launchSite()
{
    const QUrl u(LaunchData.trimmed());
    const QString scheme = u.scheme().toLower();
    // Only http or https with a host counts; a file path or another scheme gives "".
    if (!u.isValid() || u.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return u.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString(QUrl::FullyEncoded);
}

} // namespace

TSiteAddresses ReadSiteAddresses(const QString& webUrl, const QString& loginUrl, const QString& download)
{
    TSiteAddresses a;
    // A key missing from the map reads as "", so an unset WebUrl falls through to Config.ini.
    const QMap<QString, QString> machine = win::ReadSiteSettings();
    const QString machineSite = machine.value(QStringLiteral("WebUrl"));
    if (!machineSite.isEmpty()) {
        // The administrator's site replaces the whole group, so that an old copy of
        // Config.ini cannot send a student to another site's pages.
        a.webUrl = machineSite;
        a.loginUrl = orDefault(machine.value(QStringLiteral("URL_USER_LOGIN")),
                               onSite(a.webUrl, QLatin1String(kSignInPath)));
        a.download = orDefault(machine.value(QStringLiteral("Download")),
                               onSite(a.webUrl, QLatin1String(kClientDownloadPath)));
        // Set only in this branch; elsewhere it stays "", and CheckerDownloadAddress then uses
        // checksoft.ini's value.
        a.softDownload = machine.value(QStringLiteral("SoftDownload"));
        a.fromMachine = true;
        a.origins = win::SiteOrigins(machine);
        return a;
    }
    // Without a site of the PC and of Config.ini the client knows only the site the
    // student came from.
    a.webUrl = orDefault(webUrl.trimmed(), launchSite());
    a.loginUrl = orDefault(loginUrl, onSite(a.webUrl, QLatin1String(kSignInPath)));
    a.download = orDefault(download.trimmed(), onSite(a.webUrl, QLatin1String(kClientDownloadPath)));
    // origins stay empty and fromMachine false on this path.
    return a;
}

QString CheckerDownloadAddress(const QString& checksoftValue)
{
    // The site file is read again on each call, and its SoftDownload takes precedence over
    // checksoft.ini.
    const QString machine = win::ReadSiteSettings().value(QStringLiteral("SoftDownload"));
    if (!machine.isEmpty())
        return machine;
    const QString value = checksoftValue.trimmed();
    // A path names a page of the site.
    if (value.startsWith(QLatin1Char('/')))
        return onSite(RunContext().site.WebUrl, value);
    return checksoftValue;
}

QString ConfiguredExamRoot()
{
    const QString root =
        TIniFile(configFile()).ReadString(kSection, QStringLiteral("StuExamData"), kDefaultRoot).trimmed();
    return root.isEmpty() ? kDefaultRoot : root;
}

bool ReadConfig()
{
    TRunFolders& folders = RunContext().folders;
    TSiteConfig& config = RunContext().site;
    const TIniFile ini(configFile());
    QString root = ConfiguredExamRoot();
    QString upload = ini.ReadString(kSection, QStringLiteral("UploadPath"), kDefaultUpload).trimmed();
    const QString oldNo = ini.ReadString(kSection, QStringLiteral("StuNO")).trimmed();

    folders.RunDownloadDir.clear();
    folders.ProgramDir = win::ProgramDir();
    folders.SubjectsDir = folders.ProgramDir + QStringLiteral("subjects\\");
    folders.IEMaterialDir = folders.ProgramDir + QStringLiteral("img2\\operation\\IE");

    const TSiteAddresses site = ReadSiteAddresses(ini.ReadString(kSection, QStringLiteral("WebUrl")),
                                                  ini.ReadString(kSection, QStringLiteral("URL_USER_LOGIN")),
                                                  ini.ReadString(kSection, QStringLiteral("Download")));
    config.WebUrl = site.webUrl;
    config.UserLoginUrl = site.loginUrl;
    // True when KelTamry_DEBUG is missing or 0; any other number turns it off.
    config.ProductionFormat = ini.ReadInteger(kSection, QStringLiteral("KelTamry_DEBUG"), 0) == 0;
    config.DownloadPageUrl = site.download;
    config.AllowedOrigins = site.origins;

    // ExamRoot is stored only after AdjustPath succeeds on root.
    if (!AdjustPath(root))
        return failCreate(root);
    folders.ExamRoot = root;

    folders.PrevExamineeDir.clear();
    // StuNO is the number WriteStuNO saved in the last run; that run's folder under the root is
    // emptied, and a failed deletion is only logged and does not stop start-up.
    if (!oldNo.isEmpty()) {
        folders.PrevExamineeDir = root + oldNo;
        if (pathutil::DirectoryExists(folders.PrevExamineeDir)
            && !DeleteDirTree(folders.PrevExamineeDir, false, false))
            TDM::WriteLog(QStringLiteral("删除") + folders.PrevExamineeDir
                          + QStringLiteral("失败,请手动删除"));
    }

    // An existing root is kept as it is; it is created only when absent.
    if (!pathutil::DirectoryExists(root) && !pathutil::ForceDirectories(root))
        return failCreate(root);

    // As with the exam root, a blank UploadPath falls back to the default.
    if (upload.isEmpty())
        upload = kDefaultUpload;
    if (!AdjustPath(upload))
        return failCreate(upload);
    if (!pathutil::DirectoryExists(upload) && !pathutil::ForceDirectories(upload))
        return failCreate(upload);
    // UploadRoot is set only once every step has succeeded.
    folders.UploadRoot = upload;
    return true;
}

void WriteStuNO(const QString& examineeNo)
{
    TIniFile ini(configFile());
    // It is saved so that the next ReadConfig can clear this examinee's folder.
    ini.WriteString(kSection, QStringLiteral("StuNO"), examineeNo);
    RunContext().folders.ExamineeDir = pathutil::IncludeTrailingBackslash(RunExamRoot() + examineeNo);
}

QString ForeignSitePrompt(const QString& linkSite, const QString& schoolSite)
{
    return QStringLiteral("此练习链接来自其他网站：%1\r\n本机只能练习学校Tamry网（%2）的试题，"
                          "请到学校的Tamry网进行练习！")
        .arg(linkSite, schoolSite);
}

QString ForeignAddressPrompt(const QString& addressSite, const QString& schoolSite)
{
    return QStringLiteral("试题信息中的地址来自其他网站：%1\r\n本机只能下载学校Tamry网（%2）的试题，"
                          "程序将退出！")
        .arg(addressSite, schoolSite);
}

bool AllowedByTheSite(const QString& address)
{
    return AddressOfOrigins(address, RunContext().site.AllowedOrigins);
}

// value(0) gives "" when the list is empty, which is the case whenever the site did not come from
// the PC's site file.
QString SchoolSite() { return RunContext().site.AllowedOrigins.value(0); }
