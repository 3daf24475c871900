// The "ps-student" child mode: one whole client run (see E2eChild.h) in which the student
// works in Photoshop and with the desktop's programs before pressing Submit:
//   E2E_STUDENT=photoshop  the client started Photoshop: once it logs into the question's
//                          history file, the student does the steps of E2E_PS_STEPS ("|")
//   E2E_STUDENT=recent     the student saves 报告.doc on the virtual drive (the shell
//                          records a Recent shortcut), saves 成绩.xls with a Linux program
//                          (the desktop records it in its recent list), starts Photoshop
//                          (which has logged a step where the prepared preferences point),
//                          and does E2E_PS_STEPS once the client re-pointed the history log
// With E2E_END=exit the student leaves through Exit instead of Submit.
// Besides the files of E2eChild.h it writes:
//   history.ps.sif, history.pshis.sif   the question's history files before Submit
//   xbel.txt                            the desktop's recent list as the student left it
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QUrl>

#include "E2eChild.h"
#include "app/ufrmTool.h"
#include "environment/unDMDB.h"
#include "platform/Ansi.h"
#include "platform/WinAutomation.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "platform/WinRecentDocs.h"
#include "platform/WinRegistry.h"
#include "platform/WinShell.h"
#include "platform/WinShellLink.h"
#include "support/ChildProcess.h"

using namespace pravik::test;

namespace {

QByteArray readHost(const QString& host)
{
    QFile f(host);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeWin(const QString& winPath, const QByteArray& data)
{
    QFile f(win::toHost(winPath));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}

// The history log of a running Photoshop, "" when none runs.
QString loggingTo()
{
    try {
        if (win::OleObjectPtr ps = win::GetActiveObject(QStringLiteral("PhotoShop.Application")))
            return ps->Get(QStringLiteral("Preferences.SaveLogItemsFile")).toString();
    } catch (const win::EOleError&) {
    }
    return {};
}

void recordSteps(const QStringList& steps)
{
    win::OleObjectPtr ps = win::GetActiveObject(QStringLiteral("PhotoShop.Application"));
    for (const QString& s : steps)
        ps->Call(QStringLiteral("RecordStep"), {s});
}

// Saving with a Linux program: the desktop adds the document to its recent list.
void desktopRecords(const QString& winDoc)
{
    const QString list = win::DesktopRecentListFile();
    QByteArray xml = readHost(list);
    const QString when = QDateTime::currentDateTimeUtc().addSecs(1).toString(Qt::ISODateWithMs);
    const QByteArray entry = QStringLiteral(
                                 "  <bookmark href=\"%1\" added=\"%2\" modified=\"%2\" visited=\"%2\"/>\n")
                                 .arg(QUrl::fromLocalFile(win::toHost(winDoc)).toString(QUrl::FullyEncoded),
                                      when)
                                 .toUtf8();
    xml.insert(xml.lastIndexOf("</xbel>"), entry);
    QFile f(list);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(xml);
    WriteOutput(QStringLiteral("xbel.txt"), QString::fromUtf8(xml), false);
}

int studentChild(const QStringList& args)
{
    ClientChild child(args, "e2e-ps-student");
    TfrmTool* tool = child.tool();
    const bool recent = qEnvironmentVariable("E2E_STUDENT") == QLatin1String("recent");
    const QStringList steps = qEnvironmentVariable("E2E_PS_STEPS")
                                  .split(QLatin1Char('|'), Qt::SkipEmptyParts);
    enum { Waiting, Working, Submitted } phase = Waiting;
    QString hist;
    return child.run(40000, [&] {
        if (ApplicationQuitting() || phase == Submitted)
            return;
        if (phase == Waiting) {
            if (!tool->TimerSave->isActive())
                return;
            WriteState(QStringLiteral("running"), tool);
            hist = tool->QuestionDir() + QStringLiteral("ps.sif");
            if (recent) {
                const QString q = QString::number(tool->QuestionId());
                // Word on Windows: the document and the shell's shortcut in Recent.
                const QString report = strCurDisk + QStringLiteral(":\\") + q + QStringLiteral("\\报告.doc");
                writeWin(report, "report");
                win::WriteShellLink(
                    win::GetSpecialFolder(win::CSIDL_RECENT) + QStringLiteral("\\报告.doc.lnk"), report);
                // A Linux spreadsheet: the document and the desktop's recent list.
                const QString sheet = tool->QuestionDir() + QStringLiteral("成绩.xls");
                writeWin(sheet, "sheet");
                desktopRecords(sheet);
                // The student starts Photoshop, which logs where the prepared preferences
                // say until the client re-points it: a step logged there first.
                const QString logFolder = RunContext().folders.StuExamDataRoot.left(1)
                    + QStringLiteral(":\\pslogfst\\");
                WriteOutput(QStringLiteral("before.txt"), logFolder, false);
                writeWin(logFolder + QStringLiteral("ps.txt"),
                         win::toAnsi(QStringLiteral("打开 风景.jpg\r\n")));
                const QString server = win::RegReadString(
                                           win::Hive::HKCR,
                                           QStringLiteral("CLSID\\")
                                               + win::CLSIDFromProgID(QStringLiteral("PhotoShop.Application"))
                                               + QStringLiteral("\\LocalServer32"),
                                           QString())
                                           .value_or(QString());
                win::CreateProcess(QLatin1Char('"') + server + QLatin1Char('"'));
            }
            phase = Working;
            return;
        }
        // Working: wait until Photoshop logs into the question's history file.
        if (loggingTo().compare(hist, Qt::CaseInsensitive) != 0)
            return;
        recordSteps(steps);
        WriteOutput(QStringLiteral("history.ps.sif"), win::fromAnsi(readHost(win::toHost(hist))), false);
        WriteOutput(QStringLiteral("history.pshis.sif"),
                    win::fromAnsi(readHost(win::toHost(tool->QuestionDir() + QStringLiteral("pshis.sif")))),
                    false);
        phase = Submitted;
        if (qEnvironmentVariable("E2E_END") == QLatin1String("exit"))
            QTimer::singleShot(0, tool, [tool] { tool->btnExitClick(); });
        else
            QTimer::singleShot(0, tool, [tool] { tool->btnSubmitClick(); });
    });
}

PRAVIK_CHILD_MODE("ps-student", studentChild);

} // namespace
