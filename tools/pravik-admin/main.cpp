// pravik-admin: registers the operation software of a PC in the emulated registry.
// See docs/REGISTER-SOFTWARE.md.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "ExecArguments.h"
#include "OfficeFonts.h"
#include "OperationSoftware.h"
#include "SiteSettings.h"
#include "platform/WinInstall.h"
#include "platform/WinPaths.h"
#include "platform/WinRegistry.h"

namespace {

// Printed to stdout by --help, to stderr with exit code 2 when no command is given, and added to
// the errors for an unknown option or command.
const char* const kUsage =
    "usage: pravik-admin [--prefix DIR | --user] COMMAND\n"
    "  roles                         the roles and the registry names each one fills\n"
    "  detect                        the programs found on PATH for each role\n"
    "  register-defaults [--replace] register what detect finds (registered roles are kept\n"
    "                                unless --replace)\n"
    "  list                          the registered roles\n"
    "  add ROLE PROGRAM [ARG...] [--versions CODES]\n"
    "                                register PROGRAM (a path or a name on PATH) for ROLE\n"
    "  remove ROLE                   remove the registration of ROLE\n"
    "  reg query KEY [/v NAME | /ve] [/s]\n"
    "  reg add KEY [/v NAME | /ve] [/t REG_SZ|REG_DWORD] [/d DATA] [/f]\n"
    "  reg delete KEY [/v NAME | /ve] [/f]\n"
    "                                KEY starts with HKLM, HKCR or HKCU (or the long names)\n"
    "  exec [--instance KIND] PROGRAM [ARG...]\n"
    "                                run PROGRAM with Windows paths turned into host paths\n"
    "                                (what the registered wrappers do); KIND libreoffice\n"
    "                                runs it as the exercise's private instance. An ARG\n"
    "                                after a registered program's own words (those of its\n"
    "                                wrapper) is a file:\n"
    "                                one starting with '-' (for KIND libreoffice: one that\n"
    "                                is no absolute path) is passed as its absolute path\n"
    "  site [URL | --clear]          show, set or remove the school's website for every user\n"
    "                                of the PC, with the browser policies that let it open\n"
    "                                the exercise links without asking (as root)\n"
    "Without --prefix the machine prefix of the installation is used; --user takes the\n"
    "prefix of the calling user.\n";

// One stream over stdout for the whole run. It buffers, so fail flushes it first to keep normal
// output ahead of the error text, and main flushes it before returning.
QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

// Always returns 1, so callers can write "return fail(...)". It is also called only for its
// message where the run goes on, as in execProgram and printSiteReport.
int fail(const QString& text)
{
    out().flush();
    std::fprintf(stderr, "pravik-admin: %s\n", text.toLocal8Bit().constData());
    return 1;
}

// Resolves /proc/self/exe, the Linux link to the running binary, so the registrations and the
// client path name this program's real location even when it was started through a link.
QString selfProgram()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absoluteFilePath();
}

// The program commands of the registered roles, as their records keep them.
QStringList registeredCommands()
{
    // Roles without a record are skipped. execProgram uses the list to tell a wrapper's own words
    // from the caller's.
    QStringList out;
    for (const TSoftwareRole& r : SoftwareRoles()) {
        const QString command = RegisteredProgram(r);
        if (!command.isEmpty())
            out << command;
    }
    return out;
}

// "exec": the wrappers' start. Replaces this process, so the client's record of the
// started program (its pid and Windows name) stays true. The words after the program's
// registered ones come from whoever started the wrapper: each is passed on as one
// argument and never as an option (CallerArguments).
int execProgram(const QStringList& args)
{
    // --instance is recognised only as the first word and only when a value follows it; otherwise
    // it is taken as the program.
    QStringList rest = args;
    QString instance;
    if (rest.size() >= 2 && rest.first() == QLatin1String("--instance")) {
        rest.removeFirst();
        instance = rest.takeFirst();
    }
    if (rest.isEmpty())
        return fail(QStringLiteral("exec needs a program"));
    // own counts the leading words that belong to a registered command, the program included. With
    // own = 2 and rest "soffice --writer a.doc", HostArguments gets "--writer" and CallerArguments
    // gets "a.doc".
    const int own = RegisteredWordCount(rest, registeredCommands());
    QString error;
    // The order is: program, instance arguments, converted registered words, then the caller's
    // words. PrepareInstance also sets FONTCONFIG_FILE in this process, and execvp passes that
    // environment on.
    QStringList argv = QStringList{rest.first()} + PrepareInstance(instance, &error)
        + HostArguments(rest.mid(1, own - 1))
        + CallerArguments(rest.mid(own), instance == win::kOfficeInstanceKind, QDir::currentPath());
    // A profile error is reported, but the start goes on and the program runs as it is.
    if (!error.isEmpty())
        fail(error);
    // raw owns the encoded bytes and must outlive ptrs, whose pointers point into it; ptrs ends
    // with nullptr as execvp requires.
    std::vector<QByteArray> raw;
    for (const QString& a : argv)
        raw.push_back(QFile::encodeName(a));
    std::vector<char*> ptrs;
    for (QByteArray& b : raw)
        ptrs.push_back(b.data());
    ptrs.push_back(nullptr);
    ::execvp(ptrs[0], ptrs.data());
    // Reached only when execvp failed, since a successful execvp does not return; errno still
    // holds its reason.
    return fail(QStringLiteral("cannot start %1: %2")
                    .arg(rest.first(), QString::fromLocal8Bit(std::strerror(errno))));
}

bool splitRegKey(const QString& text, win::Hive& hive, QString& key)
{
    // The part before the first backslash names the hive, in any case; key is the rest, and it is
    // empty when the text is only a hive such as "HKLM".
    const QString root = text.section(QLatin1Char('\\'), 0, 0).toUpper();
    key = text.section(QLatin1Char('\\'), 1);
    if (root == QLatin1String("HKLM") || root == QLatin1String("HKEY_LOCAL_MACHINE"))
        hive = win::Hive::HKLM;
    else if (root == QLatin1String("HKCR") || root == QLatin1String("HKEY_CLASSES_ROOT"))
        hive = win::Hive::HKCR;
    else if (root == QLatin1String("HKCU") || root == QLatin1String("HKEY_CURRENT_USER"))
        hive = win::Hive::HKCU;
    else
        return false;
    return true;
}

QString hiveName(win::Hive h)
{
    switch (h) {
    case win::Hive::HKLM:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case win::Hive::HKCR:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case win::Hive::HKCU:
        // HKCU leaves the switch and reaches the final return, which also covers any value outside
        // the three.
        break;
    }
    return QStringLiteral("HKEY_CURRENT_USER");
}

// Prints in the layout of Windows reg query: the key path, one indented line per value, then a
// blank line. Every value is shown as REG_SZ with its text read as a string; a value that cannot
// be read that way prints as empty.
void printKey(win::Hive hive, const QString& key, bool recurse, const QString& onlyValue, bool onlyValueSet)
{
    out() << hiveName(hive) << '\\' << key << '\n';
    for (const QString& name : win::RegValueNames(hive, key)) {
        // With /v only the matching name is printed, compared without case; with /ve onlyValue is
        // empty, so only the default value shows.
        if (onlyValueSet && name.compare(onlyValue, Qt::CaseInsensitive) != 0)
            continue;
        const QString text = win::RegReadString(hive, key, name).value_or(QString());
        out() << "    " << (name.isEmpty() ? QStringLiteral("(Default)") : name) << "    REG_SZ    " << text
              << '\n';
    }
    out() << '\n';
    if (!recurse)
        return;
    // Each subkey's full path is built for the recursion; at a hive root (empty key) it is the
    // subkey name alone.
    for (const QString& sub : win::RegSubKeys(hive, key))
        printKey(hive, key.isEmpty() ? sub : key + '\\' + sub, true, onlyValue, onlyValueSet);
}

int regCommand(QStringList args)
{
    if (args.size() < 2)
        return fail(QStringLiteral("reg needs an operation and a key"));
    // The operation and the key are taken off the front, so the loop below sees only options.
    const QString op = args.takeFirst().toLower();
    win::Hive hive;
    QString key;
    if (!splitRegKey(args.takeFirst(), hive, key))
        return fail(QStringLiteral("the key must start with HKLM, HKCR or HKCU"));
    QString valueName, data, type = QStringLiteral("REG_SZ");
    bool valueSet = false, recurse = false;
    // Options come in any order and case. /v, /d and /t read the next word, and without one they
    // end in the unknown-option error. A later /v or /ve replaces an earlier one. /f is accepted
    // and changes nothing.
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i].toLower();
        if (a == QLatin1String("/v") && i + 1 < args.size()) {
            valueName = args[++i];
            valueSet = true;
        } else if (a == QLatin1String("/ve")) {
            valueName.clear();
            valueSet = true;
        } else if (a == QLatin1String("/d") && i + 1 < args.size()) {
            data = args[++i];
        } else if (a == QLatin1String("/t") && i + 1 < args.size()) {
            type = args[++i].toUpper();
        } else if (a == QLatin1String("/s")) {
            recurse = true;
        } else if (a == QLatin1String("/f")) {
        } else {
            return fail(QStringLiteral("unknown option ") + args[i]);
        }
    }
    if (op == QLatin1String("query")) {
        // A query fails, before anything is printed, when the key or the named value is missing.
        if (!win::RegKeyExists(hive, key))
            return fail(QStringLiteral("the key does not exist"));
        if (valueSet && !win::RegValueExists(hive, key, valueName))
            return fail(QStringLiteral("the value does not exist"));
        printKey(hive, key, recurse, valueName, valueSet);
        return 0;
    }
    if (op == QLatin1String("add")) {
        bool ok = true;
        // Without /v, /ve or /d, add only creates the key, whatever /t says.
        if (!valueSet && data.isEmpty()) {
            ok = win::RegCreateKey(hive, key);
        } else if (type == QLatin1String("REG_DWORD") || type == QLatin1String("REG_QWORD")) {
            bool number = false;
            // Base 0 accepts decimal, hexadecimal with 0x and octal with a leading 0; for example
            // "0x10" gives 16.
            const qint64 n = data.toLongLong(&number, 0);
            if (!number)
                return fail(QStringLiteral("not a number: ") + data);
            ok = win::RegWriteInteger(hive, key, valueName, n);
        } else if (type == QLatin1String("REG_SZ") || type == QLatin1String("REG_EXPAND_SZ")) {
            ok = win::RegWriteString(hive, key, valueName, data);
        } else {
            return fail(QStringLiteral("unsupported type ") + type);
        }
        return ok ? 0 : fail(QStringLiteral("cannot write the registry of ") + win::PrefixDir());
    }
    if (op == QLatin1String("delete")) {
        // Without /v or /ve the whole key is deleted.
        const bool ok = valueSet ? win::RegDeleteValue(hive, key, valueName) : win::RegDeleteKey(hive, key);
        return ok ? 0 : fail(QStringLiteral("no such key or value"));
    }
    return fail(QStringLiteral("unknown reg operation ") + op);
}

int addCommand(QStringList args)
{
    QString versions;
    // --versions may stand anywhere among the words; it and its value are taken out before the
    // role and the program are read.
    const int v = args.indexOf(QStringLiteral("--versions"));
    if (v >= 0) {
        if (v + 1 >= args.size())
            return fail(QStringLiteral("--versions needs the codes"));
        versions = args[v + 1];
        args.remove(v, 2);
    }
    if (args.size() < 2)
        return fail(QStringLiteral("add needs a role and a program"));
    const TSoftwareRole* role = FindSoftwareRole(args.first());
    if (!role)
        return fail(QStringLiteral("unknown role ") + args.first()
                    + QStringLiteral(" (see: pravik-admin roles)"));
    QStringList program = args.mid(1);
    // A name without a slash is looked up on PATH. A path is made absolute against the current
    // folder, so the registration does not depend on where the command was run.
    if (!program.first().contains(QLatin1Char('/'))) {
        const QString found = QStandardPaths::findExecutable(program.first());
        if (found.isEmpty())
            return fail(QStringLiteral("not found on PATH: ") + program.first());
        program.first() = found;
    } else {
        program.first() = QFileInfo(program.first()).absoluteFilePath();
    }
    const QString error = RegisterRole(*role, program, versions, selfProgram());
    if (!error.isEmpty())
        return fail(error);
    out() << role->role << ": " << program.join(QLatin1Char(' ')) << '\n';
    return 0;
}

// Without --replace, a role that has a record keeps it. Every other role gets what DetectProgram
// finds, for all versions of its family. The first registration error ends the run with code 1,
// and the roles done before it stay registered.
int registerDefaults(bool replace)
{
    for (const TSoftwareRole& role : SoftwareRoles()) {
        if (!replace && !RegisteredProgram(role).isEmpty()) {
            out() << role.role << ": kept " << RegisteredProgram(role) << '\n';
            continue;
        }
        const QStringList program = DetectProgram(role);
        if (program.isEmpty()) {
            out() << role.role << ": nothing found\n";
            continue;
        }
        const QString versions = RoleVersions(role);
        const QString error = RegisterRole(role, program, versions, selfProgram());
        if (!error.isEmpty())
            return fail(error);
        out() << role.role << ": " << program.join(QLatin1Char(' ')) << " (versions " << versions << ")\n";
    }
    // The fonts the questions name, made once for every user of this prefix (the
    // machine's, when the package is configured) instead of at each user's first
    // office exercise.
    QString fontsNote;
    // The fonts are prepared even when no role was registered; a failure is printed but does not
    // change the exit code.
    if (PrepareOfficeFonts(win::PrefixDir(), &fontsNote))
        out() << "office fonts: " << win::PrefixDir() << "/fonts"
              << (fontsNote.isEmpty() ? QString() : QStringLiteral(" (") + fontsNote + QLatin1Char(')'))
              << '\n';
    else
        out() << "office fonts: not made: " << fontsNote << '\n';
    return 0;
}

// The client program that the browsers start for the exercise links.
QString clientProgram()
{
    // With an installed layout the client is in the installation folder; otherwise it is looked
    // for next to this program.
    const QString installed = win::InstalledLayout().installDir;
    const QString dir = installed.isEmpty() ? QFileInfo(selfProgram()).absolutePath() : installed;
    return dir + QStringLiteral("/prjPractice");
}

int printSiteReport(const TSiteReport& r)
{
    // All lines go to stdout first, then each error to stderr; the result is 1 when any error was
    // reported.
    for (const QString& line : r.lines)
        out() << line << '\n';
    for (const QString& e : r.errors)
        fail(e);
    return r.ok() ? 0 : 1;
}

// "site": the school's website, set once for the PC. --refresh and --clear-policies
// are the package's steps (after an update, before a removal).
int siteCommand(const QStringList& args)
{
    // With no argument this shows the state. An unset site ends as a failure (exit 1) after the
    // browser lines, so a script can detect it.
    if (args.isEmpty()) {
        const QString site = CurrentSite();
        if (site.isEmpty()) {
            out() << "site: not set\n";
            for (const QString& line : DescribeSitePolicies())
                out() << line << '\n';
            return fail(
                QStringLiteral("no school website is set for this PC: students cannot start an exercise "
                               "without a link. Set it with: pravik-admin site URL (as root)"));
        }
        out() << "site: " << site << '\n';
        for (const QString& line : DescribeSitePolicies())
            out() << line << '\n';
        return 0;
    }
    const QString a = args.first();
    // Only one word is accepted, so "site URL --clear" is refused.
    if (args.size() != 1)
        return fail(QStringLiteral("site takes one address or one option"));
    if (a == QLatin1String("--clear"))
        return printSiteReport(ClearSite(false));
    if (a == QLatin1String("--clear-policies"))
        return printSiteReport(ClearSite(true));
    if (a == QLatin1String("--refresh"))
        return printSiteReport(RefreshSitePolicies(clientProgram()));
    // Any word that is not one of the options is taken as an address and must pass NormaliseSite;
    // the normalised form is what gets printed and stored.
    QString error;
    const QString site = NormaliseSite(a, &error);
    if (site.isEmpty())
        return fail(error + QStringLiteral(": ") + a);
    out() << "site: " << site << '\n';
    return printSiteReport(SetSite(site, clientProgram()));
}

} // namespace

int main(int argc, char** argv)
{
    // The wrappers' start runs without an application object: it only converts paths.
    if (argc >= 2 && std::strcmp(argv[1], "exec") == 0) {
        QStringList args;
        for (int i = 2; i < argc; ++i)
            args << QFile::decodeName(argv[i]);
        return execProgram(args);
    }
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    bool userPrefix = false;
    QString prefix;
    // Global options come before the command, and the first word without "--" ends them.
    // "--prefix" with nothing after it ends in the unknown-option error.
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--prefix") && !args.isEmpty())
            prefix = args.takeFirst();
        else if (a == QLatin1String("--user"))
            userPrefix = true;
        else if (a == QLatin1String("--help"))
            return out() << kUsage, 0;
        else
            return fail(QStringLiteral("unknown option ") + a + QLatin1Char('\n') + QLatin1String(kUsage));
    }
    // No command prints the usage to stderr and gives code 2, apart from the 1 of a failed
    // command.
    if (args.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The site belongs to the machine's settings, not to a prefix.
    if (args.first() == QLatin1String("site")) {
        const int rc = siteCommand(args.mid(1));
        out().flush();
        return rc;
    }
    // Without --prefix or --user the machine prefix is required. With --user alone, PRAVIK_PREFIX
    // is not set here; when both are given, --prefix is used.
    if (prefix.isEmpty() && !userPrefix) {
        prefix = win::MachinePrefixDir();
        if (prefix.isEmpty())
            return fail(QStringLiteral(
                "no machine prefix: this program is not installed; use --prefix DIR or --user"));
    }
    // Exported as an absolute path, so a relative --prefix keeps naming the same folder whatever
    // folder a later step runs in.
    if (!prefix.isEmpty())
        qputenv("PRAVIK_PREFIX", QFile::encodeName(QDir(prefix).absolutePath()));
    // The machine's registrations are written into the machine prefix itself.
    qunsetenv("PRAVIK_MACHINE_PREFIX");

    const QString command = args.takeFirst();
    int rc = 0;
    // One tab-separated line per role: name, questions and image name, then its HKCR classes and
    // App Paths entries.
    if (command == QLatin1String("roles")) {
        for (const TSoftwareRole& r : SoftwareRoles()) {
            out() << r.role << "\t" << r.questions << "\t" << r.imageName;
            for (const QString& c : r.classes)
                out() << "\tHKCR\\" << c;
            for (const QString& e : r.appPaths)
                out() << "\tApp Paths\\" << e;
            out() << '\n';
        }
    } else if (command == QLatin1String("detect")) {
        for (const TSoftwareRole& r : SoftwareRoles()) {
            const QStringList p = DetectProgram(r);
            out() << r.role << "\t" << (p.isEmpty() ? QStringLiteral("-") : p.join(QLatin1Char(' '))) << '\n';
        }
    } else if (command == QLatin1String("register-defaults")) {
        rc = registerDefaults(args.contains(QStringLiteral("--replace")));
    } else if (command == QLatin1String("list")) {
        for (const TSoftwareRole& r : SoftwareRoles()) {
            const QString p = RegisteredProgram(r);
            if (!p.isEmpty())
                out() << r.role << "\t" << r.imageName << "\t" << p << '\n';
        }
    } else if (command == QLatin1String("add")) {
        rc = addCommand(args);
    } else if (command == QLatin1String("remove")) {
        // A missing role and an unknown role give the same message.
        const TSoftwareRole* role = args.isEmpty() ? nullptr : FindSoftwareRole(args.first());
        if (!role)
            rc = fail(QStringLiteral("remove needs a role (see: pravik-admin roles)"));
        else if (!UnregisterRole(*role))
            rc = fail(role->role + QStringLiteral(" is not registered"));
    } else if (command == QLatin1String("reg")) {
        rc = regCommand(args);
    } else {
        rc = fail(QStringLiteral("unknown command ") + command + QLatin1Char('\n') + QLatin1String(kUsage));
    }
    // Flushed before returning, because QTextStream buffers its output.
    out().flush();
    return rc;
}
