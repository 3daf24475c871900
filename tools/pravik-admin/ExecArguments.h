#pragma once
// The arguments of a start through a registered program's wrapper ("pravik-admin exec"):
// the program's own words, as the administrator registered them, and after them the
// words of whoever started the wrapper (the client: a document's Windows path). Those
// are data: each one reaches the program as one argument and never as an option.
#include <QString>
#include <QStringList>

// How many of the words (the program and the arguments exec was given) are the
// program's own registration: the most words whose text, joined by blanks, is one of
// the registered program commands (as the software records keep them). A wrapper's
// words always begin with its record's; words that begin with none are an
// administrator's own command and count whole.
int RegisteredWordCount(const QStringList& words, const QStringList& registeredCommands);

// The caller's words as the program gets them: Windows paths become host paths and
// Windows switches are dropped (HostArguments); a word that would read as an option
// (it starts with '-') becomes the absolute path of a file of that name in
// currentDir; for the office suite (officeSuite) every word that is not an absolute
// host path does, since the suite also reads URLs (macro:, vnd.sun.star.script:,
// slot:) as commands. The suite's switches of the client's own early start (--nodefault,
// --nologo, --norestore) and of a warm-up (--headless, --terminate_after_init), which take
// no value and name no file, pass as they are.
QStringList CallerArguments(const QStringList& callerWords, bool officeSuite, const QString& currentDir);
