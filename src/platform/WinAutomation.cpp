// Automation between processes. The running-object table is the folder prefix/rot:
// one entry <class id>.entry per running server with the lines pid, process start
// time and the name of the server's local socket. A request is one JSON line
// {"op":"get"|"set"|"call","name":...,"value":...}; the answer is one JSON line
// {"ok":true,"value":...} or {"ok":false,"error":...}. One connection per request.
#include "platform/WinAutomation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QRandomGenerator>
#include <QThread>

#include "platform/PlatformInternal.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "platform/WinRegistry.h"

namespace win {

namespace {

// kConnectMs bounds the wait for the server's socket to accept a connection. kAnswerMs bounds the
// whole wait for the answer line.
constexpr int kConnectMs = 3000;
constexpr int kAnswerMs = 10000;

// The folder is made on each call, so look-ups and registrations never depend on it existing
// already.
QString rotDir()
{
    const QString d = PrefixDir() + QStringLiteral("/rot");
    QDir().mkpath(d);
    return d;
}

// The class id is upper-cased, so differently cased spellings of one id share a single entry file.
QString entryPath(const QString& clsid)
{
    return rotDir() + QLatin1Char('/') + clsid.toUpper() + QStringLiteral(".entry");
}

struct Entry {
    qint64 pid = 0;
    quint64 start = 0;
    QString socket;
};

// The live entry of the class; a stale one (its process ended) is removed.
bool readEntry(const QString& clsid, Entry& e)
{
    // A missing entry file means no server of the class runs.
    QFile f(entryPath(clsid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    f.close();
    // RegisterActiveObject ends each of the three lines with '\n', so split gives four parts;
    // fewer than three means the file is incomplete.
    if (lines.size() < 3)
        return false;
    e.pid = lines[0].toLongLong();
    e.start = lines[1].toULongLong();
    e.socket = QString::fromUtf8(lines[2]);
    // A missing or non-numeric field reads as 0. A start time that differs from the one the kernel
    // reports means the pid now belongs to another process. In both cases the entry is deleted, so
    // later look-ups skip these checks.
    if (e.pid <= 0 || e.start == 0 || detail::ProcessStartTime(e.pid) != e.start || !IsProcessAlive(e.pid)) {
        QFile::remove(entryPath(clsid));
        return false;
    }
    return true;
}

QVariant fromJson(const QJsonValue& v) { return v.toVariant(); }

} // namespace

// As a friend of TOleObject, this sets its private socket name and pid.
std::shared_ptr<TOleObject> makeOleObject(const QString& socket, qint64 pid)
{
    auto o = std::make_shared<TOleObject>();
    o->m_socket = socket;
    o->m_pid = pid;
    return o;
}

// Each request opens its own connection, writes one compact JSON line and then reads until a '\n'
// arrives.
QJsonValue TOleObject::request(const QString& op, const QString& name, const QJsonValue& value) const
{
    QLocalSocket s;
    s.connectToServer(m_socket);
    if (!s.waitForConnected(kConnectMs))
        throw EOleError(QStringLiteral("RPC 服务器不可用。"), RPC_E_DISCONNECTED);
    QJsonObject req{{QStringLiteral("op"), op},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("value"), value}};
    s.write(QJsonDocument(req).toJson(QJsonDocument::Compact) + '\n');
    s.flush();
    QByteArray answer;
    QElapsedTimer t;
    t.start();
    // Reads in 100 ms waits so the kAnswerMs limit is checked even when nothing arrives. The loop
    // ends early once the server has disconnected and nothing is left to read.
    while (!answer.contains('\n')) {
        if (t.elapsed() > kAnswerMs || (s.state() != QLocalSocket::ConnectedState && s.bytesAvailable() == 0))
            break;
        if (s.bytesAvailable() == 0)
            s.waitForReadyRead(100);
        answer += s.readAll();
    }
    if (!answer.contains('\n'))
        throw EOleError(QStringLiteral("RPC 服务器不可用。"), RPC_E_DISCONNECTED);
    // Only the text before the first '\n' is parsed. Text that is not a JSON object yields an
    // empty object, whose missing "ok" reads as false, so it throws DISP_E_EXCEPTION with an empty
    // message.
    const QJsonObject a = QJsonDocument::fromJson(answer.left(answer.indexOf('\n'))).object();
    if (!a.value(QStringLiteral("ok")).toBool())
        throw EOleError(a.value(QStringLiteral("error")).toString(), DISP_E_EXCEPTION);
    return a.value(QStringLiteral("value"));
}

QVariant TOleObject::Get(const QString& name) const
{
    // A get sends a null value.
    return fromJson(request(QStringLiteral("get"), name, {}));
}

void TOleObject::Set(const QString& name, const QVariant& value)
{
    request(QStringLiteral("set"), name, QJsonValue::fromVariant(value));
}

QVariant TOleObject::Call(const QString& method, const QVariantList& args)
{
    // The arguments travel as a JSON array in the request's "value" field.
    return fromJson(request(QStringLiteral("call"), method, QJsonArray::fromVariantList(args)));
}

QString CLSIDFromProgID(const QString& progId)
{
    // A blank ProgID returns "" without reading the registry; a missing value also gives "".
    if (progId.trimmed().isEmpty())
        return {};
    return RegReadString(Hive::HKCR, progId + QStringLiteral("\\CLSID"), QString())
        .value_or(QString())
        .trimmed();
}

OleObjectPtr GetActiveObject(const QString& progId, HRESULT* hr)
{
    const QString clsid = CLSIDFromProgID(progId);
    if (clsid.isEmpty()) {
        if (hr)
            *hr = CO_E_CLASSSTRING;
        return {};
    }
    Entry e;
    if (!readEntry(clsid, e)) {
        if (hr)
            *hr = MK_E_UNAVAILABLE;
        return {};
    }
    if (hr)
        *hr = S_OK;
    return makeOleObject(e.socket, e.pid);
}

OleObjectPtr CreateOleObject(const QString& progId, int waitMs)
{
    HRESULT hr = S_OK;
    // An existing server is reused. Of the look-up failures, only an unregistered class stops
    // here; MK_E_UNAVAILABLE goes on to start the server.
    if (OleObjectPtr running = GetActiveObject(progId, &hr))
        return running;
    if (hr == CO_E_CLASSSTRING)
        throw EOleError(QStringLiteral("无效的类字符串"), CO_E_CLASSSTRING);
    const QString clsid = CLSIDFromProgID(progId);
    const QString server = RegReadString(Hive::HKCR,
                                         QStringLiteral("CLSID\\") + clsid
                                             + QStringLiteral("\\LocalServer32"),
                                         QString())
                               .value_or(QString())
                               .trimmed();
    if (server.isEmpty())
        throw EOleError(QStringLiteral("没有注册类"), REGDB_E_CLASSNOTREG);
    // The server is told that it runs for automation, as Windows tells it.
    const QString command = server.startsWith(QLatin1Char('"')) || !server.contains(QLatin1Char(' '))
        ? server
        : QLatin1Char('"') + server + QLatin1Char('"');
    // A server path with a blank that is not already quoted gets quotes: C:\Program Files\s.exe
    // becomes "C:\Program Files\s.exe". This keeps the appended switch a separate argument.
    const qint64 pid = CreateProcess(command + QStringLiteral(" -Embedding"));
    if (pid <= 0)
        throw EOleError(QStringLiteral("服务器运行失败"), CO_E_SERVER_EXEC_FAILURE);
    QElapsedTimer t;
    t.start();
    // Polls every 50 ms for a live entry of the class. The loop gives up early when the started
    // process has ended, and throws once waitMs have passed without an entry.
    while (t.elapsed() < waitMs) {
        Entry e;
        if (readEntry(clsid, e))
            return makeOleObject(e.socket, e.pid);
        if (!IsProcessAlive(pid))
            break;
        QThread::msleep(50);
    }
    throw EOleError(QStringLiteral("服务器运行失败"), CO_E_SERVER_EXEC_FAILURE);
}

// ---- server side ---------------------------------------------------------------

namespace {

// One served class: its listening socket, its handler, and the incomplete request bytes of each
// open connection.
class ActiveObject : public QObject {
public:
    QLocalServer server;
    AutomationHandler handler;
    QString clsid;

    void serve(QLocalSocket* s)
    {
        // Runs on each readyRead and gathers bytes until a '\n' arrives.
        QByteArray& buf = pending[s];
        buf += s->readAll();
        const int nl = buf.indexOf('\n');
        if (nl < 0)
            return;
        const QJsonObject req = QJsonDocument::fromJson(buf.left(nl)).object();
        // Once a line is complete its buffer is dropped and any bytes after the '\n' are ignored.
        // One request is answered per connection, and then the connection is closed.
        pending.remove(s);
        QJsonValue out;
        QString error;
        QJsonObject answer;
        if (handler(req.value(QStringLiteral("op")).toString(), req.value(QStringLiteral("name")).toString(),
                    req.value(QStringLiteral("value")), out, error)) {
            answer = {{QStringLiteral("ok"), true}, {QStringLiteral("value"), out}};
        } else {
            answer = {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}};
        }
        s->write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n');
        s->flush();
        s->disconnectFromServer();
    }

    // Drops the partial buffer of a closed connection, so no deleted socket stays as a key.
    void forget(QLocalSocket* s) { pending.remove(s); }

private:
    QHash<QLocalSocket*, QByteArray> pending;
};

// Servers of this process by upper-cased class id. A QPointer reads null once its object has been
// deleted.
QHash<QString, QPointer<ActiveObject>>& activeObjects()
{
    static QHash<QString, QPointer<ActiveObject>> objects;
    return objects;
}

} // namespace

bool RegisterActiveObject(const QString& clsid, AutomationHandler handler)
{
    if (clsid.trimmed().isEmpty() || !handler)
        return false;
    auto* o = new ActiveObject;
    o->handler = std::move(handler);
    o->clsid = clsid.toUpper();
    // The name holds the pid and a random 32-bit number as eight hex digits, e.g.
    // pravik-ole-4242-0000beef.
    const QString name = QStringLiteral("pravik-ole-%1-%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    // Removes a leftover socket file of the same name, which would make listen fail.
    QLocalServer::removeServer(name);
    if (!o->server.listen(name)) {
        delete o;
        return false;
    }
    // Drains every pending connection. The lambdas use o as their context, so deleting o
    // disconnects them.
    QObject::connect(&o->server, &QLocalServer::newConnection, o, [o] {
        while (QLocalSocket* s = o->server.nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::readyRead, o, [o, s] { o->serve(s); });
            QObject::connect(s, &QLocalSocket::disconnected, o, [o, s] {
                o->forget(s);
                s->deleteLater();
            });
            // Bytes that came with the connection may not raise readyRead again, so they are
            // served here.
            if (s->bytesAvailable() > 0)
                o->serve(s); // the request came with the connection
        }
    });
    const qint64 pid = QCoreApplication::applicationPid();
    // Three lines, pid, start time and full socket name, each ending in '\n', as readEntry reads
    // them.
    const QByteArray data = QByteArray::number(pid) + '\n' + QByteArray::number(detail::ProcessStartTime(pid))
        + '\n' + o->server.fullServerName().toUtf8() + '\n';
    // Written atomically, so a reader sees either the old entry or the whole new one.
    if (!detail::WriteFileAtomically(entryPath(clsid), data)) {
        delete o;
        return false;
    }
    // A former server of the same class in this process is deleted only after the new entry is
    // written.
    if (auto old = activeObjects().value(o->clsid))
        delete old.data();
    activeObjects().insert(o->clsid, o);
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, o, [c = o->clsid] { RevokeActiveObject(c); });
    return true;
}

// The entry file is removed only when it names this process, so an entry written since by another
// server of the class is kept.
void RevokeActiveObject(const QString& clsid)
{
    const QString key = clsid.toUpper();
    QPointer<ActiveObject> o = activeObjects().take(key);
    Entry e;
    if (readEntry(key, e) && e.pid == QCoreApplication::applicationPid())
        QFile::remove(entryPath(key));
    delete o.data();
}

} // namespace win
