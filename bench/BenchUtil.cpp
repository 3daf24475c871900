/*
 * Helpers shared by the benchmarks: order statistics over copies of the samples, nanosecond
 * clocks, running a child to its end with a bounded wait, and copying or removing folder trees. A
 * further group reads a process's CPU time and memory from /proc. No function keeps state between
 * calls. The /proc readers return empty when their file cannot be opened, which is how an ended
 * process shows.
 */
#include "BenchUtil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <numeric>
#include <time.h>
#include <unistd.h>

namespace bench {

// The vector is taken by value, so sorting leaves the caller's data unchanged, and an empty one
// gives 0. For example, {3,1,2} gives 2, and {4,1,3,2} sorts to 1,2,3,4 and gives (2+3)/2 = 2.5.
double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Mean(const std::vector<double>& v)
{
    // The sum starts at 0.0 so that it accumulates in double.
    return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

static qint64 clockNs(clockid_t id)
{
    // The struct is zeroed, so a clock_gettime that writes nothing yields 0.
    timespec ts{};
    clock_gettime(id, &ts);
    // Seconds are scaled to nanoseconds in 64 bits, which covers about 292 years.
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

qint64 RealtimeNs() { return clockNs(CLOCK_REALTIME); }
qint64 MonotonicNs() { return clockNs(CLOCK_MONOTONIC); }

bool Run(const QString& program, const QStringList& args, QString* error, int timeoutMs,
         const QString& workDir)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    // Null input makes a child that reads stdin see end of input instead of waiting.
    p.setStandardInputFile(QProcess::nullDevice());
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start();
    // The message names the command with its arguments cut to 300 characters; error is left
    // unchanged on success.
    auto fail = [&](const QString& why) {
        if (error)
            *error = program + QLatin1Char(' ') + args.join(QLatin1Char(' ')).left(300) + QStringLiteral(": ")
                + why;
        return false;
    };
    if (!p.waitForStarted(10000))
        return fail(QStringLiteral("did not start"));
    // On a timeout the child is killed and reaped for up to 2 s.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        return fail(QStringLiteral("timed out"));
    }
    // A crash counts as a failure even when exitCode is 0. Up to 300 characters of stderr are
    // added to the message.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return fail(QStringLiteral("exit code %1: %2")
                        .arg(p.exitCode())
                        .arg(QString::fromLocal8Bit(p.readAllStandardError()).trimmed().left(300)));
    return true;
}

QString Which(const QString& name) { return QStandardPaths::findExecutable(name); }

void MakeTreeWritable(const QString& dir)
{
    // Hidden and System include dot-files, sockets and devices. Symbolic links are skipped because
    // setPermissions would follow them to their target.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        if (!fi.isSymLink())
            QFile::setPermissions(fi.filePath(), fi.permissions() | QFileDevice::WriteOwner);
    }
}

void RemoveTree(const QString& dir)
{
    // rm works on the raw bytes of names; nothing is run when the path does not exist.
    if (QFileInfo::exists(dir))
        Run(QStringLiteral("/bin/rm"), {QStringLiteral("-rf"), QStringLiteral("--"), dir});
}

bool CopyTree(const QString& from, const QString& to)
{
    QDir src(from);
    // mkpath also succeeds when the folder exists, but QFile::copy fails on an existing file name,
    // so copying over existing files returns false.
    if (!src.exists() || !QDir().mkpath(to))
        return false;
    const auto entries = src.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                           | QDir::System);
    for (const QFileInfo& fi : entries) {
        const QString target = to + QLatin1Char('/') + fi.fileName();
        if (fi.isSymLink()) {
            // symLinkTarget gives an absolute path, so relative links are recreated as absolute
            // ones. The first failure stops the copy and leaves it partial.
            if (!QFile::link(fi.symLinkTarget(), target))
                return false;
        } else if (fi.isDir()) {
            if (!CopyTree(fi.filePath(), target))
                return false;
        } else if (!QFile::copy(fi.filePath(), target)) {
            return false;
        }
    }
    return true;
}

std::optional<double> ProcessCpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = f.readAll();
    // The command name (field 2) is in parentheses and may hold spaces: fields count
    // from after its closing parenthesis, which is followed by field 3 (state).
    const int close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // fields[0] is field 3; utime is field 14, stime field 15.
    if (fields.size() < 13)
        return std::nullopt;
    // utime and stime count clock ticks; for example, 250 + 50 ticks at 100 ticks per second give
    // 3.0 s.
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks;
}

std::optional<double> ProcessSchedSeconds(qint64 pid)
{
    QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    if (!tasks.exists())
        return std::nullopt;
    qint64 ns = 0;
    for (const QString& t : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(t) + QStringLiteral("/schedstat"));
        if (f.open(QIODevice::ReadOnly))
            ns += f.readAll().split(' ').value(0).toLongLong();
    }
    return double(ns) / 1e9;
}

std::optional<double> ProcessStatusMb(qint64 pid, const char* field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (!line.startsWith(key))
            continue;
        // "VmHWM:     51234 kB"
        const QList<QByteArray> parts = line.mid(key.size()).simplified().split(' ');
        bool ok = false;
        const double kb = parts.value(0).toDouble(&ok);
        // For example, "VmHWM:     51234 kB" gives 51234 × 1024 / 1e6 = 52.46 MB.
        return ok ? std::optional<double>(kb * 1024.0 / 1e6) : std::nullopt;
    }
    return std::nullopt;
}

QString Fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }

} // namespace bench
