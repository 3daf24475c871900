/*
 * Measures how long the client program takes from its launch until a window titled with the sample
 * document's name appears in Writer, and compares that with soffice opening a copy of the same
 * document on its own. It first checks that the needed tools are on PATH. It then starts a private
 * Xvfb display, copies the program folder, registers lowriter through the admin tool and starts a
 * local practice site whose address forms the client's launch URL. The client loop runs first,
 * because its first run fills the prefix's office profile that the stand-alone runs copy. In each
 * loop run 0 is kept apart from the measured runs, and every run detects the window by polling
 * xdotool on the same display.
 */
#include "BenchOffice.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <cstdio>

#include "BenchUtil.h"
#include "platform/WinMessages.h"
#include "platform/WinTypes.h"

namespace bench {

namespace {

// Posted to the client's tool window after each run. The client is killed only if this post fails
// or the client does not end within 30 s.
constexpr unsigned kWmUserShow = win::WM_USER + 111;
// Used both as the title that xdotool searches for and as the file name copied from the sample
// folder, so both loops need Writer to show it in the window name.
const QString kDocument = QStringLiteral("春天.doc");

void say(const QString& s)
{
    // toLocal8Bit lets the terminal's locale encode non-ASCII names. fflush makes each line appear
    // during the long waits even when stdout is a pipe.
    std::printf("   %s\n", s.toLocal8Bit().constData());
    std::fflush(stdout);
}

// The processes whose command line mentions the text.
QList<qint64> processesMentioning(const QString& text)
{
    QList<qint64> out;
    // Entries such as "self" fail toLongLong, and short-circuiting means only numeric entries are
    // opened. A process that ends between listing and opening fails to open and is skipped; the
    // match compares UTF-8 bytes against cmdline's NUL-separated arguments.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (ok && f.open(QIODevice::ReadOnly) && f.readAll().contains(text.toUtf8()))
            out << pid;
    }
    return out;
}

// Milliseconds from startMono until a window named kDocument exists (polled every 20
// ms), -1 after 120 s or when the process ended.
double waitForDocumentWindow(const QString& display, qint64 startMono, const QProcess& p)
{
    // The deadline is 120 s in nanoseconds on the monotonic clock, counted from startMono rather
    // than from this call.
    const qint64 deadline = startMono + 120LL * 1000000000LL;
    while (MonotonicNs() < deadline) {
        QProcess search;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        search.setProcessEnvironment(env);
        // Each poll starts a fresh xdotool with DISPLAY set to the Xvfb display; any non-empty
        // output means some window matched the name.
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--name"), kDocument});
        // A poll may take up to 5 s, so polls are 20 ms apart plus xdotool's own run time.
        search.waitForFinished(5000);
        if (!search.readAllStandardOutput().trimmed().isEmpty())
            return double(MonotonicNs() - startMono) / 1e6;
        // An exit with code 0 does not stop the polling; only a non-zero code does, so a window
        // shown by another process can still be found before the deadline.
        if (p.state() == QProcess::NotRunning && p.exitCode() != 0)
            return -1;
        QThread::msleep(20);
    }
    return -1;
}

// Where a client run's time went, from the time stamps of its run log (the newest
// *.log of the program folder): milliseconds from the start (wall clock startWallMs)
// to the first line and to each marker line, the last occurrence of each; -1 for a
// marker not found.
QString startProfile(const QString& programDir, qint64 startWallMs)
{
    // QDir::Time sorts newest first, so logs.first() is the most recently modified log.
    const QFileInfoList logs = QDir(programDir)
                                   .entryInfoList({QStringLiteral("*.log")}, QDir::Files, QDir::Time);
    // With no log the file name is empty, open fails and the text "no run log" is returned.
    QFile f(logs.isEmpty() ? QString() : logs.first().filePath());
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("no run log");
    // Being static, the pattern is compiled once for all calls. It is searched for anywhere in the
    // line.
    static const QRegularExpression stamp(
        QStringLiteral("(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3})"));
    const struct {
        const char* marker;
        const char* name;
    } phases[] = {{"TwebServer.create Out", "log"},
                  {"TwebServer.Download out", "downloaded"},
                  {"TStuDirManage.AddStuDir In", "checked"},
                  {"TwebServer.SoftStart In", "folders"},
                  {"TwebServer.OpenSepcialOp Out", "program started"}};
    // A slot stays -1 when its marker never appears at or after the start.
    std::vector<qint64> at(std::size(phases), -1);
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        // fromLatin1 accepts any bytes, and the stamp is ASCII, so the match works whatever
        // encoding the line uses.
        const QRegularExpressionMatch m = stamp.match(QString::fromLatin1(line));
        if (!m.hasMatch())
            continue;
        // The pattern holds no zone, so the stamp is read as local time before it is turned into
        // epoch milliseconds.
        const QDateTime t = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        // Lines stamped before the start, such as an earlier run's lines in the same log, are
        // ignored. For example, a start at 10:00:00.000 and a marker at 10:00:01.250 give
        // "downloaded +1250".
        for (size_t i = 0; i < std::size(phases); ++i)
            if (line.contains(phases[i].marker) && t.toMSecsSinceEpoch() >= startWallMs)
                at[i] = t.toMSecsSinceEpoch() - startWallMs;
    }
    QStringList parts;
    for (size_t i = 0; i < std::size(phases); ++i)
        parts << QStringLiteral("%1 +%2").arg(QString::fromLatin1(phases[i].name)).arg(at[i]);
    return parts.join(QStringLiteral(", "));
}

QString sourceDir(const QString& buildDir)
{
    // A cache line such as CMAKE_HOME_DIRECTORY:INTERNAL=<path> is matched. section(…, 1) keeps
    // everything after the first '=', so a path containing '=' stays whole.
    QFile f(buildDir + QStringLiteral("/CMakeCache.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QStringLiteral("CMAKE_HOME_DIRECTORY:")))
            return line.section(QLatin1Char('='), 1);
    }
    // An empty result turns the sample path into one starting at "/samples", which the existence
    // check in MeasureOffice then tests.
    return {};
}

} // namespace

// Any failure before the runs returns early with error set. Each loop starts its program runs+1
// times, and only runs 1..runs are collected into the vectors.
OfficeFigures MeasureOffice(const QString& buildDir, const QString& workDir, int runs)
{
    OfficeFigures fig;
    // Which returns an empty string when a program is not on PATH; the first missing tool is named
    // in the error.
    for (const char* tool : {"Xvfb", "xdotool", "soffice", "lowriter"})
        if (Which(QString::fromLatin1(tool)).isEmpty()) {
            fig.error = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
            return fig;
        }
    const QString bin = buildDir + QStringLiteral("/bin");
    const QString document = sourceDir(buildDir) + QStringLiteral("/samples/word/material/") + kDocument;
    if (!QFile::exists(document)) {
        fig.error = QStringLiteral("the word sample is missing: ") + document;
        return fig;
    }

    QProcess x;
    // -noreset: a program that connects while the server resets (after its last client
    // left) cannot open the display.
    x.start(QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
             QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
             QStringLiteral("0"), QStringLiteral("1280x800x24")});
    QByteArray number;
    // -displayfd 1 makes Xvfb write the display number it chose, followed by a newline, to stdout.
    // Reading stops at that newline or after 100 waits of up to 100 ms each.
    for (int i = 0; i < 100 && x.waitForStarted(5000) && !number.contains('\n'); ++i) {
        x.waitForReadyRead(100);
        number += x.readAllStandardOutput();
    }
    // For example, the output "1\n" gives ":1".
    const QString display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    if (number.trimmed().isEmpty()) {
        fig.error = QStringLiteral("Xvfb gave no display");
        return fig;
    }

    // One prefix for every client run: its first run makes the office profile template.
    const QString prefix = workDir + QStringLiteral("/prefix");
    const QString runtime = workDir + QStringLiteral("/runtime");
    const QString programCopy = workDir + QStringLiteral("/program");
    const QString home = workDir + QStringLiteral("/home");
    QDir().mkpath(prefix);
    QDir().mkpath(runtime);
    QDir().mkpath(home);
    // The XDG base directory rules require mode 0700 for the runtime folder.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The client runs from this copy, so its run logs land in programCopy, which is where
    // startProfile reads them.
    if (!CopyTree(bin, programCopy)) {
        fig.error = QStringLiteral("cannot copy the program folder");
        return fig;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // offscreen keeps Qt's own windows off the X server, while DISPLAY still gives Writer the Xvfb
    // display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("PRAVIK_PREFIX"), prefix);
    env.insert(QStringLiteral("PRAVIK_PROGRAM_DIR"), programCopy);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("PRAVIK_SHELL_OPEN"), QStringLiteral("true"));
    env.insert(QStringLiteral("PRAVIK_BROWSER"), QStringLiteral("none"));
    QProcess admin;
    admin.setProcessEnvironment(env);
    // Registers the full path of lowriter for "word", with the environment pointing the tool at
    // this prefix and home rather than the user's own.
    admin.start(bin + QStringLiteral("/pravik-admin"),
                {QStringLiteral("--user"), QStringLiteral("add"), QStringLiteral("word"),
                 Which(QStringLiteral("lowriter"))});
    // A run that does not finish within 30 s and a run with a non-zero exit code both count as
    // failure.
    if (!admin.waitForFinished(30000) || admin.exitCode() != 0) {
        fig.error = QStringLiteral("pravik-admin could not register Writer");
        return fig;
    }

    QProcess site;
    site.setProgram(bin + QStringLiteral("/practice-site"));
    // Port 0 lets the system pick a free port; the site then reports the address it chose on its
    // first output line.
    site.setArguments({QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                       QStringLiteral("0"), QStringLiteral("--questions"),
                       buildDir + QStringLiteral("/practice-questions")});
    site.setStandardInputFile(QProcess::nullDevice());
    site.start();
    // Waits at most 100 times 100 ms for a complete line.
    for (int i = 0; i < 100 && !site.canReadLine(); ++i)
        site.waitForReadyRead(100);
    const QString first = QString::fromLocal8Bit(site.readLine()).trimmed();
    if (!first.startsWith(QStringLiteral("PRACTICE_SITE_URL="))) {
        fig.error = QStringLiteral("practice-site did not report its address: ") + first;
        return fig;
    }
    // Everything after the "PRACTICE_SITE_URL=" prefix is placed between the custom scheme and
    // "/launch/word".
    const QString url = QStringLiteral("KelTamry-EXERCISE://") + first.mid(int(qstrlen("PRACTICE_SITE_URL=")))
        + QStringLiteral("/launch/word");

    // The client: from its start to the document's window; then the hand-over message
    // ends the exercise, which closes Writer.
    qputenv("PRAVIK_PREFIX", QFile::encodeName(prefix));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    // Using <= gives runs+1 client starts; the time of run 0 goes into firstClientMs.
    for (int run = 0; run <= runs; ++run) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProgram(bin + QStringLiteral("/prjPractice"));
        p.setArguments({url});
        p.setStandardInputFile(QProcess::nullDevice());
        // Both output streams append to the same file across all runs, and that file is named in
        // the error message.
        p.setStandardOutputFile(workDir + QStringLiteral("/client.out"), QIODevice::Append);
        p.setStandardErrorFile(workDir + QStringLiteral("/client.out"), QIODevice::Append);
        // The wall clock is taken to match the run log's stamps, and the monotonic clock for the
        // measured span.
        const qint64 startWall = QDateTime::currentMSecsSinceEpoch();
        const qint64 start = MonotonicNs();
        p.start();
        const double ms = waitForDocumentWindow(display, start, p);
        // The tool window is looked up once the wait ends, whether or not a window was found. If
        // the window is absent, the post fails or the client does not end within 30 s, the client
        // is killed so the next run starts without it.
        const win::HWND tool = win::FindWindow(QStringLiteral("TfrmTool"), QStringLiteral("Pravik"));
        if (!tool || !win::PostMessage(tool, kWmUserShow) || !p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished(5000);
        }
        // The check comes after the cleanup, so a failed run never leaves the client running; the
        // loop stops at the first failure.
        if (ms < 0) {
            fig.error = QStringLiteral("the client's Writer showed no window named %1 (see %2/client.out)")
                            .arg(kDocument, workDir);
            break;
        }
        say(QStringLiteral("client run %1: %2 ms to the document's window%3")
                .arg(run)
                .arg(Fixed(ms))
                .arg(run == 0 ? QStringLiteral(" (first use: makes the profile template)") : QString()));
        say(QStringLiteral("  from its run log, ms after the start: ")
            + startProfile(programCopy, startWall));
        if (run == 0)
            fig.firstClientMs = ms;
        else
            fig.clientMs.push_back(ms);
    }

    // Writer on its own, with a warm profile (a copy of the client's template, so both
    // start without first-start dialogs): a first run warms it, then the measured runs.
    const QString profile = workDir + QStringLiteral("/alone-profile");
    // Copies the template that the client's first run left under the prefix; run 0 below then
    // warms this copy.
    CopyTree(prefix + QStringLiteral("/profiles/libreoffice"), profile);
    const QString copy = workDir + QLatin1Char('/') + kDocument;
    // Writer opens a copy in workDir, so anything it writes beside the document stays out of the
    // source tree.
    QFile::copy(document, copy);
    // The loop does not run at all when the client loop set an error.
    for (int run = 0; run <= runs && fig.error.isEmpty(); ++run) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProgram(Which(QStringLiteral("soffice")));
        p.setArguments(
            {QStringLiteral("--writer"), QStringLiteral("-env:UserInstallation=file://") + profile, copy});
        p.setStandardInputFile(QProcess::nullDevice());
        const qint64 start = MonotonicNs();
        p.start();
        const double ms = waitForDocumentWindow(display, start, p);
        // Every process whose command line names the profile path gets SIGTERM, not only p, as
        // found through /proc.
        for (const qint64 pid : processesMentioning(profile))
            ::kill(pid_t(pid), SIGTERM);
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished(5000);
        }
        // Waits, polling every 50 ms, until no such process is left, so the next run starts
        // without an instance on the same profile.
        while (!processesMentioning(profile).isEmpty())
            QThread::msleep(50);
        if (ms < 0) {
            fig.error = QStringLiteral("soffice showed no window named ") + kDocument;
            break;
        }
        say(QStringLiteral("soffice --writer run %1: %2 ms%3")
                .arg(run)
                .arg(Fixed(ms))
                .arg(run == 0 ? QStringLiteral(" (warm-up)") : QString()));
        // Run 0 is only printed, as the warm-up.
        if (run > 0)
            fig.aloneMs.push_back(ms);
    }
    // The site and the X server are stopped only here, on the path that reaches the end of both
    // loops.
    site.kill();
    site.waitForFinished(3000);
    x.terminate();
    x.waitForFinished(3000);
    return fig;
}

} // namespace bench
