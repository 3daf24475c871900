#pragma once
// The operation software of the questions and the registry entries through which the
// client and the environment checker find it: one role per program family.
#include <QList>
#include <QString>
#include <QStringList>

struct TSoftwareRole {
    QString role; // the name an administrator uses ("word")
    QString questions; // which questions use it, for the listing
    QString imageName; // the Windows name of the started program (the wrapper's file name)
    QStringList classes; // HKCR classes whose open command names the program
    QStringList appPaths; // App Paths entries that name the program
    QStringList candidates; // Linux programs looked for on PATH, best first ("prog arg..." allowed)
};

const QList<TSoftwareRole>& SoftwareRoles();
const TSoftwareRole* FindSoftwareRole(const QString& role);

// The host path of the first candidate found on PATH with its fixed arguments;
// empty when none is installed.
QStringList DetectProgram(const TSoftwareRole& role);

// The key of the registration record of a role (HKLM).
QString RoleRecordKey(const QString& role);
inline const QString kAppPathsKey = QStringLiteral(
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\");

// Registers the role: writes the wrapper (<prefix>/programs/<image name>) that starts
// program with its Windows path arguments turned into host paths, the class open
// commands, the App Paths entries and the record. versions: the codes the program
// stands for ("" = every version of its family). Returns an error text, "" on success.
QString RegisterRole(const TSoftwareRole& role, const QStringList& program, const QString& versions,
                     const QString& adminProgram);
// Removes what RegisterRole wrote; false when the role was not registered.
bool UnregisterRole(const TSoftwareRole& role);
// The program command a role is registered with ("" when it is not).
QString RegisteredProgram(const TSoftwareRole& role);

// The arguments of a start through the wrapper: Windows paths ("Y:\4711\a.doc") become
// host paths, Windows switches ("/n", "/dde") are dropped, the rest is kept.
QStringList HostArguments(const QStringList& windowsArguments);
