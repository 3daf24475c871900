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

QStringList CallerArguments(const QStringList& callerWords, bool officeSuite, const QString& currentDir)
{
    QStringList out;
    const QDir here(currentDir);
    for (const QString& word : HostArguments(callerWords)) {
        const bool option = word.startsWith(QLatin1Char('-'));
        const bool absolute = word.startsWith(QLatin1Char('/'));
        if (option || (officeSuite && !absolute && !word.isEmpty()))
            out << QDir::cleanPath(here.absoluteFilePath(word)); // a file of that name here
        else
            out << word;
    }
    return out;
}
