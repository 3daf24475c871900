// The helpers the software-start files share, and the bounds of their waits.
#include "environment/StartAppShared.h"

#include "environment/StartApp.h"
#include "environment/unDMDB.h"
#include "log/unLogCtrl.h"

namespace startapp {

void Log(const QString& text) { TDM::WriteLog(text, nullptr, MSG_ERROR); }

QString ExceptionText(const std::exception& e) { return QString::fromLocal8Bit(e.what()); }

void Report(const QString& text, bool showBox, bool writeLog, bool quit)
{
    TDM::ReportAndExit(text, showBox, writeLog, quit);
}

} // namespace startapp

TLaunchLimits& LaunchLimits()
{
    static TLaunchLimits limits;
    return limits;
}
