#pragma once
// Config.ini in the program folder, section LOCAL.
#include <QString>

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
