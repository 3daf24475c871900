#pragma once
// Config.ini in the program folder, section LOCAL.
#include <QString>
#include <QStringList>

// Reads the configuration into the data module (folders, URLs, switches), removes the
// previous run's examinee folder contents and makes sure the roots exist. A failure
// to create a root shows "创建系统目录失败: " and ends the application; the result is
// then false so that the caller stops.
bool ReadConfig();
// Writes the new examinee number as StuNO and sets the examinee folder variable.
void WriteStuNO(const QString& examineeNo);
// The StuExamData root that Config.ini names (D:\StuExamData when it names none), as
// written there: what ReadConfig starts from.
QString ConfiguredExamRoot();

// The site's addresses: the PC's site file (written by the administrator, see
// platform/WinSiteSettings.h) when it names a site, else the values of Config.ini;
// without either, the site of the launch address. A page that is not set is the site
// followed by its path; without any site every address is "".
struct TSiteAddresses {
    QString webUrl;
    QString loginUrl;
    QString download;
    QString softDownload; // the site file's page for missing software ("" = checksoft.ini's)
    bool fromMachine = false;
    // With the site file's site: the origins the client fetches from (the site's,
    // then the file's AllowedOrigins, see win::SiteOrigins); empty otherwise (Config.ini
    // and the launch address restrict nothing).
    QStringList origins;
};
inline constexpr const char* kSignInPath = "/index.php/student/sign/in";
inline constexpr const char* kClientDownloadPath = "/index.php/main/exercise";
TSiteAddresses ReadSiteAddresses(const QString& webUrl, const QString& loginUrl, const QString& download);

// The page from which missing software is installed, for the address that
// checksoft.ini gives: the site file's SoftDownload when set; an address that is a path
// ("/download") is a page of the site (WebUrl); any other is kept.
QString CheckerDownloadAddress(const QString& checksoftValue);

// What a student sees who starts the client without an exercise on a PC whose school
// site was never set.
inline const QString kNoSitePrompt = QStringLiteral(
    "本机尚未设置学校的Tamry网网址，请联系管理员设置后再到Tamry网进行练习！");

// The refusal of an exercise link of another site on a PC whose school site is set:
// the site the link came from and the school's.
QString ForeignSitePrompt(const QString& linkSite, const QString& schoolSite);
// The refusal of an address of the launch data (paper, step file, material, picture,
// score upload) of another site.
QString ForeignAddressPrompt(const QString& addressSite, const QString& schoolSite);

// True when the address may be fetched in this run (the school's origins of
// RunContext().site.AllowedOrigins, see common/LaunchAddress.h).
bool AllowedByTheSite(const QString& address);
// The school's site as the prompts name it: the first allowed origin.
QString SchoolSite();
