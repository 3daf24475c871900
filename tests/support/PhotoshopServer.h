#pragma once
// The substitute image program (tools/ps-automation, "Photoshop.exe" of the build's
// program folder) registered as the automation server of "PhotoShop.Application" and
// as the open command of Photoshop documents, as an installation of Photoshop would
// register itself.
#include <QString>

#include "platform/WinPaths.h"
#include "platform/WinRegistry.h"
#include "support/TestEnv.h"

namespace pravik::test {

inline const QString kPhotoshopClsid = QStringLiteral("{6DECC242-87EF-11CF-86B4-444553540000}");

// Registers the program at hostExe (default: the build's Photoshop.exe); returns its
// Windows path.
inline QString RegisterSubstitutePhotoshop(QString hostExe = {})
{
    if (hostExe.isEmpty())
        hostExe = TestEnv::buildBinDir() + QStringLiteral("/Photoshop.exe");
    const QString exe = win::fromHost(hostExe);
    win::RegWriteString(win::Hive::HKCR, QStringLiteral("PhotoShop.Application\\CLSID"), QString(), kPhotoshopClsid);
    win::RegWriteString(win::Hive::HKCR, QStringLiteral("CLSID\\") + kPhotoshopClsid + QStringLiteral("\\LocalServer32"),
                        QString(), exe);
    win::RegWriteString(win::Hive::HKCR, QStringLiteral("Photoshop.fileinfo\\shell\\open\\command"), QString(),
                        QLatin1Char('"') + exe + QStringLiteral("\" \"%1\""));
    return exe;
}

} // namespace pravik::test
