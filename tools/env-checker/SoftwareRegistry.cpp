/*
 * Maps numeric version codes to software families, each a set of registry class names and App
 * Paths executable names, and decides from the registry whether a code's software is installed.
 * IsVersionInstalled takes the family from SoftwareFamilyOf, finds a program either through a
 * class's open command or through an App Paths entry, requires its file to exist, and lets an
 * optional "Versions" value under the same key narrow which codes it stands for. FamilyCodesOf
 * runs the mapping backwards by trying every code from 0 to 255, and ParseCodes reads both checker
 * arguments and Versions values.
 */
#include "SoftwareRegistry.h"

#include <QRegularExpression>

#include "platform/WinInstall.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "platform/WinRegistry.h"

namespace {

// Both ends are included, so codes 1 to 5 all fall in one family.
bool InRange(int code, int from, int to) { return code >= from && code <= to; }

// True unless the registration restricts itself to other versions.
bool StandsFor(win::Hive hive, const QString& key, int code)
{
    // A missing or blank Versions value means no restriction; otherwise the code must be listed,
    // e.g. "1, 2" with code 3 gives false.
    const auto versions = win::RegReadString(hive, key, QStringLiteral("Versions"));
    if (!versions || versions->trimmed().isEmpty())
        return true;
    return ParseCodes(*versions).contains(code);
}

// An empty path is rejected before the file system is consulted.
bool ProgramExists(const QString& program) { return !program.isEmpty() && win::PathIsFile(program); }

} // namespace

// f is reset first, so an unknown code such as 6, which falls between the 1 to 5 and 10 to 14
// ranges, returns false with an empty family.
bool SoftwareFamilyOf(int code, TSoftwareFamily& f)
{
    f = {};
    if (InRange(code, 1, 5))
        f = {{QStringLiteral("wordhtmlfile")}, {QStringLiteral("WINWORD.EXE")}};
    else if (InRange(code, 10, 14))
        f = {{QStringLiteral("excelhtmlfile")}, {QStringLiteral("EXCEL.EXE")}};
    else if (InRange(code, 20, 24))
        f = {{QStringLiteral("powerpointhtmlfile")}, {QStringLiteral("POWERPNT.EXE")}};
    else if (InRange(code, 30, 34))
        f = {{QStringLiteral("Accesshtmlfile")}, {QStringLiteral("MSACCESS.EXE")}};
    else if (InRange(code, 40, 44))
        f = {{}, {QStringLiteral("OUTLOOK.EXE"), QStringLiteral("msimn.exe")}};
    else if (InRange(code, 50, 54))
        f = {{QStringLiteral("fphtmlfile")}, {QStringLiteral("FRONTPG.EXE")}};
    else if (code == 60 || code == 61)
        f = {{QStringLiteral("VisualBasic.Project")}, {QStringLiteral("VB6.EXE")}};
    else if (code == 100)
        f = {{}, {QStringLiteral("IEXPLORE.EXE")}};
    else if (InRange(code, 110, 112))
        f = {{QStringLiteral("Flash.DebugFile"), QStringLiteral("Flash.FlashProjectFile"),
              QStringLiteral("Flash.Doc"), QStringLiteral("Flash.FLA")},
             {QStringLiteral("Flash.exe")}};
    else if (code == 120 || code == 121)
        f = {{QStringLiteral("Photoshop.fileinfo"), QStringLiteral("Photoshop.Image.8")},
             {QStringLiteral("Photoshop.exe")}};
    else if (code == 130)
        f = {{QStringLiteral("Dreamweaver.Library.Item")}, {QStringLiteral("Dreamweaver.exe")}};
    else if (code == 140)
        f = {{QStringLiteral("JCreator.java")}, {QStringLiteral("JCreator.exe")}};
    else if (code == 150)
        f = {{QStringLiteral("Adobe.Premiere.Project")}, {QStringLiteral("Premiere.exe")}};
    else if (code == 160)
        f = {{QStringLiteral("samplevision.file")}, {QStringLiteral("coolpro2.exe")}};
    else if (code == 170)
        f = {{}, {QStringLiteral("mspaint.exe")}};
    else if (code == 180)
        f = {{}, {QStringLiteral("wordpad.exe")}};
    else if (code == 190)
        f = {{}, {QStringLiteral("FotoCanvas3.exe")}};
    else if (code == 200)
        f = {{}, {QStringLiteral("sndrec32.exe")}};
    else
        return false;
    return true;
}

QList<int> FamilyCodesOf(const QStringList& classes, const QStringList& appPaths)
{
    // Names match case-insensitively, so registry spellings that differ in case still count.
    const auto shares = [](const QStringList& a, const QStringList& b) {
        for (const QString& x : a)
            if (b.contains(x, Qt::CaseInsensitive))
                return true;
        return false;
    };
    QList<int> codes;
    // Codes are tried in ascending order, each once, so the result is ascending without duplicates
    // and never holds a code above 255.
    for (int code = 0; code <= 255; ++code) { // the version codes are small numbers
        TSoftwareFamily f;
        if (SoftwareFamilyOf(code, f) && (shares(f.classes, classes) || shares(f.exeNames, appPaths)))
            codes.append(code);
    }
    return codes;
}

QString ClassProgram(const QString& className)
{
    // A missing or blank open command gives an empty program, which ProgramExists then rejects.
    const auto command = win::RegReadString(win::Hive::HKCR,
                                            className + QStringLiteral("\\shell\\open\\command"), QString());
    if (!command || command->trimmed().isEmpty())
        return {};
    // The first element of the split command line is taken as the program; the arguments after it
    // are ignored.
    const QStringList parts = win::SplitCommandLine(command->trimmed());
    return parts.isEmpty() ? QString() : parts.first();
}

bool IsVersionInstalled(int code)
{
    TSoftwareFamily family;
    if (!SoftwareFamilyOf(code, family))
        return false;
    // Class registrations are tried before App Paths entries, and the first whose program exists
    // and whose Versions allow the code decides.
    for (const QString& c : family.classes) {
        if (ProgramExists(ClassProgram(c)) && StandsFor(win::Hive::HKCR, c, code))
            return true;
    }
    for (const QString& e : family.exeNames) {
        // The Versions value is read from the App Paths key of the same executable under HKLM.
        if (ProgramExists(win::AppPathsEntry(e).trimmed())
            && StandsFor(win::Hive::HKLM, win::kAppPathsKey + e, code))
            return true;
    }
    return false;
}

QList<int> ParseCodes(const QString& text)
{
    QList<int> codes;
    // Splits on runs of commas and whitespace, silently drops parts that are not integers and
    // keeps only the first of repeated codes, so "1, 2,,x 2" gives 1 and 2.
    for (const QString& part :
         text.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int c = part.toInt(&ok);
        if (ok && !codes.contains(c))
            codes.append(c);
    }
    return codes;
}
