// pravik_bench <build dir> [options]: prints figures of the client; it passes or
// fails nothing. See README.md.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "BenchOffice.h"
#include "BenchUtil.h"
#include "GradeBench.h"
#include "SaveBench.h"
#include "StartBench.h"

using namespace bench;

namespace {

void out(const QString& s)
{
    std::printf("%s\n", s.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Comma-separated Fixed values, in the order of the runs.
QString list(const std::vector<double>& v)
{
    QStringList s;
    for (double x : v)
        s << Fixed(x);
    return s.join(QStringLiteral(", "));
}

// Reads CMakeCache.txt in the build folder; a line such as "CMAKE_BUILD_TYPE:STRING=Release" gives
// "Release", and "?" stays when the file or the line is missing.
QString buildType(const QString& buildDir)
{
    QFile f(buildDir + QStringLiteral("/CMakeCache.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    QString type = QStringLiteral("?"), sanitize;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QStringLiteral("CMAKE_BUILD_TYPE:")))
            type = line.section(QLatin1Char('='), 1);
        // The sanitizer suffix is added only when PRAVIK_SANITIZE is set to ON.
        if (line.startsWith(QStringLiteral("PRAVIK_SANITIZE:")) && line.endsWith(QStringLiteral("=ON")))
            sanitize = QStringLiteral(" + sanitizers");
    }
    return type + sanitize;
}

QString loadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    if (!load.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    // The first three fields of /proc/loadavg: the 1, 5 and 15 minute load averages.
    return QString::fromLatin1(load.readAll()).section(QLatin1Char(' '), 0, 2);
}

// The processes on the machine: the answer save looks through all of them.
int processCount()
{
    int n = 0;
    // Only numeric entries of /proc are processes; other entries there are skipped.
    for (const QString& e : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        e.toInt(&ok);
        n += ok ? 1 : 0;
    }
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cl;
    cl.setApplicationDescription(
        QStringLiteral("Prints figures of the exercise client (nothing passes or fails)."));
    cl.addHelpOption();
    cl.addPositionalArgument(QStringLiteral("build"), QStringLiteral("the build folder, e.g. build/dev"));
    QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("start runs (default 3)"),
                            QStringLiteral("n"), QStringLiteral("3"));
    QCommandLineOption idle(QStringLiteral("idle"), QStringLiteral("idle seconds, 0 = skip (default 30)"),
                            QStringLiteral("s"), QStringLiteral("30"));
    QCommandLineOption saves(QStringLiteral("saves"), QStringLiteral("timed answer saves (default 500)"),
                             QStringLiteral("n"), QStringLiteral("500"));
    QCommandLineOption mbOption(QStringLiteral("material-mb"),
                                QStringLiteral("material zip size in MB (default 20)"), QStringLiteral("mb"),
                                QStringLiteral("20"));
    QCommandLineOption sample(QStringLiteral("sample"),
                              QStringLiteral("sample question (default windows-folder)"),
                              QStringLiteral("name"), QStringLiteral("windows-folder"));
    QCommandLineOption keep(QStringLiteral("keep"),
                            QStringLiteral("keep the work folder (logs of the client runs)"));
    QCommandLineOption only(QStringLiteral("only"),
                            QStringLiteral("start|save|scale|grade|office: run one part only"),
                            QStringLiteral("part"));
    QCommandLineOption scaleMb(
        QStringLiteral("scale-mb"),
        QStringLiteral("material zip size in MB of the scaling start, 0 = skip (default 200)"),
        QStringLiteral("mb"), QStringLiteral("200"));
    cl.addOptions({runs, idle, saves, mbOption, scaleMb, sample, keep, only});
    cl.process(app);
    // Exactly one positional argument; otherwise the help is printed and the program exits with
    // code 2.
    if (cl.positionalArguments().size() != 1)
        cl.showHelp(2);
    // Made absolute so it keeps pointing to the same folder for the child processes and copies
    // later on.
    const QString buildDir = QFileInfo(cl.positionalArguments().first()).absoluteFilePath();

    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/pravik-bench-XXXXXX"));
    if (!work.isValid()) {
        out(QStringLiteral("cannot create a work folder"));
        return 1;
    }
    // Without --keep the folder is removed both by QTemporaryDir and explicitly at the end of
    // main.
    work.setAutoRemove(!cl.isSet(keep));

    out(QStringLiteral("pravik_bench: %1 (%2 build), %3, %4 cores, work folder %5%6")
            .arg(buildDir, buildType(buildDir), QSysInfo::prettyProductName())
            .arg(QThread::idealThreadCount())
            .arg(work.path(), cl.isSet(keep) ? QString() : QStringLiteral(" (removed at the end)")));
    // Other work on the machine moves every figure; the load says how much there was.
    out(QStringLiteral("load average at the start: ") + loadAverage());
    // An empty value runs every part; any other value runs just the part of that name.
    const QString part = cl.value(only);
    const QString type = buildType(buildDir);
    QStringList idleLines; // printed after the save: the idle figures come from the first start run
    QStringList summary; // every figure once more, at the end
    // Becomes 1 when any part fails; the grading part ORs its own result in.
    int status = 0;
    // Kept for the scaling and the summary; stays empty when its part is skipped.
    StartFigures small, large;

    // Collects readyMs of the successful runs only; callers take the median.
    auto medianReady = [](const StartFigures& f) {
        std::vector<double> ready;
        for (const ClientRun& r : f.client)
            if (r.ok)
                ready.push_back(r.readyMs);
        return ready;
    };
    // Takes a ClientRun member, such as &ClientRun::peakRssMb, and leaves out failed runs and -1
    // values, which mark a figure that was not measured.
    auto medianOf = [](const StartFigures& f, double ClientRun::*field) {
        std::vector<double> v;
        for (const ClientRun& r : f.client)
            if (r.ok && r.*field >= 0)
                v.push_back(r.*field);
        return v;
    };

    // One start measurement (curl + unzip, then the client) with a material of mb MB.
    auto measureStart = [&](int mb, int idleSeconds, const QString& heading) {
        StartOptions o;
        o.buildDir = buildDir;
        // One work folder per material size, so the small and the large start do not share files.
        o.workDir = work.path() + QStringLiteral("/start-%1mb").arg(mb);
        o.sample = cl.value(sample);
        // At least one run, even for --runs 0 or text that does not parse.
        o.runs = std::max(1, cl.value(runs).toInt());
        o.idleSeconds = idleSeconds;
        o.materialMb = mb;
        QDir().mkpath(o.workDir);
        out(heading);
        const StartFigures f = MeasureStart(o);
        // An error is printed but does not stop the figures that were measured before it.
        if (!f.error.isEmpty()) {
            out(QStringLiteral("   not measured: ") + f.error);
            status = 1;
        }
        const std::vector<double> ready = medianReady(f);
        if (!f.curlUnzipMs.empty()) {
            out(QStringLiteral("   curl + unzip of the four files (paper, step file, %1-byte material, "
                               "picture), ms: %2; median %3")
                    .arg(f.materialZipBytes)
                    .arg(list(f.curlUnzipMs), Fixed(Median(f.curlUnzipMs))));
            out(QStringLiteral(
                    "   of which curl (one process, the four addresses of the launch data): median %1 ms")
                    .arg(Fixed(Median(f.curlMs))));
        }
        if (!ready.empty()) {
            out(QStringLiteral("   prjPractice, process start -> toolbar running, ms: %1; median %2")
                    .arg(list(ready), Fixed(Median(ready))));
            if (!f.curlUnzipMs.empty())
                out(QStringLiteral("   ratio client / (curl + unzip), medians: %1 (%2 build)")
                        .arg(Fixed(Median(ready) / Median(f.curlUnzipMs), 2), type));
            const std::vector<double> hwm = medianOf(f, &ClientRun::peakRssMb);
            if (!hwm.empty())
                out(QStringLiteral("   peak resident memory of the running exercise (VmHWM, toolbar up), MB: "
                                   "%1; median %2 (resident now, VmRSS: %3)")
                        .arg(list(hwm), Fixed(Median(hwm)), Fixed(Median(medianOf(f, &ClientRun::rssMb)))));
            // Where the client's start time went: the median of each step over the runs.
            out(QStringLiteral("   where the client's start went (from its log's time stamps, median of the "
                               "runs, ms):"));
            // The last successful run that has steps provides the step names; every run lists them
            // in the same order.
            const ClientRun* any = nullptr;
            for (const ClientRun& r : f.client)
                if (r.ok && !r.phases.empty())
                    any = &r;
            if (any) {
                for (size_t i = 0; i < any->phases.size(); ++i) {
                    std::vector<double> v;
                    // For each step, the median over the runs where it is known; "n/a" when no run
                    // knows it.
                    for (const ClientRun& r : f.client)
                        if (r.ok && i < r.phases.size() && r.phases[i].ms >= 0)
                            v.push_back(r.phases[i].ms);
                    out(QStringLiteral("     %1  %2")
                            .arg(v.empty() ? QStringLiteral("n/a") : Fixed(Median(v)), 8)
                            .arg(any->phases[i].name));
                }
            }
        }
        // A failed client run makes the exit status 1 even when the other runs succeeded.
        for (const ClientRun& r : f.client)
            if (!r.ok)
                status = 1;
        return f;
    };

    if (part.isEmpty() || part == QStringLiteral("start")) {
        // At least 1 MB for the first start.
        const int mb = std::max(1, cl.value(mbOption).toInt());
        small = measureStart(
            mb, std::max(0, cl.value(idle).toInt()),
            QStringLiteral("\n== 1. Start with a %1 MB material (sample %2, loopback practice-site)")
                .arg(mb)
                .arg(cl.value(sample)));
        out(QStringLiteral(
            "   (running state = the moment the client opens the question folder in \"Explorer\":\n"
            "    the shell-open recorder (PRAVIK_SHELL_OPEN) stamps it with `date +%s%N`. It is the\n"
            "    last act of the start before the timers are started; only a folder check lies\n"
            "    between the two. The toolbar's window is checked to exist afterwards.)"));
        // Idle figures come from the first client run only, and only if its idle CPU time was
        // measured.
        if (!small.client.empty() && small.client.front().idleCpuSeconds >= 0) {
            const ClientRun& r = small.client.front();
            idleLines << (QStringLiteral("\n== 3. Idle exercise: CPU time (utime + stime of "
                                         "/proc/<pid>/stat) over %1 s of wall time,\n"
                                         "      starting %2 s after the running state")
                              .arg(Fixed(r.idleWallSeconds, 2))
                              .arg(Fixed(StartOptions().settleMs / 1000.0, 1)));
            // One clock tick is the step of utime and stime; for example 100 ticks per second
            // gives 0.01 s.
            const double tick = 1.0 / double(sysconf(_SC_CLK_TCK));
            idleLines << (QStringLiteral("   %1 CPU seconds = %2 % of one core (the counters step by %3 s)")
                              .arg(Fixed(r.idleCpuSeconds, 2),
                                   Fixed(100.0 * r.idleCpuSeconds / r.idleWallSeconds, 3), Fixed(tick, 2)));
            // The scheduler figure is optional; without it the summary gets no idle line.
            if (r.idleSchedSeconds >= 0) {
                idleLines << (QStringLiteral("   scheduler run time of its threads "
                                             "(/proc/<pid>/task/*/schedstat): %1 ms = %2 % of one core")
                                  .arg(Fixed(r.idleSchedSeconds * 1000, 1),
                                       Fixed(100.0 * r.idleSchedSeconds / r.idleWallSeconds, 3)));
                summary << QStringLiteral(
                               "idle CPU of a running exercise: %1 % of one core (scheduler run time)")
                               .arg(Fixed(100.0 * r.idleSchedSeconds / r.idleWallSeconds, 3));
            }
            idleLines << (QStringLiteral(
                              "   for comparison, the start up to the idle window used %1 CPU seconds")
                              .arg(Fixed(r.startCpuSeconds, 2)));
        } else if (cl.value(idle).toInt() > 0) {
            idleLines << (QStringLiteral(
                "\n== 3. Idle exercise: not measured (the first client run failed)"));
        }
    }

    if (part.isEmpty() || part == QStringLiteral("save")) {
        const int n = std::max(1, cl.value(saves).toInt());
        out(QStringLiteral("\n== 2. One answer save (SaveAnswerArchive, operation type 26, all 131 slots "
                           "filled), %1 saves")
                .arg(n));
        // The files of the start runs go to the disk first: their write-back would
        // otherwise slow the save's forced write of ans.zt.
        ::sync();
        const QString dir = work.path() + QStringLiteral("/save");
        QDir().mkpath(dir);
        // MeasureSaves sets PRAVIK_PREFIX of this process for itself; the start part has already
        // restored its values by now.
        const SaveFigures s = MeasureSaves(dir, n);
        if (!s.error.isEmpty()) {
            out(QStringLiteral("   not measured: ") + s.error);
            status = 1;
        }
        if (s.saves > 0) {
            out(QStringLiteral("   per save, ms: mean %1, median %2, min %3, max %4 (ans.zt %5 bytes; "
                               "%6 processes on the machine)")
                    .arg(Fixed(s.meanMs, 3), Fixed(s.medianMs, 3), Fixed(s.minMs, 3), Fixed(s.maxMs, 3))
                    .arg(s.archiveBytes)
                    .arg(processCount()));
            // Prepended so the save line comes first among the summary lines.
            summary.prepend(QStringLiteral("one answer save (type 26, 131 slots): median %1 ms")
                                .arg(Fixed(s.medianMs, 3)));
        }
        // Each partial figure is printed only when it was measured (above 0).
        if (s.writeMedianMs > 0)
            out(QStringLiteral(
                    "   of which building and writing ans.zt alone (flatten, answer line, write beside + "
                    "rename): median %1 ms;\n"
                    "   the rest is ending the archiver programs (process table scans) and the log lines")
                    .arg(Fixed(s.writeMedianMs, 3)));
        if (s.endArchiversMedianMs > 0)
            out(QStringLiteral(
                    "   ending zlib.exe and Unzlib.exe alone (KillTasks, none of them running): median %1 ms "
                    "(ans.zt is forced to the disk, so its write moves with the disk's load)")
                    .arg(Fixed(s.endArchiversMedianMs, 3)));
    }
    // Printed after the save part, so the parts appear in their numbered order 1, 2, 3.
    for (const QString& l : idleLines)
        out(l);

    // --scale-mb 0 skips the scaling start.
    const int bigMb = std::max(0, cl.value(scaleMb).toInt());
    if ((part.isEmpty() || part == QStringLiteral("scale")) && bigMb > 0) {
        large = measureStart(
            bigMb, 0, QStringLiteral("\n== 4. Scaling: the same start with a %1 MB material").arg(bigMb));
        const std::vector<double> a = medianReady(small), b = medianReady(large);
        if (!a.empty() && !b.empty() && !small.curlUnzipMs.empty() && !large.curlUnzipMs.empty()) {
            // Uses the measured zip sizes, not the requested MB. Example: zips of 20 and 200 MB
            // with median starts of 1500 and 6000 ms give mbDiff 180 and 25 ms per added MB for
            // the client.
            const double mbDiff = double(large.materialZipBytes - small.materialZipBytes) / 1e6;
            const double client = (Median(b) - Median(a)) / mbDiff;
            const double tools = (Median(large.curlUnzipMs) - Median(small.curlUnzipMs)) / mbDiff;
            out(QStringLiteral("   growth from %1 to %2 MB of material, ms per added MB: client %3, "
                               "curl + unzip %4 (client / tools %5)")
                    .arg(Fixed(double(small.materialZipBytes) / 1e6),
                         Fixed(double(large.materialZipBytes) / 1e6), Fixed(client, 2), Fixed(tools, 2),
                         Fixed(client / tools, 2)));
            summary << QStringLiteral("scaling %1 -> %2 MB: the client's time grows %3 ms/MB, curl + unzip's "
                                      "%4 ms/MB (ratio %5); start ratio at %2 MB: %6")
                           .arg(Fixed(double(small.materialZipBytes) / 1e6, 0),
                                Fixed(double(large.materialZipBytes) / 1e6, 0), Fixed(client, 2),
                                Fixed(tools, 2), Fixed(client / tools, 2),
                                Fixed(Median(b) / Median(large.curlUnzipMs), 2));
        } else if (part.isEmpty()) {
            out(QStringLiteral("   growth: not measured (a start of one of the two sizes failed)"));
        }
        const std::vector<double> ha = medianOf(small, &ClientRun::peakRssMb),
                                  hb = medianOf(large, &ClientRun::peakRssMb);
        if (!ha.empty() && !hb.empty()) {
            out(QStringLiteral(
                    "   peak resident memory (VmHWM), median: %1 MB with the %2 MB material, %3 MB "
                    "with the %4 MB material")
                    .arg(Fixed(Median(ha)))
                    .arg(Fixed(double(small.materialZipBytes) / 1e6, 0))
                    .arg(Fixed(Median(hb)))
                    .arg(Fixed(double(large.materialZipBytes) / 1e6, 0)));
            summary << QStringLiteral("peak memory with the %1 MB material: %2 MB (with %3 MB: %4 MB)")
                           .arg(Fixed(double(large.materialZipBytes) / 1e6, 0), Fixed(Median(hb)),
                                Fixed(double(small.materialZipBytes) / 1e6, 0), Fixed(Median(ha)));
        }
    }

    // The grading part prints itself and adds its summary lines; its result is ORed into the
    // status.
    if (part.isEmpty() || part == QStringLiteral("grade"))
        status |= PrintGrading(work.path() + QStringLiteral("/grade"), QStringLiteral(PRAVIK_SOURCE_DIR),
                               summary);
    if (part.isEmpty() || part == QStringLiteral("office")) {
        out(QStringLiteral("\n== 5. The office program: client start -> Writer's document window, "
                           "beside soffice --writer FILE (warm profile)"));
        const OfficeFigures f = MeasureOffice(buildDir, work.path() + QStringLiteral("/office"),
                                              cl.value(runs).toInt());
        if (!f.error.isEmpty()) {
            out(QStringLiteral("   not measured: ") + f.error);
        } else if (!f.clientMs.empty() && !f.aloneMs.empty()) {
            summary << QStringLiteral(
                           "document window: client %1 ms, soffice alone %2 ms, ratio %3 (first use %4 ms)")
                           .arg(Fixed(Median(f.clientMs)), Fixed(Median(f.aloneMs)),
                                Fixed(Median(f.clientMs) / Median(f.aloneMs), 2), Fixed(f.firstClientMs));
            // summary.last() is the line appended just above.
            out(QStringLiteral("   ") + summary.last());
        }
    }

    // Every figure once more, in the order of the targets.
    {
        // The first start's figures are built here, so they land after the save line and before
        // the scaling, office and idle lines.
        const std::vector<double> a = medianReady(small);
        QStringList first;
        if (!a.empty() && !small.curlUnzipMs.empty())
            first << QStringLiteral("start with a %1 MB material: client %2 ms, curl + unzip %3 ms, ratio %4")
                         .arg(Fixed(double(small.materialZipBytes) / 1e6, 0), Fixed(Median(a)),
                              Fixed(Median(small.curlUnzipMs)),
                              Fixed(Median(a) / Median(small.curlUnzipMs), 2));
        const std::vector<double> h = medianOf(small, &ClientRun::peakRssMb);
        if (!h.empty())
            first << QStringLiteral("peak resident memory (VmHWM) of a running exercise, toolbar up: %1 MB")
                         .arg(Fixed(Median(h)));
        // The save first, then the start figures, the scaling and the idle load.
        QStringList all;
        // The save line goes first, then the first start's figures, then the remaining summary
        // lines in the order they were added.
        for (const QString& l : summary)
            if (l.startsWith(QStringLiteral("one answer save")))
                all << l;
        all << first;
        for (const QString& l : summary)
            if (!l.startsWith(QStringLiteral("one answer save")))
                all << l;
        out(QStringLiteral("\n== Summary (%1 build, load average now %2)").arg(type, loadAverage()));
        for (const QString& l : all)
            out(QStringLiteral("   ") + l);
    }
    if (!cl.isSet(keep)) {
        // The tree is made writable first, so read-only entries left by the runs do not block the
        // removal.
        MakeTreeWritable(work.path());
        RemoveTree(work.path());
    }
    // 0 when every part that ran succeeded, otherwise the failure status collected above.
    return status;
}
