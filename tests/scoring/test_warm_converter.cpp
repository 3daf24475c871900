// The engine's warm converter under requests that are not what the engine sends (it
// answers each and goes on converting), a conversion that hangs (ended, the office
// started again), a peer of another user (not answered), and the engine facing a
// converter that does not answer (it converts cold without waiting out its limit).
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

#include "OfficeConverter.h"
#include "OfficeTestSupport.h"
#include "ScoringTestFiles.h"

using namespace pravik::test;

namespace {

// What a connection to the converter gave back.
struct Exchange {
    bool connected = false;
    QList<QJsonObject> lines; // the lines it answered, in order
    bool closed = false; // the converter closed the connection
};

// Sends bytes on a new connection and reads what comes back until the converter closes
// it or ms passed.
Exchange exchange(const QString& socket, const QByteArray& bytes, int ms = 20000)
{
    Exchange e;
    QLocalSocket s;
    s.connectToServer(socket);
    if (!s.waitForConnected(3000))
        return e;
    e.connected = true;
    s.write(bytes);
    s.waitForBytesWritten(3000);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        while (s.canReadLine())
            e.lines << QJsonDocument::fromJson(s.readLine()).object();
        if (s.state() != QLocalSocket::ConnectedState
            || !s.waitForReadyRead(std::max(1, ms - int(t.elapsed())))) {
            break;
        }
    }
    while (s.canReadLine())
        e.lines << QJsonDocument::fromJson(s.readLine()).object();
    e.closed = s.state() != QLocalSocket::ConnectedState;
    return e;
}

// The request line the engine sends for a conversion of the Word sample's material,
// copied into folder.
QByteArray conversionRequest(const QString& folder)
{
    const QString input = folder + QStringLiteral("/document.doc");
    QFile::remove(input);
    QFile::copy(TestEnv::sourceDir() + QStringLiteral("/samples/word/material/春天.doc"), input);
    QDir().mkpath(folder + QStringLiteral("/out"));
    QFile::remove(folder + QStringLiteral("/out/document.docx"));
    const QJsonObject request{{QStringLiteral("in"), input},
                              {QStringLiteral("out"), folder + QStringLiteral("/out/document.docx")},
                              {QStringLiteral("target"), QStringLiteral("docx")}};
    return QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
}

// A conversion asked of the converter came back done: acknowledged, then answered ok,
// with the converted file written.
void expectConverts(const QString& socket, const QString& folder)
{
    const Exchange e = exchange(socket, conversionRequest(folder));
    ASSERT_TRUE(e.connected);
    ASSERT_EQ(e.lines.size(), 2);
    EXPECT_TRUE(e.lines.at(0).value(QStringLiteral("accepted")).toBool());
    EXPECT_TRUE(e.lines.at(1).value(QStringLiteral("ok")).toBool())
        << QJsonDocument(e.lines.at(1)).toJson().toStdString();
    EXPECT_GT(QFileInfo(folder + QStringLiteral("/out/document.docx")).size(), 0);
}

// The converter's office (the processes naming its profile, but for the script).
QStringList officeOf(WarmConverter& converter)
{
    QStringList pids = processesNaming(converter.dir() + QStringLiteral("/profile"));
    pids.removeAll(QString::number(converter.process().processId()));
    return pids;
}

} // namespace

TEST(WarmConverter, AnswersEveryMalformedRequestWithAnErrorAndStillConverts)
{
    WarmConverter converter(QStringLiteral("malformed-requests"));
    ASSERT_TRUE(converter.start());
    const QString work = TestEnv::freshDir(QStringLiteral("malformed-work"));
    const QByteArray valid = conversionRequest(work);
    struct Case {
        const char* row;
        QByteArray bytes;
        const char* error;
    };
    const Case cases[] = {
        {"deep nesting", QByteArray(60000, '[') + '\n', "bad request"},
        {"deep nesting inside the request",
         "{\"in\": " + QByteArray(20000, '[') + QByteArray(20000, ']')
             + ", \"out\": \"/x\", \"target\": \"docx\"}\n",
         "bad request"},
        {"an array, not an object", "[\"/tmp/a.doc\", \"/tmp/a.docx\", \"docx\"]\n", "bad request"},
        {"a string, not an object", "\"docx\"\n", "bad request"},
        {"null", "null\n", "bad request"},
        {"not JSON", "convert /tmp/a.doc\n", "bad request"},
        {"not UTF-8", "{\"in\": \"\xff\xfe\"}\n", "bad request"},
        {"a field missing", "{\"in\": \"/tmp/a.doc\", \"target\": \"docx\"}\n", "bad request"},
        {"a field of another type", "{\"in\": 1, \"out\": \"/tmp/a.docx\", \"target\": \"docx\"}\n",
         "bad request"},
        {"an unknown target", "{\"in\": \"/tmp/a.doc\", \"out\": \"/tmp/a.exe\", \"target\": \"exe\"}\n",
         "bad request"},
        {"a relative path", "{\"in\": \"a.doc\", \"out\": \"/tmp/a.docx\", \"target\": \"docx\"}\n",
         "bad request"},
        {"a limit that is not a number",
         "{\"in\": \"/tmp/a.doc\", \"out\": \"/tmp/a.docx\", \"target\": \"docx\", \"limit_ms\": \"x\"}\n",
         "bad request"},
        {"a line over the cap", QByteArray(65536 + 1000, ' ') + '\n', "request too long"},
        {"no newline, the client waiting", valid.chopped(1), "request incomplete"},
        {"half a line, the client stalling", valid.left(valid.size() / 2), "request incomplete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const Exchange e = exchange(converter.socket(), c.bytes);
        ASSERT_TRUE(e.connected);
        ASSERT_EQ(e.lines.size(), 1);
        EXPECT_FALSE(e.lines.at(0).value(QStringLiteral("ok")).toBool(true));
        EXPECT_EQ(e.lines.at(0).value(QStringLiteral("error")).toString(), QLatin1String(c.error));
        EXPECT_TRUE(e.closed);
        ASSERT_EQ(converter.process().state(), QProcess::Running);
    }
    expectConverts(converter.socket(), work);
}

TEST(WarmConverter, AStalledClientHoldsUpNoOtherRequest)
{
    WarmConverter converter(QStringLiteral("stalled-client"));
    ASSERT_TRUE(converter.start());
    const QString work = TestEnv::freshDir(QStringLiteral("stalled-work"));
    expectConverts(converter.socket(), work); // the office's first document costs more
    // Half a request, and nothing more: the converter waits for the rest on the side.
    QLocalSocket stalled;
    stalled.connectToServer(converter.socket());
    ASSERT_TRUE(stalled.waitForConnected(3000));
    stalled.write(conversionRequest(work).left(20));
    ASSERT_TRUE(stalled.waitForBytesWritten(3000));
    expectConverts(converter.socket(), work);
    // Served while the stalled client still had no answer.
    EXPECT_FALSE(stalled.waitForReadyRead(0));
    EXPECT_EQ(stalled.state(), QLocalSocket::ConnectedState);
    EXPECT_EQ(stalled.bytesAvailable(), 0);
}

TEST(WarmConverter, EndsAHungConversionAnswersWithAnErrorAndStartsItsOfficeAgain)
{
    WarmConverter converter(QStringLiteral("hung-conversion"), QCoreApplication::applicationPid(),
                            {QStringLiteral("--watchdog"), QStringLiteral("3")});
    ASSERT_TRUE(converter.start());
    const QString work = TestEnv::freshDir(QStringLiteral("hung-work"));
    expectConverts(converter.socket(), work);
    const QStringList office = officeOf(converter);
    ASSERT_EQ(office.size(), 1);
    // The office stops answering, as a hung one does.
    ASSERT_EQ(QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-STOP"), office.first()}), 0);
    QElapsedTimer t;
    t.start();
    const Exchange e = exchange(converter.socket(), conversionRequest(work), 30000);
    ASSERT_EQ(e.lines.size(), 2);
    EXPECT_TRUE(e.lines.at(0).value(QStringLiteral("accepted")).toBool());
    EXPECT_FALSE(e.lines.at(1).value(QStringLiteral("ok")).toBool(true));
    EXPECT_TRUE(
        e.lines.at(1).value(QStringLiteral("error")).toString().contains(QStringLiteral("longer than")));
    EXPECT_LT(t.elapsed(), 20000);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/") + office.first()));
    // A new office converts the next document.
    expectConverts(converter.socket(), work);
    const QStringList again = officeOf(converter);
    EXPECT_EQ(again.size(), 1);
    EXPECT_FALSE(again.contains(office.first()));
    EXPECT_EQ(converter.process().state(), QProcess::Running);
}

TEST(WarmConverter, AnswersNoPeerOfAnotherUser)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    WarmConverter converter(QStringLiteral("other-user"));
    ASSERT_TRUE(converter.start());
    const QString work = TestEnv::freshDir(QStringLiteral("other-user-work"));
    // The folders above the socket's are open to pass through, as the runtime and the
    // temporary folders are: only the converter's own folder keeps the other user out.
    for (QString d = converter.dir(); d.startsWith(TestEnv::root()); d = QFileInfo(d).absolutePath())
        QFile::setPermissions(d, QFile::permissions(d) | QFile::ExeOther);
    // A client as "nobody" that sends a valid request and prints what came back.
    const QString client = QStringLiteral("import socket, sys\n"
                                          "s = socket.socket(socket.AF_UNIX)\n"
                                          "try:\n"
                                          "    s.connect(sys.argv[1])\n"
                                          "except PermissionError:\n"
                                          "    print('refused'); sys.exit(0)\n"
                                          "s.sendall(sys.argv[2].encode())\n"
                                          "s.settimeout(20)\n"
                                          "data = b''\n"
                                          "try:\n"
                                          "    while True:\n"
                                          "        chunk = s.recv(4096)\n"
                                          "        if not chunk: break\n"
                                          "        data += chunk\n"
                                          "except ConnectionResetError:\n"
                                          "    pass\n"
                                          "print('answered' if data else 'closed')\n");
    struct Case {
        const char* row;
        QStringList caps; // what the other user may do besides
        const char* outcome;
    };
    const Case cases[] = {
        {"another user, kept out by the socket's folder", {}, "refused"},
        {"another user who may pass any folder (dac_override)",
         {QStringLiteral("--inh-caps=+dac_override,+dac_read_search"),
          QStringLiteral("--ambient-caps=+dac_override,+dac_read_search")},
         "closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral("setpriv"),
                QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                            QStringLiteral("--clear-groups")}
                    + c.caps
                    + QStringList{QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"), client,
                                  converter.socket(), QString::fromUtf8(conversionRequest(work))});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(p.readAllStandardOutput().trimmed(), QByteArray(c.outcome));
    }
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/out/document.docx")));
    expectConverts(converter.socket(), work);
}

TEST(WarmConverter, SocketFolderIsPrivateAndGoneWithTheConverter)
{
    WarmConverter converter(QStringLiteral("private-folder"));
    ASSERT_TRUE(converter.start());
    const QFileInfo folder(QFileInfo(converter.socket()).absolutePath());
    EXPECT_EQ(folder.ownerId(), geteuid());
    EXPECT_EQ(folder.permissions()
                  & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                      | QFile::WriteUser | QFile::ExeUser),
              QFileDevice::Permissions());
    converter.process().terminate();
    ASSERT_TRUE(converter.process().waitForFinished(20000));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath()));
}

TEST(WarmConverter, OfficeListensOnAPipeNameNobodyCanForesee)
{
    WarmConverter converter(QStringLiteral("office-pipe"));
    ASSERT_TRUE(converter.start());
    const QStringList office = officeOf(converter);
    ASSERT_EQ(office.size(), 1);
    QFile cmdline(QStringLiteral("/proc/") + office.first() + QStringLiteral("/cmdline"));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    QString accept;
    for (const QByteArray& arg : cmdline.readAll().split('\0'))
        if (arg.startsWith("--accept="))
            accept = QString::fromUtf8(arg);
    const QRegularExpressionMatch m = QRegularExpression(
                                          QStringLiteral(
                                              "^--accept=pipe,name=pravik_converter_([0-9a-f]+);urp;$"))
                                          .match(accept);
    ASSERT_TRUE(m.hasMatch()) << accept.toStdString();
    EXPECT_EQ(m.captured(1).size(), 32); // 128 random bits
    EXPECT_FALSE(m.captured(1).contains(QString::number(converter.process().processId())));
}

TEST(WarmConverter, RefusesASocketFolderOthersMayEnter)
{
    const QString dir = TestEnv::freshDir(QStringLiteral("open-folder"));
    QDir().mkpath(dir + QStringLiteral("/socket"));
    QFile::setPermissions(dir + QStringLiteral("/socket"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                              | QFile::ExeOther);
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {TestEnv::sourceDir() + QStringLiteral("/tools/scoring-engine/office-converter.py"),
             QStringLiteral("--socket"), dir + QStringLiteral("/socket/converter.sock"),
             QStringLiteral("--profile"), dir + QStringLiteral("/profile")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("not private"));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/profile"))); // no office was started
}

// A stand-in for a converter that takes connections and never answers: with accept
// false it does not even take them up (the connection waits in its queue).
class SilentConverter {
public:
    SilentConverter(const QString& socket, bool accept) : m_socket(socket)
    {
        m_thread = std::thread([this, accept] {
            QLocalServer server;
            m_state = server.listen(m_socket) ? 1 : 2;
            if (m_state == 2)
                return;
            QList<QLocalSocket*> taken;
            while (!m_stop) {
                if (accept && server.waitForNewConnection(50)) {
                    QLocalSocket* c = server.nextPendingConnection();
                    c->waitForReadyRead(1000);
                    c->readAll();
                    taken << c;
                } else if (!accept) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            }
            qDeleteAll(taken);
        });
        while (m_state == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bool listening() const { return m_state == 1; }
    ~SilentConverter()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    QString m_socket;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_state{0}; // 1 listening, 2 could not
    std::thread m_thread;
};

TEST(OfficeConversion, ConverterThatDoesNotAnswerQuicklyIsTreatedAsGone)
{
    const QString dir = TestEnv::freshDir(QStringLiteral("silent-converter"));
    const QString document = dir + QStringLiteral("/document.doc");
    WriteHostFile(document, QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(512, '\0'));
    // No office for the cold conversion: its error shows that the engine went on to it.
    const ScopedEnv noOffice("PRAVIK_ENGINE_SOFFICE", QStringLiteral("/nonexistent/soffice"));
    const ScopedEnv limit("PRAVIK_ENGINE_CONVERT_TIMEOUT_MS", QStringLiteral("60000"));
    struct Case {
        const char* row;
        bool accept;
    };
    const Case cases[] = {
        {"listens but never takes a connection up", false},
        {"reads the request and never answers", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const QString socket = dir + QStringLiteral("/%1.sock").arg(c.accept);
        SilentConverter silent(socket, c.accept);
        ASSERT_TRUE(silent.listening());
        const ScopedEnv warm("PRAVIK_SCORING_CONVERTER", socket);
        QElapsedTimer t;
        t.start();
        const doc::Conversion r = doc::ConvertDocument(document, QStringLiteral("docx"));
        EXPECT_LT(t.elapsed(), 10000);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, QStringLiteral("未安装办公软件，无法读取此格式"));
        // The rest of the run does not wait for it again.
        t.restart();
        doc::ConvertDocument(document, QStringLiteral("docx"));
        EXPECT_LT(t.elapsed(), 1000);
    }
}
