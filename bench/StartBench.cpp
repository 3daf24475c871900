/*
 * Measures how long the exercise client takes to start against a loopback practice site, beside
 * curl and unzip fetching and unpacking the same four files. MeasureStart copies the sample
 * question, enlarges its material zip with makeMaterial, starts practice-site on a free port and
 * reads the four launch addresses once, then times the curlUnzip runs and after them the runClient
 * runs. runClient starts prjPractice with its own prefix and runtime folders, waits for the
 * shell-open recorder's stamp, checks the toolbar window, optionally measures idle CPU time and
 * memory, ends the client with the second-start message and splits its log into steps with
 * startPhases. The PRAVIK_PREFIX and XDG_RUNTIME_DIR of this process are changed for each client
 * run and restored at the end of MeasureStart.
 */
#include "StartBench.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cstdio>

#include "BenchUtil.h"
#include "platform/Ansi.h"
#include "platform/WinMessages.h"
#include "platform/WinTypes.h"

namespace bench {

namespace {

// The message a second start sends to the running toolbar; the toolbar ends the
// exercise the way it ends it for a second start (WM_USER + 111 in the toolbar).
constexpr unsigned kWmUserShow = win::WM_USER + 111;

// Indented progress line, flushed at once so it shows while the long steps (zipping, client runs)
// are still going.
void say(const QString& s)
{
    std::printf("   %s\n", s.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Sums the sizes of all files below dir, hidden ones and those in subfolders included; it counts
// file bytes only, not folder entries.
qint64 treeBytes(const QString& dir)
{
    qint64 n = 0;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        n += it.fileInfo().size();
    }
    return n;
}

// Text that deflate packs well, but not trivially: numbered lines from a small
// vocabulary, like a long document or log.
QByteArray compressibleText(qint64 bytes, quint32 seed)
{
    static const char* const words[] = {"文件",     "文件夹",   "复制",    "移动",     "删除",       "重命名",
                                        "属性",     "只读",     "隐藏",    "快捷方式", "资源管理器", "回收站",
                                        "桌面",     "素材",     "练习",    "the",      "folder",     "copy",
                                        "material", "exercise", "student", "lesson"};
    constexpr int nWords = int(sizeof(words) / sizeof(words[0]));
    // A seeded generator gives the same text for the same seed, so the four notes files (seeds 1
    // to 4) differ from each other but are the same on every call.
    QRandomGenerator rng(seed);
    QByteArray out;
    // A line can run past the wanted size before the loop ends; the extra room keeps the last
    // append from growing the buffer, and truncate cuts the overshoot off.
    out.reserve(bytes + 256);
    qint64 line = 0;
    while (out.size() < bytes) {
        out += QByteArray::number(++line);
        out += ". ";
        // bounded(10) gives 0 to 9, so each line holds 6 to 15 words before its closing number.
        const int n = 6 + int(rng.bounded(10));
        for (int i = 0; i < n; ++i) {
            out += words[rng.bounded(nWords)];
            out += ' ';
        }
        out += QByteArray::number(rng.bounded(100000));
        out += "\r\n";
    }
    // The result is exactly bytes long, even if this cuts the last line in the middle.
    out.truncate(bytes);
    return out;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // True only when the file opened and every byte was written; WriteOnly empties an existing
    // file first.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray randomBytes(qint64 bytes)
{
    QByteArray b(bytes, Qt::Uninitialized);
    // Filled 32-bit word by word from the system generator, which gives data deflate cannot
    // shrink.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(b.data()),
                                         reinterpret_cast<quint32*>(b.data()) + bytes / 4);
    return b;
}

// Replaces the material of a question folder by the original material plus a bulk
// folder (random bytes and text) so that the zip is about targetBytes long.
bool makeMaterial(const QString& questionDir, qint64 targetBytes, StartFigures& fig)
{
    // The unpack folder lies beside the question folder, in the questions folder, so the zip made
    // from it holds only paths relative to it.
    const QString zipPath = questionDir + QStringLiteral("/material.zip");
    const QString unpack = questionDir + QStringLiteral("/../material-src");
    QDir().mkpath(unpack);
    QString err;
    // An existing material is unpacked with its password and then removed, so the new zip holds
    // the original files plus the bulk folder; without one, only the bulk folder goes in.
    if (QFile::exists(zipPath)) {
        if (!Run(Which(QStringLiteral("unzip")),
                 {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("morvane"), zipPath,
                  QStringLiteral("-d"), unpack},
                 &err)) {
            fig.error = err;
            return false;
        }
        QFile::remove(zipPath);
    }
    const QString bulk = unpack + QStringLiteral("/bulk");
    QDir().mkpath(bulk);
    // About 85 % of the zip is random (stored as it is), the rest text that packs to
    // roughly a fifth of its size.
    const qint64 randomPart = targetBytes * 85 / 100;
    // Example: targetBytes 20,000,000 gives randomPart 17,000,000 and textPacked 3,000,000, the
    // share the packed text should take in the zip.
    const qint64 textPacked = targetBytes - randomPart;
    qint64 written = 0;
    // Chunks of at most 4,000,000 bytes: 17,000,000 random bytes become photo-1 to photo-4 with
    // 4,000,000 each and photo-5 with 1,000,000.
    for (int i = 1; written < randomPart; ++i) {
        const qint64 n = std::min<qint64>(4 * 1000 * 1000, randomPart - written);
        if (!writeFile(bulk + QStringLiteral("/photo-%1.bin").arg(i), randomBytes(n)))
            return false;
        written += n;
    }
    // The old zip is removed first so zip builds a new archive instead of updating one; zipping
    // "." with unpack as the working folder keeps the stored paths relative.
    auto zipNow = [&]() {
        QFile::remove(zipPath);
        return Run(Which(QStringLiteral("zip")),
                   {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-X"), QStringLiteral("-P"),
                    QStringLiteral("morvane"), QFileInfo(zipPath).absoluteFilePath(), QStringLiteral(".")},
                   &err, 300000, unpack);
    };
    // The text: sized once from a first estimate, then corrected by the measured ratio.
    qint64 textBytes = textPacked * 5;
    // At most two zips: the first from the estimate, a second only when the first missed the
    // target.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Four files of textBytes / 4 each; later attempts overwrite the same four names.
        for (int i = 1; i <= 4; ++i)
            if (!writeFile(bulk + QStringLiteral("/notes-%1.txt").arg(i),
                           compressibleText(textBytes / 4, quint32(i))))
                return false;
        if (!zipNow()) {
            fig.error = err;
            return false;
        }
        const qint64 size = QFileInfo(zipPath).size();
        // This treats the random files as stored at their full size, so everything above
        // randomPart is counted as packed text.
        const qint64 packedText = size - randomPart;
        // Example: textBytes 15,000,000 gives a zip of 18,500,000, so packedText is 1,500,000; the
        // miss of 1,500,000 is above 2 % (400,000), and textBytes becomes 15,000,000 × 3,000,000 /
        // 1,500,000 = 30,000,000 for the second attempt.
        if (attempt == 0 && packedText > 0 && std::llabs(size - targetBytes) > targetBytes / 50)
            textBytes = qint64(double(textBytes) * double(textPacked) / double(packedText));
        else
            break;
    }
    // The size after the last attempt is what gets reported, even if that attempt also missed by
    // more than 2 %.
    fig.materialZipBytes = QFileInfo(zipPath).size();
    // Measured before the unpack folder is removed on the next line.
    fig.materialUnpackedBytes = treeBytes(unpack);
    RemoveTree(unpack);
    return true;
}

// The sample name serves both as the question folder's name under questions and as the name behind
// /launch/.
QString launchName(const StartOptions& o) { return o.sample; }

// The four addresses of the launch data, in the order paper, step file, material,
// picture.
bool launchUrls(const QString& siteUrl, const QString& name, const QString& dir, QStringList& urls,
                QString& err)
{
    const QString json = dir + QStringLiteral("/launch.json");
    // -d with an empty body makes curl send a POST; -f makes an HTTP error status a failure, so
    // Run returns false and no JSON is read.
    if (!Run(Which(QStringLiteral("curl")),
             {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-d"), QString(),
              QStringLiteral("-o"), json, siteUrl + QStringLiteral("/launch/") + name},
             &err))
        return false;
    QFile f(json);
    f.open(QIODevice::ReadOnly);
    // A missing key gives an empty object, so a reply of the wrong shape ends up as empty
    // addresses, which the loop below rejects.
    const QJsonObject q = QJsonDocument::fromJson(f.readAll())
                              .object()[QStringLiteral("data")]
                              .toObject()[QStringLiteral("question")]
                              .toObject();
    // This order has to match the file names in curlUnzip, which pairs each name with the address
    // at the same index.
    urls = {q[QStringLiteral("paperurl")].toString(), q[QStringLiteral("stepurl")].toString(),
            q[QStringLiteral("maturl")].toString(), q[QStringLiteral("url2")].toString()};
    // Any empty address fails the launch, and the error shows the whole question object in compact
    // JSON.
    for (const QString& u : urls)
        if (u.isEmpty()) {
            err = QStringLiteral("the launch data lacks an address: ")
                + QString::fromUtf8(QJsonDocument(q).toJson(QJsonDocument::Compact));
            return false;
        }
    return true;
}

// One curl process fetches the four files (one connection, as a download tool
// would), then unzip unpacks the material.
bool curlUnzip(const QStringList& urls, const QString& dir, double& ms, double& curlMs, QString& err)
{
    // The folder is cleared on every run, so no files from an earlier run are left in it.
    RemoveTree(dir);
    QDir().mkpath(dir + QStringLiteral("/out"));
    QStringList args{QStringLiteral("-s"), QStringLiteral("-f")};
    const QStringList names{QStringLiteral("Paper.xml"), QStringLiteral("step.xml"),
                            QStringLiteral("material.zip"), QStringLiteral("picture.png")};
    // Each -o and its file name go before the address they belong to, so one curl process writes
    // the four files in order.
    for (int i = 0; i < 4; ++i)
        args << QStringLiteral("-o") << dir + QLatin1Char('/') + names[i] << urls[i];
    const QString curl = Which(QStringLiteral("curl"));
    const QString unzip = Which(QStringLiteral("unzip"));
    // One start time for both tools: curlMs ends after the download, ms after the unpacking, so ms
    // includes curlMs.
    const qint64 t0 = MonotonicNs();
    if (!Run(curl, args, &err))
        return false;
    curlMs = double(MonotonicNs() - t0) / 1e6;
    // -o overwrites without asking and -P gives the password the zip was made with in
    // makeMaterial.
    if (!Run(unzip,
             {QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("-P"), QStringLiteral("morvane"),
              dir + QStringLiteral("/material.zip"), QStringLiteral("-d"), dir + QStringLiteral("/out")},
             &err))
        return false;
    ms = double(MonotonicNs() - t0) / 1e6;
    return true;
}

// The first stamp the shell-open recorder wrote (nanoseconds of CLOCK_REALTIME), or -1.
qint64 recorderStamp(const QString& file, QString* what)
{
    // The recorder appends lines of the form "<ns> <arguments>"; only the first line counts, so a
    // later shell open does not move the stamp.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = f.readLine().trimmed();
    const int sp = line.indexOf(' ');
    // No space, or a space in first place, means the line is not a stamp (or not finished yet).
    if (sp <= 0)
        return -1;
    bool ok = false;
    const qint64 ns = line.left(sp).toLongLong(&ok);
    // what receives the rest of the line even when the number does not parse; the return value is
    // then still -1.
    if (what)
        *what = QString::fromLocal8Bit(line.mid(sp + 1));
    return ok ? ns : -1;
}

// The steps of the start, each from the log line that ends the step before it to the
// line given here (the first step from the process start, the last to the running
// state). Together they cover the whole start.
struct PhaseMark {
    const char* name;
    const char* endLine; // nullptr: the running state
};
// The order matters: startPhases looks for each end line only at or after the line that ended the
// step before.
const PhaseMark kPhases[] = {
    {"Qt start-up, configuration, log opened", nullptr /* first log line */},
    {"website client set up", "TwebServer.Download in"},
    {"launch request and its checks", "TwebServer.VerifyValue Out"},
    {"download: paper, step file, material, picture", "TwebServer.ReadPaperXml In"},
    {"paper read, question folder made", "TwebServer.CopyFileToSubjects In"},
    {"unpacking the material (and copying 3 files)", "TwebServer.CopyFileToSubjects Out"},
    {"picture, environment check, practice folders", "TStuDirManage.AddStuDir In"},
    {"examinee folder tree (AddStuDir; 100 ms more after ending office programs)",
     "TStuDirManage.AddStuDir Out"},
    {"material copied to program and practice folders", "TwebServer.CopyMaterialTo Out"},
    {"working environment up to the running state", nullptr /* the recorder's stamp */},
};
// Ten steps; the first and the last have no end line and are handled by position in startPhases.
constexpr int kPhaseCount = int(sizeof(kPhases) / sizeof(kPhases[0]));

// Time stamps (ms since the epoch) and texts of the log lines
// "类型：...，\t记录时间：yyyy-MM-dd hh:mm:ss.zzz，text".
std::vector<std::pair<qint64, QString>> logLines(const QString& file)
{
    // An empty result (log missing or unreadable) leaves every step without a start or end from
    // the log.
    std::vector<std::pair<qint64, QString>> out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QString marker = QStringLiteral("记录时间：");
    for (const QByteArray& raw : f.readAll().split('\n')) {
        // The log is read as raw bytes and decoded with win::fromAnsi line by line; lines without
        // the marker or with an invalid stamp are skipped.
        const QString line = win::fromAnsi(raw);
        const int at = line.indexOf(marker);
        if (at < 0)
            continue;
        // 23 characters is the length of the "yyyy-MM-dd hh:mm:ss.zzz" stamp.
        const QString stamp = line.mid(at + marker.size(), 23);
        const QDateTime t = QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
        if (!t.isValid())
            continue;
        // The text starts after the stamp and the one separator character that follows it.
        out.emplace_back(t.toMSecsSinceEpoch(), line.mid(at + marker.size() + 24).trimmed());
    }
    return out;
}

// Where the start went, from the client's log: the process start and the running
// state are nanosecond stamps of CLOCK_REALTIME, the log lines are milliseconds.
std::vector<StartPhase> startPhases(const QString& logFile, qint64 startNs, qint64 readyNs)
{
    // The first step ends at the first log line, the last at readyNs; the others end at the first
    // line at or after the previous match that starts with their end line.
    const auto lines = logLines(logFile);
    std::vector<double> points; // ms since the epoch at the end of each step, -1 unknown
    size_t from = 0;
    for (int i = 0; i < kPhaseCount; ++i) {
        double at = -1;
        if (i == 0 && !lines.empty()) {
            at = double(lines.front().first);
        } else if (i == kPhaseCount - 1) {
            at = double(readyNs) / 1e6;
        } else if (kPhases[i].endLine) {
            const QString want = QString::fromUtf8(kPhases[i].endLine);
            for (size_t k = from; k < lines.size(); ++k)
                if (lines[k].second.startsWith(want)) {
                    at = double(lines[k].first);
                    // from stays on the matching line, not the one after it, and is left unchanged
                    // when a line is not found, so a missing step does not hide the later ones.
                    from = k;
                    break;
                }
        }
        points.push_back(at);
    }
    std::vector<StartPhase> out;
    // Durations chain from point to point, starting at the process start; a -1 point makes its own
    // step and the next one unknown, since the next has no start. Example: if step 3's line is
    // missing, steps 3 and 4 both stay -1.
    double previous = double(startNs) / 1e6;
    for (int i = 0; i < kPhaseCount; ++i) {
        StartPhase p{QString::fromUtf8(kPhases[i].name), -1};
        if (points[size_t(i)] >= 0 && previous >= 0)
            p.ms = std::max(0.0, points[size_t(i)] - previous);
        previous = points[size_t(i)];
        out.push_back(p);
    }
    return out;
}

// Gives this process the same PRAVIK_PREFIX and XDG_RUNTIME_DIR as this run's client; runClient
// sets them before looking up the toolbar window, and MeasureStart puts the old values back after
// all runs.
void setWindowEnv(const QString& prefix, const QString& runtime)
{
    qputenv("PRAVIK_PREFIX", QFile::encodeName(prefix));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}

ClientRun runClient(const StartOptions& o, const QString& url, const QString& programCopy,
                    const QString& runDir, bool measureIdle)
{
    ClientRun r;
    const QString prefix = runDir + QStringLiteral("/prefix");
    const QString runtime = runDir + QStringLiteral("/runtime");
    const QString opened = runDir + QStringLiteral("/opened.txt");
    const QString recorder = runDir + QStringLiteral("/shell-open.sh");
    QDir().mkpath(prefix);
    QDir().mkpath(runtime);
    // Owner-only permissions, as the XDG base directory rules ask of a runtime folder.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The recorder stamps the moment the client opens the question folder in
    // "Explorer" (the last act of the start before the timers run).
    writeFile(recorder,
              QStringLiteral("#!/bin/sh\nprintf '%s %s\\n' \"$(date +%s%N)\" \"$*\" >> '%1'\n")
                  .arg(opened)
                  .toLocal8Bit());
    QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A fresh program folder without the logs of the previous run.
    QFile::remove(programCopy + QStringLiteral("/zovovozuz.log"));
    QFile::remove(programCopy + QStringLiteral("/output.log"));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the client run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PRAVIK_PREFIX"), prefix);
    env.insert(QStringLiteral("PRAVIK_PROGRAM_DIR"), programCopy);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("PRAVIK_SHELL_OPEN"), recorder);
    p.setProcessEnvironment(env);
    p.setProgram(o.buildDir + QStringLiteral("/bin/prjPractice"));
    p.setArguments({url});
    p.setStandardInputFile(QProcess::nullDevice());
    // stdout and stderr share client.out; stderr appends so it does not truncate what stdout
    // wrote.
    p.setStandardOutputFile(runDir + QStringLiteral("/client.out"));
    p.setStandardErrorFile(runDir + QStringLiteral("/client.out"), QIODevice::Append);

    // The realtime stamp is compared with the recorder's date stamp; the monotonic one drives the
    // deadline and observedMs.
    const qint64 startReal = RealtimeNs();
    const qint64 startMono = MonotonicNs();
    p.start();
    if (!p.waitForStarted(10000)) {
        r.error = QStringLiteral("prjPractice did not start");
        return r;
    }
    // 120 seconds from the process start, as the error text below says.
    const qint64 deadline = startMono + 120LL * 1000000000LL;
    qint64 stamp = -1;
    QString what;
    // Polls every 5 ms and stops at the first stamp, when the process ends, or at the deadline.
    while (MonotonicNs() < deadline) {
        stamp = recorderStamp(opened, &what);
        if (stamp > 0)
            break;
        if (p.state() == QProcess::NotRunning)
            break;
        QThread::msleep(5);
    }
    // observedMs adds the polling delay and file reading to the real start, so it is at least
    // about readyMs.
    r.observedMs = double(MonotonicNs() - startMono) / 1e6;
    // No stamp: the message tells a client that ended apart from one still running at the
    // deadline, and the client is killed either way.
    if (stamp <= 0) {
        r.error = p.state() == QProcess::NotRunning
            ? QStringLiteral("prjPractice ended before the exercise ran (see %1/client.out and the log)")
                  .arg(runDir)
            : QStringLiteral("no running state within 120 s");
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    // Both ends are realtime stamps, so a step of the system clock during the start would move
    // this figure.
    r.readyMs = double(stamp - startReal) / 1e6;

    // The toolbar must be there and the process alive, or the stamp means nothing.
    setWindowEnv(prefix, runtime);
    QThread::msleep(50);
    const win::HWND tool = win::FindWindow(QStringLiteral("TfrmTool"), QStringLiteral("Pravik"));
    // A stamp without a toolbar window, or with the process gone, does not count as a start.
    if (!tool || p.state() == QProcess::NotRunning) {
        r.error = QStringLiteral("the toolbar is not running after the start (window %1)").arg(tool);
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.ok = true;

    // Only runs asked to measure idle (the first one in MeasureStart) and only when idleSeconds is
    // above 0.
    if (measureIdle && o.idleSeconds > 0) {
        QThread::msleep(o.settleMs);
        const qint64 pid = p.processId();
        // The reading before the window also gives startCpuSeconds: the CPU time from process
        // start up to the idle window.
        const auto before = ProcessCpuSeconds(pid);
        const auto schedBefore = ProcessSchedSeconds(pid);
        const qint64 w0 = MonotonicNs();
        QThread::msleep(ulong(o.idleSeconds) * 1000);
        const auto after = ProcessCpuSeconds(pid);
        const auto schedAfter = ProcessSchedSeconds(pid);
        // Each delta is set only when both of its readings exist; otherwise it stays -1 as the
        // struct initialises it.
        if (schedBefore && schedAfter)
            r.idleSchedSeconds = *schedAfter - *schedBefore;
        // The actual wall time, slightly over idleSeconds, is the base the percentages in main are
        // taken from.
        r.idleWallSeconds = double(MonotonicNs() - w0) / 1e9;
        if (before && after) {
            r.idleCpuSeconds = *after - *before;
            r.startCpuSeconds = *before;
        }
    }

    // The peak resident memory so far: the download, the unpacking and the copies of
    // the material all lie behind it.
    if (const auto hwm = ProcessStatusMb(p.processId(), "VmHWM"))
        r.peakRssMb = *hwm;
    if (const auto rss = ProcessStatusMb(p.processId(), "VmRSS"))
        r.rssMb = *rss;

    // The end: the message a second start sends; the toolbar cleans up and quits.
    if (win::PostMessage(tool, kWmUserShow) && p.waitForFinished(20000)) {
        r.ending = QStringLiteral("ended by WM_USER_SHOW");
    } else {
        p.kill();
        p.waitForFinished(5000);
        r.ending = QStringLiteral("killed (did not end on WM_USER_SHOW within 20 s)");
    }
    // Where the start went; the log is kept beside the run's other files.
    const QString log = runDir + QStringLiteral("/zovovozuz.log");
    QFile::copy(programCopy + QStringLiteral("/zovovozuz.log"), log);
    // The copy in the run folder is parsed, with the process start and the recorder's stamp as the
    // two ends.
    r.phases = startPhases(log, startReal, stamp);
    return r;
}

} // namespace

// Each failure returns at once with fig.error set, keeping whatever was already measured.
StartFigures MeasureStart(const StartOptions& o)
{
    StartFigures fig;
    // All three tools must be found: makeMaterial needs unzip and zip, launchUrls and curlUnzip
    // need curl.
    for (const char* tool : {"curl", "unzip", "zip"})
        if (Which(QString::fromLatin1(tool)).isEmpty()) {
            fig.error = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
            return fig;
        }
    const QString bin = o.buildDir + QStringLiteral("/bin");
    const QString source = o.buildDir + QStringLiteral("/practice-questions/") + o.sample;
    for (const QString& need :
         {bin + QStringLiteral("/prjPractice"), bin + QStringLiteral("/practice-site"), source})
        if (!QFileInfo::exists(need)) {
            fig.error = need + QStringLiteral(" is missing: build first");
            return fig;
        }

    // The questions folder: one question, its material made large.
    const QString questions = o.workDir + QStringLiteral("/questions");
    const QString qdir = questions + QLatin1Char('/') + launchName(o);
    if (!CopyTree(source, qdir)) {
        fig.error = QStringLiteral("cannot copy ") + source;
        return fig;
    }
    say(QStringLiteral("making the %1 MB material ...").arg(o.materialMb));
    // materialMb counts in 10^6 bytes, matching the header's description of the option.
    if (!makeMaterial(qdir, qint64(o.materialMb) * 1000 * 1000, fig)) {
        if (fig.error.isEmpty())
            fig.error = QStringLiteral("cannot write the material");
        return fig;
    }
    RemoveTree(o.workDir + QStringLiteral("/material-src"));
    say(QStringLiteral("material.zip: %1 bytes (%2 bytes unpacked)")
            .arg(fig.materialZipBytes)
            .arg(fig.materialUnpackedBytes));

    // The site on a free loopback port.
    QProcess site;
    site.setProgram(bin + QStringLiteral("/practice-site"));
    // Port 0 lets the site take a free port; it reports its address as the first line of its
    // output.
    site.setArguments({QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                       QStringLiteral("0"), QStringLiteral("--questions"), questions});
    site.setStandardInputFile(QProcess::nullDevice());
    // Separate channels keep stderr out of the line read below.
    site.setProcessChannelMode(QProcess::SeparateChannels);
    site.start();
    if (!site.waitForStarted(10000)) {
        fig.error = QStringLiteral("practice-site did not start");
        return fig;
    }
    const qint64 siteDeadline = MonotonicNs() + 10LL * 1000000000LL;
    // Waits up to 10 s in 200 ms steps for one whole line.
    while (MonotonicNs() < siteDeadline && !site.canReadLine())
        site.waitForReadyRead(200);
    const QString first = QString::fromLocal8Bit(site.readLine()).trimmed();
    if (!first.startsWith(QStringLiteral("PRACTICE_SITE_URL="))) {
        fig.error = QStringLiteral("practice-site did not report its address: ") + first;
        site.kill();
        site.waitForFinished(3000);
        return fig;
    }
    fig.siteUrl = first.mid(int(qstrlen("PRACTICE_SITE_URL=")));
    say(QStringLiteral("practice-site at %1").arg(fig.siteUrl));
    // Used on every later exit path so the site process never outlives the measurement.
    auto stopSite = [&]() {
        site.kill();
        site.waitForFinished(3000);
    };

    QStringList urls;
    QString err;
    // The launch request is made once; every curl run reuses its four addresses.
    if (!launchUrls(fig.siteUrl, launchName(o), o.workDir, urls, err)) {
        fig.error = err;
        stopSite();
        return fig;
    }

    // The same four files by curl + unzip.
    for (int i = 0; i < o.runs; ++i) {
        double ms = 0, curlMs = 0;
        // A failing curl run ends the whole measurement before any client runs.
        if (!curlUnzip(urls, o.workDir + QStringLiteral("/curl"), ms, curlMs, err)) {
            fig.error = err;
            stopSite();
            return fig;
        }
        fig.curlUnzipMs.push_back(ms);
        fig.curlMs.push_back(curlMs);
        say(QStringLiteral("curl + unzip run %1: %2 ms (curl %3 ms)")
                .arg(i + 1)
                .arg(Fixed(ms), Fixed(curlMs)));
    }
    RemoveTree(o.workDir + QStringLiteral("/curl"));

    // The client, from a copy of the program folder.
    const QString programCopy = o.workDir + QStringLiteral("/program");
    // The client runs from a copy of the program folder, where runClient removes the logs before
    // each run.
    if (!CopyTree(bin, programCopy)) {
        fig.error = QStringLiteral("cannot copy the program folder ") + bin;
        stopSite();
        return fig;
    }
    // The address the client receives as its only argument: the site address and the question name
    // behind /launch/.
    const QString url = QStringLiteral("KelTamry-EXERCISE://%1/launch/%2").arg(fig.siteUrl, launchName(o));
    // Saved because setWindowEnv changes both in each client run.
    const QByteArray oldPrefix = qgetenv("PRAVIK_PREFIX");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    for (int i = 0; i < o.runs; ++i) {
        const QString runDir = o.workDir + QStringLiteral("/client-%1").arg(i + 1);
        // Only the first client run measures the idle window, so the later runs end right after
        // the start.
        const bool idle = i == 0;
        if (idle && o.idleSeconds > 0)
            say(QStringLiteral("client run %1 (then %2 s idle) ...").arg(i + 1).arg(o.idleSeconds));
        ClientRun r = runClient(o, url, programCopy, runDir, idle);
        if (r.ok)
            say(QStringLiteral("client run %1: %2 ms to the running state (seen after %3 ms), %4")
                    .arg(i + 1)
                    .arg(Fixed(r.readyMs))
                    .arg(Fixed(r.observedMs))
                    .arg(r.ending));
        else
            say(QStringLiteral("client run %1 failed: %2").arg(i + 1).arg(r.error));
        fig.client.push_back(r);
        // Only the prefix is removed per run; the log and client.out stay in the run folder.
        RemoveTree(runDir + QStringLiteral("/prefix"));
    }
    qputenv("PRAVIK_PREFIX", oldPrefix);
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    stopSite();
    return fig;
}

} // namespace bench
