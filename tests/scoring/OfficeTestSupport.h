#pragma once
// What the tests of office documents share: the engine's warm converter started as the
// client starts it, the processes that name a text, and environment values for a scope.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "support/TestEnv.h"

namespace pravik::test {

// The processes whose command line names text (the converter's profile, socket).
inline QStringList processesNaming(const QString& text)
{
    QStringList found;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmd(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (pid.toLongLong() > 0 && cmd.open(QIODevice::ReadOnly)
            && cmd.readAll().contains(QFile::encodeName(text)))
            found << pid;
    }
    return found;
}

// The engine's warm converter (tools/scoring-engine/office-converter.py), started as
// the client starts it, in a folder of the test's own (its socket in a private folder
// that it makes); it ends when owner (by default this test) is gone.
class WarmConverter {
public:
    explicit WarmConverter(const QString& name, qint64 owner = QCoreApplication::applicationPid(),
                           const QStringList& options = {})
        : m_dir(TestEnv::freshDir(name)), m_socket(m_dir + QStringLiteral("/socket/converter.sock"))
    {
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        QStringList args{TestEnv::sourceDir() + QStringLiteral("/tools/scoring-engine/office-converter.py"),
                         QStringLiteral("--socket"), m_socket, QStringLiteral("--profile"),
                         m_dir + QStringLiteral("/profile")};
        args << QStringLiteral("--owner") << QString::number(owner) << options;
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    ~WarmConverter()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(20000))
            m_process.kill(), m_process.waitForFinished(5000);
    }
    // True once it listens (its office answers).
    bool start()
    {
        m_process.start();
        if (!m_process.waitForStarted())
            return false;
        for (int i = 0; i < 1800; ++i) {
            if (QFileInfo::exists(m_socket))
                return true;
            if (m_process.waitForFinished(50))
                return false;
        }
        return false;
    }
    QProcess& process() { return m_process; }
    QString socket() const { return m_socket; }
    QString dir() const { return m_dir; }

private:
    QString m_dir, m_socket;
    QProcess m_process;
};

// Environment values set for a scope and restored after it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QString& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, QFile::encodeName(value));
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace pravik::test
