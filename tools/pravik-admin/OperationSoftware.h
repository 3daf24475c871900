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
// for a program that runs as it is. The suite is a program of its program folder
// (/usr/lib/libreoffice/program/soffice, /opt/libreoffice7.6/program/soffice, or a link
// to one: /usr/bin/soffice, /usr/bin/libreoffice) or a start script that runs one by its
// path or by its name on PATH (Debian's lowriter).
QString InstanceKindOf(const QStringList& program);

// Why the program, an office suite, cannot run as the exercise's private instance; ""
// when it can or is no office suite. RegisterRole refuses such a program with this text.
QString OfficeInstanceProblem(const QStringList& program);

// For the wrappers' start of a program of that instance kind: the arguments that make it
// a private instance of the exercise whose folder is in PRAVIK_INSTANCE_DIR, its
// profile copied from the prefix's template (made at the first use, and made anew when
// it was made with other settings). Empty when the program runs as it is (no kind, or
// not started by the client); error is set when the profile could not be made (the
// program then runs as it is). It also sets FONTCONFIG_FILE in this process's
// environment, which the started program inherits: the office fonts (OfficeFonts.h) of
// the user's prefix, else those of the machine prefix; the template's first making
// makes the user's when neither is there.
QStringList PrepareInstance(const QString& kind, QString* error = nullptr);

// The interface language of the exercise's office instance: the value kOfficeLanguage of
// HKLM\SOFTWARE\Pravik\Office (the administrator's choice for the PC, the machine
// prefix behind the user's), kDefaultOfficeLanguage when there is none or it is no
// language tag; "" for kSystemOfficeLanguage (the language of the desktop).
inline const QString kOfficeSettingsKey = QStringLiteral("SOFTWARE\\Pravik\\Office");
inline const QString kOfficeLanguage = QStringLiteral("Language");
inline const QString kDefaultOfficeLanguage = QStringLiteral("zh-CN");
inline const QString kSystemOfficeLanguage = QStringLiteral("system");
QString OfficeLanguage();

// The settings the profile template of the office suite gets: no first-start dialogs,
// tips, "what's new" or donation bars, no document recovery, documents saved in their
// own format without asking; the interface in `language` ("" = the desktop's), the
// Chinese locale (dates, numbers, A4 pages), Asian language support, Chinese as the
// language of Asian text, and Writer's default fonts of a Chinese Word (宋体 and Times
// New Roman, headings in 黑体 and Arial). version: "7.4" (major.minor of the suite).
QByteArray OfficeProfileSettings(const QString& version, qint64 nowSeconds,
                                 const QString& language = kDefaultOfficeLanguage);

// What the template records of the settings it was made with: a template whose record
// differs (made by an older version, or before the administrator chose another
// language) is made anew.
QByteArray OfficeTemplateStamp(const QString& language);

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
