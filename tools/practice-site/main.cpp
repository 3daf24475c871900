// practice-site: a small local website for development and tests. It serves the
// questions of a folder (one subfolder per question, as built from samples/): the
// launch data, the paper, the step file, the password-protected material and the
// description picture; it takes score uploads, records them, and shows an analysis
// page with the score.
//
//   practice-site [--host H] [--port N] [--questions DIR] [--record FILE] [--log FILE] [--debug]
//                 [--version V]
//
// On start it prints one line "PRACTICE_SITE_URL=http://H:PORT" (port 0 picks a free
// port). See README.md for the addresses and the test switches.
#include <httplib.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QUrl>
#include <QXmlStreamReader>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "common/SiteDefaults.h"

namespace {

// One question folder as loaded at start; id, types, knowledge and moduleId come from Paper.xml,
// and hasMaterial records whether material.zip exists.
struct Question {
    QString name; // folder name
    QString dir;
    QString id; // question id
    QString questionType;
    QString operationType;
    QString knowledge;
    QString moduleId;
    QString title; // first line of description.txt, else the folder name
    QJsonObject launchExtra; // launch.json of the folder
    bool hasMaterial = false;
};

// Command-line options plus the state shared by all request handlers.
struct Site {
    QString host = QStringLiteral("127.0.0.1");
    // 0 asks for a free port; main stores the bound port here before anything calls base().
    int port = PRAVIK_DEFAULT_SITE_PORT;
    QString questionsDir;
    QString recordFile;
    QString logFile; // every request as a line "METHOD path status"
    bool debugFormat = false;
    QString version = QStringLiteral("1.0");
    // Keyed by folder name and kept sorted by QMap, so the index lists questions by name. Filled
    // once before the server starts and only read afterwards.
    QMap<QString, Question> questions;
    // Guards uploads and the appends to the record file, which concurrent callback and analysis
    // requests share.
    std::mutex lock;
    QList<QJsonObject> uploads; // decoded uploads in order
    // Every address the site hands out is built from this, so it reflects whatever port is stored
    // at the time of the call.
    QString base() const { return QStringLiteral("http://%1:%2").arg(host).arg(port); }
};

// Converts with an explicit length, so the whole byte string is taken, not just up to a first NUL.
QString fromStd(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string toStd(const QString& s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

// The few values the launch data needs, read from the paper file.
bool readPaper(const QString& path, Question& q)
{
    // A file that cannot be opened counts as unreadable, and loadQuestions then skips the folder.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader r(&f);
    QString current;
    bool inQuest = false;
    while (!r.atEnd()) {
        r.readNext();
        // A document type declaration makes the whole paper unreadable.
        if (r.isDTD())
            return false;
        if (r.isStartElement()) {
            // current names the most recently opened element, so text is attributed to the element
            // that directly holds it.
            current = r.name().toString();
            if (current == QLatin1String("quest"))
                inQuest = true;
        } else if (r.isEndElement()) {
            // Reading stops at the end of the first quest element, so later questions in the paper
            // are not read.
            if (r.name() == QLatin1String("quest"))
                break; // only the first question counts
            // Cleared so that text after a closing tag is not attributed to the element just
            // closed.
            current.clear();
        } else if (r.isCharacters() && !r.isWhitespace()) {
            const QString t = r.text().toString().trimmed();
            // moduleid is taken wherever it appears, also outside quest; the other fields only
            // inside it. A later occurrence overwrites an earlier one.
            if (current == QLatin1String("moduleid"))
                q.moduleId = t;
            else if (inQuest && current == QLatin1String("questionid"))
                q.id = t;
            else if (inQuest && current == QLatin1String("questiontype"))
                q.questionType = t;
            else if (inQuest && current == QLatin1String("operationtype"))
                q.operationType = t;
            else if (inQuest && current == QLatin1String("knowledgep"))
                q.knowledge = t;
        }
    }
    // Success needs a read without XML error up to that point and a non-empty question id.
    return !r.hasError() && !q.id.isEmpty();
}

// The first non-empty line of the question's description text (UTF-8).
QString readTitle(const QString& path)
{
    QFile f(path);
    // A missing or empty file gives an empty title, and loadQuestions then falls back to the
    // folder name.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (!line.isEmpty())
            return line;
    }
    return {};
}

void loadQuestions(Site& site)
{
    QDir root(site.questionsDir);
    // Only direct subfolders are read, in name order; plain files in the root are ignored.
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        Question q;
        q.name = name;
        q.dir = root.filePath(name);
        if (!readPaper(q.dir + QStringLiteral("/Paper.xml"), q)) {
            std::fprintf(stderr, "practice-site: skipping %s (no readable Paper.xml)\n", qPrintable(name));
            continue;
        }
        // hasMaterial decides both whether the launch data carries maturl and whether the zip is
        // served at all.
        q.hasMaterial = QFile::exists(q.dir + QStringLiteral("/material.zip"));
        q.title = readTitle(q.dir + QStringLiteral("/description.txt"));
        if (q.title.isEmpty())
            q.title = name;
        QFile extra(q.dir + QStringLiteral("/launch.json"));
        // launch.json is optional; a missing file or one that is not a JSON object leaves
        // launchExtra empty, so every default applies.
        if (extra.open(QIODevice::ReadOnly))
            q.launchExtra = QJsonDocument::fromJson(extra.readAll()).object();
        site.questions.insert(name, q);
    }
}

void sendJson(httplib::Response& res, const QJsonObject& o)
{
    res.set_content(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(),
                    "application/json; charset=utf-8");
}

QString param(const httplib::Request& req, const char* name)
{
    // An absent parameter and an empty one both give an empty string; callers that must tell them
    // apart use has_param.
    return req.has_param(name) ? fromStd(req.get_param_value(name)) : QString();
}

void maybeDelay(const httplib::Request& req)
{
    // delay is in milliseconds; a missing or non-numeric value gives 0 and no wait, and any wait
    // is capped at 600000 ms.
    const int ms = param(req, "delay").toInt();
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(qMin(ms, 600000)));
}

QString htmlPage(const QString& title, const QString& body)
{
    // Only the title is escaped; body is inserted as HTML, so callers escape any values they put
    // into it.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<style>body{font-family:'WenQuanYi Micro Hei',sans-serif;margin:2em;}"
                          "td,th{padding:4px 10px;border-bottom:1px solid #ddd;text-align:left}"
                          ".score{font-size:2.5em;color:#1f4e8c}</style></head><body>%2</body></html>")
        .arg(title.toHtmlEscaped(), body);
}

void handleLaunch(Site& site, const httplib::Request& req, httplib::Response& res)
{
    // The delay comes before every test switch, so it also slows the empty and html replies.
    maybeDelay(req);
    const QString name = fromStd(req.matches[1]);
    const QString mode = param(req, "mode");
    // mode=empty and mode=html answer before the question is looked up, so they work for any name,
    // known or not.
    if (mode == QLatin1String("empty")) {
        res.set_content("", "text/plain");
        return;
    }
    if (mode == QLatin1String("html")) {
        res.set_content(toStd(htmlPage(QStringLiteral("Error"), QStringLiteral("<h1>服务器内部错误</h1>"))),
                        "text/html; charset=utf-8");
        return;
    }
    auto it = site.questions.constFind(name);
    if (it == site.questions.constEnd()) {
        res.status = 404;
        res.set_content(toStd(htmlPage(QStringLiteral("404"), QStringLiteral("<h1>没有这道题</h1>"))),
                        "text/html; charset=utf-8");
        return;
    }
    const Question& q = *it;
    const QString files = QStringLiteral("%1/files/%2/").arg(site.base(), q.name);
    const QString missing = param(req, "missing");
    // missing=KIND prefixes that one file's name with "missing-", which handleFile does not map
    // and answers with 404; truncate=KIND asks for half of that file. For question id 1234 and
    // missing=step, stepurl ends in /files/NAME/missing-1234.xml.
    auto fileUrl = [&](const QString& kind, const QString& file) {
        QString url = files + (missing == kind ? QStringLiteral("missing-") + file : file);
        if (param(req, "truncate") == kind)
            url += QStringLiteral("?truncate=1");
        return url;
    };
    // Every member is sent as a JSON string, the types included. A non-empty questid parameter
    // replaces the paper's id in questid only; the file names keep the paper's id, so the files
    // are still found.
    QJsonObject question{
        {QStringLiteral("questid"), param(req, "questid").isEmpty() ? q.id : param(req, "questid")},
        {QStringLiteral("knowledgep"), q.knowledge},
        {QStringLiteral("questiontype"), q.questionType},
        {QStringLiteral("operationtype"), q.operationType},
        {QStringLiteral("url2"), fileUrl(QStringLiteral("picture"), q.id + QStringLiteral(".png"))},
        {QStringLiteral("stepurl"), fileUrl(QStringLiteral("step"), q.id + QStringLiteral(".xml"))},
        {QStringLiteral("maturl"),
         q.hasMaterial && param(req, "nomaterial").isEmpty()
             ? fileUrl(QStringLiteral("material"), q.id + QStringLiteral(".zip"))
             : QString()},
        {QStringLiteral("paperurl"), fileUrl(QStringLiteral("paper"), QStringLiteral("Paper.xml"))},
    };
    // callbackmode is passed on, percent-encoded, as the mode of the callback address, so the
    // upload reply can be chosen from the launch request.
    QString callback = QStringLiteral("%1/callback/%2").arg(site.base(), q.name);
    if (!param(req, "callbackmode").isEmpty())
        callback += QStringLiteral("?mode=")
            + QString::fromLatin1(QUrl::toPercentEncoding(param(req, "callbackmode")));
    QJsonObject data{
        {QStringLiteral("callback"), callback},
        {QStringLiteral("version"), req.has_param("version") ? param(req, "version") : site.version},
        {QStringLiteral("ownerid"),
         q.launchExtra.value(QStringLiteral("ownerid")).toString(QStringLiteral("440100"))},
        {QStringLiteral("k12stage"),
         q.launchExtra.value(QStringLiteral("k12stage")).toString(QStringLiteral("3"))},
        {QStringLiteral("module"), q.launchExtra.value(QStringLiteral("module")).toString(q.moduleId)},
        {QStringLiteral("question"), question},
    };
    QJsonObject top{{QStringLiteral("flag"), QStringLiteral("1")},
                    {QStringLiteral("msg"), QString()},
                    {QStringLiteral("data"), data}};
    // mode=refused keeps the full data but sets flag "0" and a message, the msg parameter when
    // given, else a fixed text.
    if (mode == QLatin1String("refused")) {
        top[QStringLiteral("flag")] = QStringLiteral("0");
        top[QStringLiteral("msg")] = param(req, "msg").isEmpty() ? QStringLiteral("本题暂时不能练习")
                                                                 : param(req, "msg");
    }
    sendJson(res, top);
}

void handleFile(Site& site, const httplib::Request& req, httplib::Response& res)
{
    maybeDelay(req);
    // Both names come from the route's two captures, neither of which can contain a slash.
    const QString name = fromStd(req.matches[1]);
    const QString file = fromStd(req.matches[2]);
    auto it = site.questions.constFind(name);
    QString path;
    if (it != site.questions.constEnd()) {
        const Question& q = *it;
        // The requested name is mapped to a fixed file of the folder: Paper.xml as is, the id with
        // .xml to Step.xml, with .zip to material.zip (only when present) and with .png to
        // description.png; any other name leaves path empty.
        if (file == QLatin1String("Paper.xml"))
            path = q.dir + QStringLiteral("/Paper.xml");
        else if (file == q.id + QStringLiteral(".xml"))
            path = q.dir + QStringLiteral("/Step.xml");
        else if (file == q.id + QStringLiteral(".zip") && q.hasMaterial)
            path = q.dir + QStringLiteral("/material.zip");
        else if (file == q.id + QStringLiteral(".png"))
            path = q.dir + QStringLiteral("/description.png");
    }
    QFile f(path);
    // An unknown question, an unmapped name and a file that cannot be opened all get the same 404.
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        res.status = 404;
        res.set_content("Not Found", "text/plain");
        return;
    }
    const QByteArray bytes = f.readAll();
    // The content type follows the requested name, with text/xml for both XML files.
    const char* type = file.endsWith(QLatin1String(".png")) ? "image/png"
        : file.endsWith(QLatin1String(".zip"))              ? "application/zip"
                                                            : "text/xml";
    // truncate=1 sends the first half, rounded down: a 1001-byte file gives 500 bytes.
    if (param(req, "truncate") == QLatin1String("1")) {
        res.set_content(std::string(bytes.constData(), size_t(bytes.size() / 2)), type);
        return;
    }
    res.set_content(std::string(bytes.constData(), size_t(bytes.size())), type);
}

void handleCallback(Site& site, const httplib::Request& req, httplib::Response& res)
{
    maybeDelay(req);
    const QString name = fromStd(req.matches[1]);
    const QString mode = param(req, "mode");
    // The form body "scores=" + JSON; httplib has decoded the entry already.
    const QString scores = req.has_param("scores") ? fromStd(req.get_param_value("scores")) : QString();
    // A body that is not a JSON object is kept as its raw text under "unparsed", so every upload
    // gets stored.
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(scores.toUtf8(), &err);
    QJsonObject upload = doc.isObject() ? doc.object() : QJsonObject{{QStringLiteral("unparsed"), scores}};
    int number = 0;
    {
        // The upload is stored and numbered under the lock before the mode is looked at, so even a
        // reply that reports failure leaves a stored upload. number is 1-based and is the index
        // the analysis address uses.
        std::lock_guard<std::mutex> guard(site.lock);
        site.uploads.append(upload);
        number = int(site.uploads.size());
        if (!site.recordFile.isEmpty()) {
            QFile rec(site.recordFile);
            if (rec.open(QIODevice::Append)) {
                QJsonObject line = upload;
                // One compact JSON object per line, appended, so the file accumulates across runs.
                rec.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
            }
        }
    }
    // The analysis address uses the folder name from the request path whether or not that question
    // exists; handleAnalysis looks only at the number.
    const QString analysis = QStringLiteral("%1/analysis/%2/%3").arg(site.base(), name).arg(number);
    if (mode == QLatin1String("html")) {
        res.set_content(toStd(htmlPage(QStringLiteral("Error"), QStringLiteral("<h1>服务器内部错误</h1>"))),
                        "text/html; charset=utf-8");
        return;
    }
    // refused answers with flag "0", result "1" and a message; nodata with a success envelope that
    // has no data.
    if (mode == QLatin1String("refused")) {
        sendJson(res,
                 {{QStringLiteral("flag"), QStringLiteral("0")},
                  {QStringLiteral("result"), QStringLiteral("1")},
                  {QStringLiteral("msg"), QStringLiteral("成绩上传失败")}});
        return;
    }
    if (mode == QLatin1String("nodata")) {
        sendJson(res, {{QStringLiteral("flag"), QStringLiteral("1")}, {QStringLiteral("msg"), QString()}});
        return;
    }
    // --debug switches to a flat reply with result "0" and the address as a top-level callback;
    // otherwise the address sits in data.callback under flag "1".
    if (site.debugFormat)
        sendJson(res,
                 {{QStringLiteral("result"), QStringLiteral("0")},
                  {QStringLiteral("msg"), QString()},
                  {QStringLiteral("callback"), analysis}});
    else
        sendJson(res,
                 {{QStringLiteral("flag"), QStringLiteral("1")},
                  {QStringLiteral("msg"), QString()},
                  {QStringLiteral("data"), QJsonObject{{QStringLiteral("callback"), analysis}}}});
}

void handleAnalysis(Site& site, const httplib::Request& req, httplib::Response& res)
{
    // The route admits digits only; a number out of range, 0 included, leaves u empty.
    const int number = fromStd(req.matches[2]).toInt();
    QJsonObject u;
    {
        std::lock_guard<std::mutex> guard(site.lock);
        // The upload is copied under the lock and rendered after the lock is released.
        if (number >= 1 && number <= site.uploads.size())
            u = site.uploads.at(number - 1);
    }
    // An upload that decoded to an empty object is also answered with 404.
    if (u.isEmpty()) {
        res.status = 404;
        res.set_content(toStd(htmlPage(QStringLiteral("404"), QStringLiteral("<h1>没有这次练习的成绩</h1>"))),
                        "text/html; charset=utf-8");
        return;
    }
    // Each value is escaped here because htmlPage inserts the body unescaped.
    auto v = [&](const char* key) { return u.value(QLatin1String(key)).toString().toHtmlEscaped(); };
    const QString body =
        QStringLiteral("<h1>练习评析</h1><p>试题 %1（%2）</p><p class=\"score\">%3 / %4 分</p>"
                       "<table><tr><th>开始时间</th><td>%5</td></tr><tr><th>交卷时间</th><td>%6</td></tr>"
                       "<tr><th>用时（秒）</th><td>%7</td></tr><tr><th>评析</th><td>%8</td></tr></table>")
            .arg(v("questionid"), v("knowledgep"), v("testscore"), v("score"), v("begintime"),
                 v("committime"), v("timespent"), v("answerevaluation"));
    res.set_content(toStd(htmlPage(QStringLiteral("练习评析"), body)), "text/html; charset=utf-8");
}

// The list of questions, each with a KelTamry-EXERCISE:// link that a student clicks.
// A link named in the address's fragment (/#NAME) fills the whole window, so that a
// test can click it in the middle of the browser without knowing the page's layout.
void handleIndex(Site& site, const httplib::Request&, httplib::Response& res)
{
    QString rows;
    for (const Question& q : site.questions) {
        // The link is the scheme followed by the full launch address, base included, with the
        // folder name percent-encoded.
        const QString href = QStringLiteral("KelTamry-EXERCISE://%1/launch/%2")
                                 .arg(site.base(), QString::fromLatin1(QUrl::toPercentEncoding(q.name)));
        // The anchor's id is the folder name, which is what the address's fragment selects through
        // the :target rule.
        rows += QStringLiteral("<tr><td><a class=\"launch\" id=\"%1\" href=\"%2\">%3</a></td><td>%4</td>"
                               "<td>%5</td><td>%6</td></tr>")
                    .arg(q.name.toHtmlEscaped(), href.toHtmlEscaped(), q.title.toHtmlEscaped(),
                         q.name.toHtmlEscaped(), q.id.toHtmlEscaped(), q.operationType.toHtmlEscaped());
    }
    const QString style = QStringLiteral(
        "<style>a.launch{font-size:1.2em}"
        "a.launch:target{position:fixed;top:0;left:0;width:100vw;height:100vh;display:flex;"
        "align-items:center;justify-content:center;background:#eef4fb;font-size:3em;z-index:1}</style>");
    const QString body = style
        + QStringLiteral("<h1>练习题</h1><p>点击题目开始练习。</p><table><tr><th>题目</th><th>名称</th>"
                         "<th>试题编号</th><th>操作类型</th></tr>%1</table>")
              .arg(rows);
    res.set_content(toStd(htmlPage(QStringLiteral("练习题"), body)), "text/html; charset=utf-8");
}

int usage()
{
    std::fprintf(
        stderr,
        "usage: practice-site [--host H] [--port N] [--questions DIR] [--record FILE] [--log FILE] [--debug] "
        "[--version V]\n");
    // Exit status 2 marks a usage error, apart from 1 for a failure to listen.
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    Site site;
    // The default questions folder is fixed at build time and can be replaced by --questions.
    site.questionsDir = QStringLiteral(PRACTICE_QUESTIONS_DIR);
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        // next consumes the following argument; at the end of the list it returns an empty string
        // without advancing, so "--port" alone sets port 0 and "--host" alone fails the host check
        // below.
        auto next = [&]() -> QString { return i + 1 < argc ? QString::fromLocal8Bit(argv[++i]) : QString(); };
        if (a == QLatin1String("--host"))
            site.host = next();
        else if (a == QLatin1String("--port"))
            site.port = next().toInt();
        else if (a == QLatin1String("--questions"))
            site.questionsDir = next();
        else if (a == QLatin1String("--record"))
            site.recordFile = next();
        else if (a == QLatin1String("--log"))
            site.logFile = next();
        else if (a == QLatin1String("--debug"))
            site.debugFormat = true;
        else if (a == QLatin1String("--version"))
            site.version = next();
        else
            return usage();
    }
    // A non-numeric port reads as 0 and so means any free port; only a negative port or one above
    // 65535 is refused.
    if (site.host.isEmpty() || site.port < 0 || site.port > 65535)
        return usage();
    // Questions are loaded once before any route exists, so handlers read site.questions without
    // the lock.
    loadQuestions(site);

    httplib::Server server;
    // The launch data is served for both POST and GET; each capture excludes slashes, so a name is
    // one path segment.
    server.Post(R"(/launch/([^/]+))",
                [&](const httplib::Request& q, httplib::Response& r) { handleLaunch(site, q, r); });
    server.Get(R"(/launch/([^/]+))",
               [&](const httplib::Request& q, httplib::Response& r) { handleLaunch(site, q, r); });
    server.Get(R"(/files/([^/]+)/([^/]+))",
               [&](const httplib::Request& q, httplib::Response& r) { handleFile(site, q, r); });
    server.Post(R"(/callback/([^/]+))",
                [&](const httplib::Request& q, httplib::Response& r) { handleCallback(site, q, r); });
    server.Get(R"(/analysis/([^/]+)/(\d+))",
               [&](const httplib::Request& q, httplib::Response& r) { handleAnalysis(site, q, r); });
    server.Get("/", [&](const httplib::Request& q, httplib::Response& r) { handleIndex(site, q, r); });

    if (!site.logFile.isEmpty()) {
        // Each finished request appends one line; the file is reopened for every request.
        server.set_logger([&site](const httplib::Request& q, const httplib::Response& r) {
            QFile log(site.logFile);
            if (log.open(QIODevice::Append))
                log.write(QByteArray::fromStdString(q.method + ' ' + q.path + ' ' + std::to_string(r.status)
                                                    + '\n'));
        });
    }

    const std::string host = toStd(site.host);
    // With port 0 the chosen port is stored back into site.port, so base() and the printed address
    // carry the real port.
    if (site.port == 0) {
        site.port = server.bind_to_any_port(host);
        if (site.port <= 0) {
            std::fprintf(stderr, "practice-site: cannot listen on %s\n", host.c_str());
            return 1;
        }
    } else if (!server.bind_to_port(host, site.port)) {
        std::fprintf(stderr, "practice-site: cannot listen on %s:%d\n", host.c_str(), site.port);
        return 1;
    }
    // Printed only after binding succeeded and flushed before listen_after_bind blocks, so a
    // process reading the output can connect as soon as it sees this line.
    std::printf("PRACTICE_SITE_URL=%s\n", qPrintable(site.base()));
    std::printf("practice-site: %d questions from %s\n", int(site.questions.size()),
                qPrintable(site.questionsDir));
    std::fflush(stdout);
    // Blocks while serving; the exit status is 0 when listening ends with true, else 1.
    return server.listen_after_bind() ? 0 : 1;
}
