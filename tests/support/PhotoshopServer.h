#pragma once
// The substitute image program (tools/ps-automation, "Photoshop.exe" of the build's
// program folder) registered as the automation server of "PhotoShop.Application" and
// as the open command of Photoshop documents, as an installation of Photoshop would
// register itself.
#include <QString>
#include <QThread>

#include "platform/WinAutomation.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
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
    win::RegWriteString(win::Hive::HKCR, QStringLiteral("PhotoShop.Application\\CLSID"), QString(),
                        kPhotoshopClsid);
    win::RegWriteString(win::Hive::HKCR,
                        QStringLiteral("CLSID\\") + kPhotoshopClsid + QStringLiteral("\\LocalServer32"),
                        QString(), exe);
    win::RegWriteString(win::Hive::HKCR, QStringLiteral("Photoshop.fileinfo\\shell\\open\\command"),
                        QString(), QLatin1Char('"') + exe + QStringLiteral("\" \"%1\""));
    return exe;
}

// Ends the Photoshop of this test's prefix (by its process, never by name: other test
// processes may run a Photoshop of their own).
inline void EndSubstitutePhotoshop()
{
    if (win::OleObjectPtr ps = win::GetActiveObject(QStringLiteral("PhotoShop.Application"))) {
        const qint64 pid = ps->ProcessId();
        win::TerminateProcess(pid);
        for (int i = 0; i < 300 && win::IsProcessAlive(pid); ++i)
            QThread::msleep(10);
    }
}

} // namespace pravik::test
