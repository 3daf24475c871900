/*
 * Carries out "cmd /c subst ..." command lines itself instead of running them. The line is parsed
 * into arguments and an optional ">" output file, and then a drive letter is defined or removed
 * through the drive functions of WinPaths. RunBuiltinConsoleCommand returns false for any other
 * command line, so the caller can handle it another way. The messages follow subst's wording with
 * CRLF endings, in GBK, and are written only to the redirect file. OutputDebugString writes its
 * text to the Qt debug stream.
 */
#include "platform/WinConsole.h"

#include <QDebug>
#include <QFile>
#include <QStringList>

#include "platform/Ansi.h"
#include "platform/WinPaths.h"

namespace win {

namespace {

// Drops one trailing backslash: "C:\dir\" becomes "C:\dir", and "C:\" becomes "C:".
QString excludeTrailingBackslash(QString path)
{
    if (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return path;
}

struct SubstCommand {
    bool recognised = false;
    QStringList args; // the arguments after "subst.exe"
    QString redirect; // the output file after ">", "" when none
};

// The line must start with "cmd /c " followed by one blank, in any case. The program ends at its
// closing quote or at the first blank, and its part after the last backslash must be "subst" or
// "subst.exe".
SubstCommand parseSubstCommand(const QString& commandLine)
{
    SubstCommand c;
    QString s = commandLine.trimmed();
    const QString prefix = QStringLiteral("cmd /c ");
    if (!s.startsWith(prefix, Qt::CaseInsensitive))
        return c;
    s = s.mid(prefix.size()).trimmed();
    // The program: "subst" or "subst.exe", optionally quoted.
    QString rest;
    {
        QString prog;
        if (s.startsWith(QLatin1Char('"'))) {
            const int end = s.indexOf(QLatin1Char('"'), 1);
            if (end < 0)
                return c;
            prog = s.mid(1, end - 1);
            rest = s.mid(end + 1);
        } else {
            const int end = s.indexOf(QLatin1Char(' '));
            prog = end < 0 ? s : s.left(end);
            rest = end < 0 ? QString() : s.mid(end);
        }
        const QString base = prog.section(QLatin1Char('\\'), -1);
        if (base.compare(QStringLiteral("subst.exe"), Qt::CaseInsensitive) != 0
            && base.compare(QStringLiteral("subst"), Qt::CaseInsensitive) != 0)
            return c;
    }
    // Split off the redirection (the first ">" outside quotes).
    bool inQuote = false;
    // The first ">" outside quotes splits the line, so in X: "C:\a>b" > out.txt the quoted ">"
    // stays part of the path.
    int gt = -1;
    for (int i = 0; i < rest.size(); ++i) {
        if (rest.at(i) == QLatin1Char('"'))
            inQuote = !inQuote;
        else if (rest.at(i) == QLatin1Char('>') && !inQuote) {
            gt = i;
            break;
        }
    }
    QString argText = gt < 0 ? rest : rest.left(gt);
    if (gt >= 0) {
        // A quoted file name ends at its closing quote; without a closing quote, the name is the
        // rest after the opening quote.
        QString r = rest.mid(gt + 1).trimmed();
        if (r.startsWith(QLatin1Char('"'))) {
            const int end = r.indexOf(QLatin1Char('"'), 1);
            r = end < 0 ? r.mid(1) : r.mid(1, end - 1);
        }
        c.redirect = r;
    }
    // Arguments: blanks separate, double quotes group.
    QString cur;
    // any records that quotes were seen, so "" gives an empty argument. Runs of blanks outside
    // quotes give no argument.
    bool any = false;
    inQuote = false;
    for (const QChar ch : argText) {
        if (ch == QLatin1Char('"')) {
            inQuote = !inQuote;
            any = true;
        } else if (ch == QLatin1Char(' ') && !inQuote) {
            if (any || !cur.isEmpty())
                c.args << cur;
            cur.clear();
            any = false;
        } else {
            cur += ch;
        }
    }
    if (any || !cur.isEmpty())
        c.args << cur;
    c.recognised = true;
    return c;
}

int runSubstCommand(const SubstCommand& c)
{
    QByteArray output;
    int rc = 0;
    const auto letterOf = [](const QString& a, QChar* letter) {
        if (a.size() != 2 || a.at(1) != QLatin1Char(':') || !a.at(0).isLetter())
            return false;
        *letter = a.at(0).toUpper();
        return true;
    };
    QChar letter;
    // Two arguments, a drive "X:" and "/d", remove the drive. A drive and a path define it. Every
    // other form answers "Incorrect number of parameters".
    if (c.args.size() == 2 && letterOf(c.args.at(0), &letter)
        && c.args.at(1).compare(QStringLiteral("/d"), Qt::CaseInsensitive) == 0) {
        // Removing fails with "Invalid parameter" when the letter is not SUBSTed (QueryDrive gives
        // "") or when RemoveDrive fails.
        if (QueryDrive(letter).isEmpty() || !RemoveDrive(letter)) {
            output = "Invalid parameter - " + c.args.at(0).toUpper().toLatin1() + "\r\n";
            rc = 1;
        }
    } else if (c.args.size() == 2 && letterOf(c.args.at(0), &letter)) {
        const QString target = c.args.at(1);
        // A letter that is already SUBSTed, or that already has a host target, is refused before
        // the path is checked.
        if (!QueryDrive(letter).isEmpty() || !DriveHostTarget(letter).isEmpty()) {
            output = "Drive already SUBSTed\r\n";
            rc = 1;
        } else if (!PathIsDir(target)) {
            output = "Path not found - " + toAnsi(target) + "\r\n";
            rc = 1;
        } else if (!DefineDrive(letter, excludeTrailingBackslash(target))) {
            output = "Invalid parameter - " + c.args.at(0).toUpper().toLatin1() + "\r\n";
            rc = 1;
        }
    } else {
        output = "Incorrect number of parameters - " + toAnsi(c.args.join(QLatin1Char(' '))) + "\r\n";
        rc = 1;
    }
    // Without a redirect the message is thrown away. With one, the file is truncated, so a
    // successful command leaves it empty.
    if (!c.redirect.isEmpty()) {
        QFile f(toHost(c.redirect));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(output);
    }
    return rc;
}

} // namespace

// exitCode is written only for a recognised command, and it must not be null then.
bool RunBuiltinConsoleCommand(const QString& commandLine, int* exitCode)
{
    const SubstCommand subst = parseSubstCommand(commandLine);
    if (!subst.recognised)
        return false;
    *exitCode = runSubstCommand(subst);
    return true;
}

void OutputDebugString(const QString& text) { qDebug().noquote() << text; }

} // namespace win
