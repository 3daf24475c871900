/*
 * Sets up and tears down a per-process sandbox. It creates one temporary root holding the prefix,
 * program, system and runtime folders, and exports them through PRAVIK_* and XDG variables so the
 * code under test finds them. It also writes a shell script that logs every shell-open request.
 * setUpProcess must run before any path accessor is used: before that, root() is empty and every
 * derived path is relative. tearDownProcess deletes the whole root unless PRAVIK_KEEP_TEST_DIR is
 * set.
 */
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

namespace pravik::test {

namespace {
// Owns the temporary root; resetting it deletes the folder unless auto-remove was turned off.
std::unique_ptr<QTemporaryDir> g_root;

// Copies a folder tree recursively, overwriting existing targets and including hidden entries.
void copyTree(const QString& from, const QString& to, bool withExecutables)
{
    QDir().mkpath(to);
    const QDir src(from);
    for (const QFileInfo& fi : src.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + "/" + fi.fileName();
        if (fi.isDir()) {
            copyTree(fi.absoluteFilePath(), target, withExecutables);
        } else {
            // Without executables, two kinds of file are skipped: executable files with no dot in
            // the name, and any name ending in .exe in any case. An executable such as run.sh has
            // a dot, so it is still copied.
            if (!withExecutables && fi.isExecutable() && !fi.fileName().contains('.'))
                continue;
            if (!withExecutables && fi.fileName().endsWith(".exe", Qt::CaseInsensitive))
                continue;
            // QFile::copy does not overwrite, so the old target is removed first.
            QFile::remove(target);
            QFile::copy(fi.absoluteFilePath(), target);
        }
    }
}
} // namespace

void TestEnv::setUpProcess()
{
    // QTemporaryDir replaces XXXXXX with a unique suffix, so parallel test processes get separate
    // roots.
    g_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/pravik-test-XXXXXX");
    const QString r = g_root->path();
    QDir().mkpath(r + "/prefix");
    QDir().mkpath(r + "/program");
    qputenv("PRAVIK_PREFIX", QFile::encodeName(r + "/prefix"));
    qputenv("PRAVIK_PROGRAM_DIR", QFile::encodeName(r + "/program"));
    // The machine's settings (the school's site) of the test, not of the PC.
    QDir().mkpath(r + "/system");
    qputenv("PRAVIK_SYSTEM_ROOT", QFile::encodeName(r + "/system"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(r + "/runtime"));
    // No real browser unless a test asks for one (PRAVIK_BROWSER names a program).
    qputenv("PRAVIK_BROWSER", "none");
    QDir().mkpath(r + "/runtime");
    // The runtime folder is restricted to its owner (mode 0700).
    QFile::setPermissions(r + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The shell-open recorder appends each request as one line to shell-open.log.
    const QString recorder = r + "/shell-open.sh";
    QFile f(recorder);
    if (f.open(QIODevice::WriteOnly)) {
        // The script appends all its arguments, joined by spaces ("$*"), as one line of
        // shell-open.log. Each call therefore becomes exactly one entry that shellOpens() reads
        // back.
        QTextStream(&f) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << r << "/shell-open.log'\n";
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("PRAVIK_SHELL_OPEN", QFile::encodeName(recorder));
}

void TestEnv::tearDownProcess()
{
    // Keeping the folder has to be decided before the reset, because destroying the QTemporaryDir
    // otherwise deletes it.
    if (qEnvironmentVariableIsSet("PRAVIK_KEEP_TEST_DIR") && g_root)
        g_root->setAutoRemove(false);
    g_root.reset();
}

// Empty before setUpProcess and after tearDownProcess, which makes every derived path below
// relative.
QString TestEnv::root() { return g_root ? g_root->path() : QString(); }
QString TestEnv::prefixDir() { return root() + "/prefix"; }
QString TestEnv::programDir() { return root() + "/program"; }
QString TestEnv::systemRootDir() { return root() + "/system"; }
// Both come from the environment, not from the root; each is empty when its variable is unset.
QString TestEnv::buildBinDir() { return qEnvironmentVariable("PRAVIK_BIN_DIR"); }
QString TestEnv::sourceDir() { return qEnvironmentVariable("PRAVIK_SOURCE_DIR"); }

void TestEnv::fillProgramFolder(bool withExecutables)
{
    copyTree(buildBinDir(), programDir(), withExecutables);
}

QStringList TestEnv::shellOpens()
{
    QFile f(root() + "/shell-open.log");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Empty lines are skipped, so a call with no arguments leaves no entry. A missing log, meaning
    // nothing was opened yet or it was cleared, gives an empty list.
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    return lines;
}

void TestEnv::clearShellOpens() { QFile::remove(root() + "/shell-open.log"); }

QString TestEnv::freshDir(const QString& name)
{
    const QString p = root() + "/t/" + name;
    // Anything left by an earlier use of the same name is removed, so the folder is always empty
    // on return.
    QDir(p).removeRecursively();
    QDir().mkpath(p);
    return p;
}

void TestEnv::resetPrefix()
{
    // Removing and re-creating the folder leaves an empty prefix at the same path, so the
    // PRAVIK_PREFIX value stays valid.
    QDir(prefixDir()).removeRecursively();
    QDir().mkpath(prefixDir());
}

} // namespace pravik::test
