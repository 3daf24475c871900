#include "OfficeConverter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include "platform/WinJob.h"

#include <algorithm>

namespace doc {

QString OfficeProfileDir()
{
    const QString configured = qEnvironmentVariable("PRAVIK_ENGINE_OFFICE_PROFILE");
    if (!configured.isEmpty())
        return configured;
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/pravik/scoring-office-profile");
}

int ConversionTimeLimitMs()
{
    const int ms = qEnvironmentVariableIntValue("PRAVIK_ENGINE_CONVERT_TIMEOUT_MS");
    return ms > 0 ? ms : 60000;
}

namespace {

// How long the warm converter may take to accept a connection and to acknowledge a
// request: it does both at once, however busy it is.
constexpr int kWarmAcceptMs = 3000;

// The office program itself: the launcher script and its splash process cost time
// and add nothing to a conversion, so the binary beside it is started when it is there.
QString officeProgram()
{
    const QString launcher = QStandardPaths::findExecutable(
        qEnvironmentVariable("PRAVIK_ENGINE_SOFFICE", QStringLiteral("soffice")));
    if (launcher.isEmpty())
        return {};
    const QString binary = QFileInfo(QFileInfo(launcher).canonicalFilePath()).absolutePath()
        + QStringLiteral("/soffice.bin");
    return QFileInfo(binary).isExecutable() ? binary : launcher;
}

// The flat file of a conversion into outDir, or the reason there is none.
Conversion readConverted(const QString& outDir, const QString& targetExtension)
{
    Conversion c;
    QFile out(outDir + QStringLiteral("/document.") + targetExtension);
    if (out.open(QIODevice::ReadOnly))
        c.bytes = out.readAll();
    c.ok = !c.bytes.isEmpty();
    if (!c.ok)
        c.error = QStringLiteral("文档已损坏或格式不对，无法打开");
    return c;
}

// A line of the converter within ms (empty when none came): a converter that does not
// answer is treated as gone.
QJsonObject converterLine(QLocalSocket& s, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!s.canReadLine()) {
        const int left = ms - int(waited.elapsed());
        if (left <= 0 || !s.waitForReadyRead(left))
            return {};
    }
    return QJsonDocument::fromJson(s.readLine()).object();
}

// The socket of a warm converter that did not answer: the rest of this run converts
// cold instead of waiting for it again.
QString& deadConverter()
{
    static QString socket;
    return socket;
}

// The warm converter: one request; it acknowledges the request at once and answers
// when the conversion ends. False when there is none, it does not take the request up
// within kWarmAcceptMs, does not answer in time or could not convert (the cold
// conversion then decides).
bool convertWarm(const QString& socketPath, const QString& input, const QString& outDir,
                 const QString& targetExtension, int limitMs)
{
    if (deadConverter() == socketPath)
        return false;
    QElapsedTimer spent;
    spent.start();
    const auto left = [&] { return std::max(1, limitMs - int(spent.elapsed())); };
    QLocalSocket s;
    s.connectToServer(socketPath);
    if (!s.waitForConnected(std::min(kWarmAcceptMs, limitMs))) {
        deadConverter() = socketPath;
        return false;
    }
    QDir().mkpath(outDir);
    const QJsonObject request{
        {QStringLiteral("in"), input},
        {QStringLiteral("out"), outDir + QStringLiteral("/document.") + targetExtension},
        {QStringLiteral("target"), targetExtension},
        {QStringLiteral("limit_ms"), left()}};
    s.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    if (!s.waitForBytesWritten(std::min(kWarmAcceptMs, left()))) {
        deadConverter() = socketPath;
        return false;
    }
    QJsonObject reply = converterLine(s, std::min(kWarmAcceptMs, left()));
    if (reply.isEmpty()) {
        deadConverter() = socketPath;
        return false;
    }
    if (reply.value(QStringLiteral("accepted")).toBool())
        reply = converterLine(s, left());
    return reply.value(QStringLiteral("ok")).toBool();
}

} // namespace

QString WarmConverterSocket() { return qEnvironmentVariable("PRAVIK_SCORING_CONVERTER"); }

Conversion ConvertDocument(const QString& hostPath, const QString& targetExtension)
{
    Conversion c;
    QTemporaryDir work;
    if (!work.isValid()) {
        c.error = QStringLiteral("无法建立临时文件夹");
        return c;
    }
    // A copy under a plain name: the suite leaves no lock file beside the student's
    // document, and the name needs no quoting.
    const QString input = work.path() + QStringLiteral("/document.") + QFileInfo(hostPath).suffix().toLower();
    if (!QFile::copy(hostPath, input)) {
        c.error = QStringLiteral("文档无法读取");
        return c;
    }
    const QString outDir = work.path() + QStringLiteral("/out");
    const QString warm = WarmConverterSocket();
    if (!warm.isEmpty() && convertWarm(warm, input, outDir, targetExtension, ConversionTimeLimitMs())) {
        Conversion w = readConverted(outDir, targetExtension);
        if (w.ok)
            return w;
    }
    const QString office = officeProgram();
    if (office.isEmpty()) {
        c.error = QStringLiteral("未安装办公软件，无法读取此格式");
        return c;
    }
    const QString profile = OfficeProfileDir();
    QDir().mkpath(profile);
    QLockFile lock(profile + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(ConversionTimeLimitMs())) {
        c.error = QStringLiteral("办公软件正忙，文档无法转换");
        return c;
    }
    const QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                           QStringLiteral("--headless"),
                           QStringLiteral("--invisible"),
                           QStringLiteral("--norestore"),
                           QStringLiteral("--nologo"),
                           QStringLiteral("--nodefault"),
                           QStringLiteral("--nolockcheck"),
                           QStringLiteral("--convert-to"),
                           targetExtension,
                           QStringLiteral("--outdir"),
                           outDir,
                           input};
    QElapsedTimer spent;
    spent.start();
    win::JobRun run = win::RunInJob(office, args, ConversionTimeLimitMs());
    // The program asks for a restart after it prepared a new profile (exit code 81),
    // which the launcher would otherwise have done.
    if (run.started && !run.timedOut && run.exitCode == 81)
        run = win::RunInJob(office, args, std::max(1, ConversionTimeLimitMs() - int(spent.elapsed())));
    lock.unlock();
    if (!run.started) {
        c.error = QStringLiteral("办公软件无法启动");
        return c;
    }
    if (run.timedOut) {
        c.error = QStringLiteral("文档转换超时");
        return c;
    }
    return readConverted(outDir, targetExtension);
}

} // namespace doc
