#pragma once
// An installed client. The folder of an installed program holds the file
// "pravik-install.ini"; such a folder is read-only (it lies under /usr), so every user
// works in a program folder of their own inside their prefix, made from the installed
// files at the first start, and the machine-wide registrations of the operation
// software live in a machine prefix that the administrator command writes.
#include <QString>

namespace win {

// The name of the marker file in an installed program folder.
inline constexpr const char* kInstallMarker = "pravik-install.ini";

// The App Paths entries (HKEY_LOCAL_MACHINE): the key of a program's image name
// ("WINWORD.EXE") below this one holds its path as the default value.
inline const QString kAppPathsKey = QStringLiteral(
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\");
// The path the App Paths entry of an image name gives: its default value with every
// double quote removed ("" when there is none).
QString AppPathsEntry(const QString& imageName);

// The records of the operation software the administrator command registered
// (HKEY_LOCAL_MACHINE), one key per role ("word") below kSoftwareRecordsKey: the program
// command (kRecordProgram), the Windows path of the wrapper written for it
// (kRecordWrapper) and the kind of private instance the wrapper makes of it
// (kRecordInstance; kOfficeInstanceKind for the office suite, none for a program that
// runs as it is).
inline const QString kSoftwareRecordsKey = QStringLiteral("SOFTWARE\\Pravik\\OperationSoftware");
inline const QString kRecordProgram = QStringLiteral("Program");
inline const QString kRecordWrapper = QStringLiteral("Wrapper");
inline const QString kRecordInstance = QStringLiteral("Instance");
inline const QString kOfficeInstanceKind = QStringLiteral("libreoffice");
inline QString SoftwareRecordKey(const QString& role)
{
    return kSoftwareRecordsKey + QLatin1Char('\\') + role;
}

struct InstallLayout {
    QString installDir; // host folder of the installed programs
    QString machinePrefix; // host folder of the machine prefix ("" when none)
    QString programFolder; // the per-user program folder, a Windows path without trailing backslash
};

// The layout of the installation the running program belongs to; installDir is empty
// for a program that runs from a build folder.
InstallLayout InstalledLayout();

// The machine prefix whose HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT stand behind the
// user's own: $PRAVIK_MACHINE_PREFIX when set, else the installation's, else "".
QString MachinePrefixDir();

// Makes the per-user program folder (host path) a mirror of the installed one:
// folders are created, programs and read-only files become links to the installed
// files (so an update reaches every user), and the files the client writes
// (Config.ini) are copied once. Files the user's client replaced are kept.
bool MirrorProgramFolder(const QString& installDir, const QString& hostTarget);

} // namespace win
