#include "ExecArguments.h"

#include <QDir>

#include "OperationSoftware.h"

int RegisteredWordCount(const QStringList& words, const QStringList& registeredCommands)
{
    for (qsizetype n = words.size(); n >= 1; --n) {
        if (registeredCommands.contains(words.mid(0, n).join(QLatin1Char(' '))))
            return int(n);
    }
    // Not a registered program's wrapper (whose words always match its record): an
    // administrator's own command, run as given.
    return int(words.size());
}

namespace {

// The suite's switches that the client itself gives its private instance (the early
// start waits without a window for its document) and that an administrator's warm-up of
// the profile uses. None takes a value, names a file or opens a listener; every other
// word of the caller is a file.
bool isInstanceSwitch(const QString& word)
{
    static const QStringList switches{QStringLiteral("--nodefault"), QStringLiteral("--nologo"),
                                      QStringLiteral("--norestore"), QStringLiteral("--headless"),
                                      QStringLiteral("--terminate_after_init")};
    return switches.contains(word);
}

} // namespace

QStringList CallerArguments(const QStringList& callerWords, bool officeSuite, const QString& currentDir)
{
    QStringList out;
    const QDir here(currentDir);
    for (const QString& word : HostArguments(callerWords)) {
        if (officeSuite && isInstanceSwitch(word)) {
            out << word;
            continue;
        }
        const bool option = word.startsWith(QLatin1Char('-'));
        const bool absolute = word.startsWith(QLatin1Char('/'));
        if (option || (officeSuite && !absolute && !word.isEmpty()))
            out << QDir::cleanPath(here.absoluteFilePath(word)); // a file of that name here
        else
            out << word;
    }
    return out;
}
