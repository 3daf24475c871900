// The practice site's index: every question is a KelTamry-EXERCISE:// link with its
// title, and the address inside each link is the question's launch address.
#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include "support/SiteProcess.h"
#include "support/TestFiles.h"

using namespace pravik::test;

namespace {

const QString kScheme = QStringLiteral("KelTamry-EXERCISE://");

struct Link {
    QString href;
    QString text;
};

struct Answer {
    int status = 0;
    QByteArray body;
};

// One request to the site, waited for (at most 10 s).
Answer Fetch(const QString& url, bool post)
{
    QNetworkAccessManager nam;
    QNetworkRequest req{QUrl(url)};
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = post ? nam.post(req, QByteArray()) : nam.get(req);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    Answer a{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    delete reply;
    return a;
}

QString HtmlText(QString s)
{
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

// The scheme links of the index, by their id (the question's folder name).
QMap<QString, Link> SchemeLinks(const QString& siteUrl)
{
    const Answer page = Fetch(siteUrl + QStringLiteral("/"), false);
    EXPECT_EQ(page.status, 200);
    const QString html = QString::fromUtf8(page.body);
    QMap<QString, Link> links;
    static const QRegularExpression anchor(QStringLiteral("<a ([^>]*)>([^<]*)</a>"));
    static const QRegularExpression idAttr(QStringLiteral("\\bid=\"([^\"]*)\""));
    static const QRegularExpression hrefAttr(QStringLiteral("\\bhref=\"([^\"]*)\""));
    for (auto it = anchor.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const QString href = HtmlText(hrefAttr.match(m.captured(1)).captured(1));
        if (!href.startsWith(kScheme))
            continue;
        const QString id = HtmlText(idAttr.match(m.captured(1)).captured(1));
        EXPECT_FALSE(links.contains(id)) << "two links for " << id.toStdString();
        links.insert(id, {href, HtmlText(m.captured(2))});
    }
    return links;
}

QString FirstLine(const QString& path)
{
    const QStringList lines = QString::fromUtf8(ReadHostFile(path)).split(QLatin1Char('\n'));
    for (const QString& l : lines)
        if (!l.trimmed().isEmpty())
            return l.trimmed();
    return {};
}

// The address inside a link answers as a launch address: the launch data of a question.
void ExpectLaunches(const Link& link, const QString& questionId)
{
    const Answer a = Fetch(link.href.mid(kScheme.size()), true);
    EXPECT_EQ(a.status, 200) << link.href.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(a.body).object();
    EXPECT_EQ(o.value(QStringLiteral("flag")).toString(), QStringLiteral("1")) << a.body.toStdString();
    EXPECT_EQ(o.value(QStringLiteral("data"))
                  .toObject()
                  .value(QStringLiteral("question"))
                  .toObject()
                  .value(QStringLiteral("questid"))
                  .toString(),
              questionId);
}

QString QuestionId(const QString& paperPath)
{
    static const QRegularExpression id(QStringLiteral("<questionid>([^<]*)</questionid>"));
    return id.match(QString::fromUtf8(ReadHostFile(paperPath))).captured(1);
}

} // namespace

TEST(PracticeSiteIndex, ListsEverySampleAsALaunchLinkWithItsTitle)
{
    SiteProcess site;
    ASSERT_FALSE(site.url().isEmpty());
    const QString samples = qEnvironmentVariable("PRAVIK_SOURCE_DIR") + QStringLiteral("/samples");
    const QMap<QString, Link> links = SchemeLinks(site.url());
    int count = 0;
    for (const QString& name : QDir(samples).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString dir = samples + QLatin1Char('/') + name;
        if (!QFile::exists(dir + QStringLiteral("/Paper.xml")))
            continue;
        ++count;
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(links.contains(name));
        const Link& link = links[name];
        EXPECT_EQ(link.href, kScheme + site.url() + QStringLiteral("/launch/") + name);
        EXPECT_EQ(link.text, FirstLine(dir + QStringLiteral("/description.txt")));
        EXPECT_FALSE(link.text.isEmpty());
        ExpectLaunches(link, QuestionId(dir + QStringLiteral("/Paper.xml")));
    }
    EXPECT_GT(count, 0);
    EXPECT_EQ(links.size(), count);
}

// Questions of a folder of the test's own: titles and folder names a real site may have.
TEST(PracticeSiteIndex, TitlesAndNamesOfAQuestionFolder)
{
    struct Row {
        const char* what;
        QString folder;
        QByteArray description; // written as description.txt unless null
        QString title; // the link's text
        QString launchPath; // the link's address after the site's address
        bool paper = true;
    };
    const std::vector<Row> rows = {
        {"a title with markup is shown as text", QStringLiteral("markup"), "<b>A & \"B\"</b>\nrest\n",
         QStringLiteral("<b>A & \"B\"</b>"), QStringLiteral("/launch/markup")},
        {"blank lines before the title are skipped", QStringLiteral("blank"), "\n  \n 标题 \n",
         QStringLiteral("标题"), QStringLiteral("/launch/blank")},
        {"without a description the folder name is the title", QStringLiteral("nodesc"), QByteArray(),
         QStringLiteral("nodesc"), QStringLiteral("/launch/nodesc")},
        {"a Chinese folder name is percent-encoded in the link", QStringLiteral("春天"), "春天\n",
         QStringLiteral("春天"), QStringLiteral("/launch/%E6%98%A5%E5%A4%A9")},
        {"a space and a quote in the folder name are percent-encoded", QStringLiteral("a b\"c"), "t\n",
         QStringLiteral("t"), QStringLiteral("/launch/a%20b%22c")},
        {"a folder without a paper is no question", QStringLiteral("nopaper"), "x\n", QString(), QString(),
         false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString samples = qEnvironmentVariable("PRAVIK_SOURCE_DIR")
        + QStringLiteral("/samples/windows-folder");
    const QByteArray paper = ReadHostFile(samples + QStringLiteral("/Paper.xml"));
    ASSERT_FALSE(paper.isEmpty());
    for (const Row& r : rows) {
        const QString d = dir.filePath(r.folder);
        QDir().mkpath(d);
        if (r.paper)
            WriteHostFile(d + QStringLiteral("/Paper.xml"), paper);
        if (!r.description.isNull())
            WriteHostFile(d + QStringLiteral("/description.txt"), r.description);
    }
    SiteProcess site({QStringLiteral("--questions"), dir.path()});
    ASSERT_FALSE(site.url().isEmpty());
    const QMap<QString, Link> links = SchemeLinks(site.url());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (!r.paper) {
            EXPECT_FALSE(links.contains(r.folder));
            continue;
        }
        ASSERT_TRUE(links.contains(r.folder));
        EXPECT_EQ(links[r.folder].text, r.title);
        EXPECT_EQ(links[r.folder].href, kScheme + site.url() + r.launchPath);
        ExpectLaunches(links[r.folder], QuestionId(samples + QStringLiteral("/Paper.xml")));
    }
    EXPECT_EQ(links.size(), qsizetype(rows.size() - 1));
}
