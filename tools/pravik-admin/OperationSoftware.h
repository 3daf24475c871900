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

// Registers the role: writes the wrapper (<prefix>/programs/<image name>) that starts
// program with its Windows path arguments turned into host paths, the class open
// commands, the App Paths entries and the record. versions: the codes the program
// stands for ("" = every version of its family). Returns an error text, "" on success.
QString RegisterRole(const TSoftwareRole& role, const QStringList& program, const QString& versions,
                     const QString& adminProgram);
// The kind of private instance a program needs: "libreoffice" for the office suite
// (every start of it under one user profile is handed to the first running one), ""
// for a program that runs as it is.
QString InstanceKindOf(const QStringList& program);

// For the wrappers' start of a program of that instance kind: the arguments that make it
// a private instance of the exercise whose folder is in PRAVIK_INSTANCE_DIR, its
// profile copied from the prefix's template (made at the first use). Empty when the
// program runs as it is (no kind, or not started by the client); error is set when the
// profile could not be made (the program then runs as it is).
QStringList PrepareInstance(const QString& kind, QString* error = nullptr);

// The settings the profile template of the office suite gets: no first-start dialogs,
// tips, "what's new" or donation bars, no document recovery, documents saved in their
// own format without asking. version: "7.4" (major.minor of the suite).
QByteArray OfficeProfileSettings(const QString& version, qint64 nowSeconds);

// The version codes the environment checker counts a program of the role for: every
// version of the role's family ("1,2,3,4,5" for word), as register-defaults registers it.
QString RoleVersions(const TSoftwareRole& role);

// Removes what RegisterRole wrote; false when the role was not registered.
bool UnregisterRole(const TSoftwareRole& role);
// The program command a role is registered with ("" when it is not).
QString RegisteredProgram(const TSoftwareRole& role);

// The arguments of a start through the wrapper: Windows paths ("Y:\4711\a.doc") become
// host paths, Windows switches ("/n", "/dde") are dropped, the rest is kept.
QStringList HostArguments(const QStringList& windowsArguments);
