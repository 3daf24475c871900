/*
 * Keeps the school's site for the whole PC and the browser policies that follow from it. SetSite
 * writes the site file, reads the origins back through CurrentOrigins and hands them to
 * writePolicies. For each installed browser in the table, writePolicies either writes a whole
 * Chromium-family file or merges our handler and auto-launch rule into Firefox's shared
 * policies.json. ClearSite walks the same table: it deletes Chromium-family files, takes only our
 * entries out of Firefox's file, and removes folders left empty up to each entry's kept folder.
 * The JSON builders take and return text without touching files, while the file steps read, write
 * and record each result in a TSiteReport.
 */
#include "SiteSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUrl>

#include "platform/WinSiteSettings.h"

namespace {

// Chooses the file handling: a ChromiumFamily file holds only our policy and is written or removed
// whole; Firefox's policies.json may hold other policies, so ours is merged in and taken out.
enum class PolicyKind { ChromiumFamily, Firefox };

// The browsers whose policies the site command writes: a browser counts as installed
// when one of its marks exists. The folders made for the policy file are removed with
// it when empty, up to the folder that belongs to the browser or the system.
struct TBrowserPolicy {
    // The browser's name as DescribeSitePolicies prints it.
    const char* name;
    // Paths in host form; each one goes through win::SystemPath before it is checked.
    QStringList installedMarks;
    const char* policyFile;
    // The stop of removeEmptyFolders: this folder and those above it are never removed.
    const char* keptFolder;
    PolicyKind kind;
};

// Built once, on the first call. writePolicies, ClearSite and DescribeSitePolicies all walk this
// table, so a new browser needs only a new entry here.
const QList<TBrowserPolicy>& browserPolicies()
{
    static const QList<TBrowserPolicy> table{
        {"chromium",
         {"/usr/lib/chromium", "/usr/bin/chromium"},
         "/etc/chromium/policies/managed/pravik.json",
         "/etc/chromium",
         PolicyKind::ChromiumFamily},
        {"google-chrome",
         {"/opt/google/chrome"},
         "/etc/opt/chrome/policies/managed/pravik.json",
         "/etc/opt",
         PolicyKind::ChromiumFamily},
        // Firefox reads the machine's policies from /etc/firefox, the ESR of Debian too
        // (not from /etc/firefox-esr); the folder is not the browser's own.
        {"firefox-esr",
         {"/usr/lib/firefox-esr"},
         "/etc/firefox/policies/policies.json",
         "/etc",
         PolicyKind::Firefox},
    };
    return table;
}

// True as soon as one mark exists; a browser with no marks never counts as installed.
bool installed(const TBrowserPolicy& b)
{
    for (const QString& mark : b.installedMarks)
        if (QFileInfo::exists(win::SystemPath(mark)))
            return true;
    return false;
}

// Writes a file of the machine's settings whole (readable by every user).
bool writeSystemFile(const QString& host, const QByteArray& data, TSiteReport& r)
{
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(QFileInfo(host).absolutePath())) {
        r.errors << QStringLiteral("cannot create the folder of ") + host;
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
    // write leaves the previous file as it was.
    QSaveFile f(host);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        r.errors << QStringLiteral("cannot write ") + host + QStringLiteral(": ") + f.errorString();
        return false;
    }
    // Set after the commit to mode 0644, so every user's browser can read the policy and only the
    // owner can change it.
    QFile::setPermissions(host, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    r.lines << QStringLiteral("wrote ") + host;
    return true;
}

void removeSystemFile(const QString& host, TSiteReport& r)
{
    // A missing file is no error and adds no report line, so clearing twice stays quiet.
    if (!QFileInfo::exists(host))
        return;
    if (QFile::remove(host))
        r.lines << QStringLiteral("removed ") + host;
    else
        r.errors << QStringLiteral("cannot remove ") + host;
}

QByteArray readFile(const QString& host)
{
    QFile f(host);
    // A missing or unreadable file reads as empty, which parseObject takes as an empty object.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The existing policies.json as an object; an empty or missing file is an empty one.
bool parseObject(const QByteArray& text, QJsonObject* object, QString* error)
{
    // Text of whitespace only counts as empty, so an emptied file simply takes the new policies.
    if (text.trimmed().isEmpty()) {
        *object = {};
        return true;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &pe);
    // Valid JSON that is an array or a scalar is refused as well; the caller reports the error and
    // does not rewrite the file.
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = QStringLiteral("not a JSON object, left as it is");
        return false;
    }
    *object = doc.object();
    return true;
}

// Only installed browsers get a file. A Chromium-family file is replaced whole with our single
// rule; Firefox's file is read, merged and written back, or left untouched with an error when it
// cannot be parsed. A failure for one browser does not stop the others.
TSiteReport writePolicies(const QStringList& origins, const QString& handlerPath)
{
    TSiteReport r;
    for (const TBrowserPolicy& b : browserPolicies()) {
        if (!installed(b))
            continue;
        const QString file = win::SystemPath(QLatin1String(b.policyFile));
        if (b.kind == PolicyKind::ChromiumFamily) {
            writeSystemFile(file, ChromiumPolicy(origins), r);
            continue;
        }
        QString error;
        const QByteArray merged = MergeFirefoxPolicy(readFile(file), origins, handlerPath, &error);
        if (!error.isEmpty())
            r.errors << file + QStringLiteral(": ") + error;
        else
            writeSystemFile(file, merged, r);
    }
    return r;
}

// Removes a folder and its parents up to (not including) stop while they are empty.
void removeEmptyFolders(QString dir, const QString& stop)
{
    // Example: dir /etc/chromium/policies/managed with stop /etc/chromium removes managed, then
    // policies if it is empty, and then ends, because /etc/chromium does not start with
    // "/etc/chromium/". The loop also ends at the first folder that is not empty or cannot be
    // removed.
    while (dir.startsWith(stop + '/') && QDir(dir).isEmpty() && QDir().rmdir(dir))
        dir = QFileInfo(dir).absolutePath();
}

// The policy that lets a site open the client's links without the browser's question
// (Chromium's and Firefox's name and form are the same), and our rule in it.
constexpr const char* kAutoLaunch = "AutoLaunchProtocolsFromOrigins";

QJsonObject autoLaunchRule(const QStringList& origins)
{
    // One rule object serves both browsers: it allows our scheme from each listed origin.
    return {{QStringLiteral("protocol"), QLatin1String(kLinkScheme)},
            {QStringLiteral("allowed_origins"), QJsonArray::fromStringList(origins)}};
}

// The rules of a policies object without ours.
QJsonArray otherAutoLaunchRules(const QJsonObject& policies)
{
    // Keeps every rule whose protocol is not ours, including entries that are not objects (their
    // protocol reads as empty), so a rewrite replaces our rule alone and leaves the others in
    // their order.
    QJsonArray rules;
    for (const QJsonValue& rule : policies.value(QLatin1String(kAutoLaunch)).toArray())
        if (rule.toObject().value(QStringLiteral("protocol")).toString() != QLatin1String(kLinkScheme))
            rules.append(rule);
    return rules;
}

} // namespace

QString NormaliseSite(const QString& address, QString* error)
{
    // StrictMode makes QUrl reject invalid characters instead of repairing them, so a mistyped
    // address is reported.
    const QUrl u(address.trimmed(), QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    QString reason;
    if (!u.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        reason = QStringLiteral("the site must be an http:// or https:// address");
    else if (u.host().isEmpty())
        reason = QStringLiteral("the site address has no host");
    else if (u.hasQuery() || u.hasFragment())
        reason = QStringLiteral("the site address must not have a query or a fragment");
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return {};
    }
    QString site = u.adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments)
                       .toString(QUrl::FullyEncoded);
    while (site.endsWith('/'))
        site.chop(1);
    return site;
}

QString SiteOrigin(const QString& site) { return win::WebOrigin(site); }

QString CurrentSite() { return win::ReadSiteSettings().value(QStringLiteral("WebUrl")); }

QStringList CurrentOrigins() { return win::SiteOrigins(win::ReadSiteSettings()); }

QByteArray ChromiumPolicy(const QStringList& origins)
{
    // The file holds only this policy with our one rule, because pravik.json is the only file this
    // code writes in the managed folder.
    const QJsonObject policy{{QLatin1String(kAutoLaunch), QJsonArray{autoLaunchRule(origins)}}};
    return QJsonDocument(policy).toJson(QJsonDocument::Indented);
}

QByteArray MergeFirefoxPolicy(const QByteArray& existing, const QStringList& origins,
                              const QString& handlerPath, QString* error)
{
    QJsonObject root;
    // On a parse failure this returns empty text with error set. writePolicies tests the error,
    // not the emptiness, so that empty text is never written.
    if (!parseObject(existing, &root, error))
        return {};
    // Each level is taken as a copy, changed, and inserted back up the chain, because QJsonObject
    // values are not edited in place; a missing level starts as an empty object.
    QJsonObject policies = root.value(QStringLiteral("policies")).toObject();
    QJsonObject handlers = policies.value(QStringLiteral("Handlers")).toObject();
    QJsonObject schemes = handlers.value(QStringLiteral("schemes")).toObject();
    const QJsonObject app{{QStringLiteral("name"), QStringLiteral("Pravik")},
                          {QStringLiteral("path"), handlerPath}};
    // insert replaces any earlier entry for our scheme, so setting the site again updates the
    // handler path instead of adding a second one.
    schemes.insert(QLatin1String(kLinkScheme),
                   QJsonObject{{QStringLiteral("action"), QStringLiteral("useHelperApp")},
                               {QStringLiteral("ask"), false},
                               {QStringLiteral("handlers"), QJsonArray{app}}});
    handlers.insert(QStringLiteral("schemes"), schemes);
    policies.insert(QStringLiteral("Handlers"), handlers);
    // The handler alone still has Firefox ask whether the site may open the link.
    QJsonArray rules = otherAutoLaunchRules(policies);
    rules.append(autoLaunchRule(origins));
    policies.insert(QLatin1String(kAutoLaunch), rules);
    root.insert(QStringLiteral("policies"), policies);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QByteArray RemoveFirefoxPolicy(const QByteArray& existing, QString* error)
{
    QJsonObject root;
    // Unlike the merge, a failed parse returns the text unchanged; ClearSite sees the error and
    // leaves the file alone.
    if (!parseObject(existing, &root, error))
        return existing;
    QJsonObject policies = root.value(QStringLiteral("policies")).toObject();
    QJsonObject handlers = policies.value(QStringLiteral("Handlers")).toObject();
    QJsonObject schemes = handlers.value(QStringLiteral("schemes")).toObject();
    // Removing from a level that is missing does no harm: an absent schemes object reads as empty
    // and is dropped again below.
    schemes.remove(QLatin1String(kLinkScheme));
    // What becomes empty goes, so that a file that held only our handler goes too.
    if (schemes.isEmpty())
        handlers.remove(QStringLiteral("schemes"));
    else
        handlers.insert(QStringLiteral("schemes"), schemes);
    if (handlers.isEmpty())
        policies.remove(QStringLiteral("Handlers"));
    else
        policies.insert(QStringLiteral("Handlers"), handlers);
    const QJsonArray rules = otherAutoLaunchRules(policies);
    if (rules.isEmpty())
        policies.remove(QLatin1String(kAutoLaunch));
    else
        policies.insert(QLatin1String(kAutoLaunch), rules);
    if (policies.isEmpty())
        root.remove(QStringLiteral("policies"));
    else
        root.insert(QStringLiteral("policies"), policies);
    // An empty result tells ClearSite to delete the file. For example, a file holding only our
    // handler and rule ends as an empty root and gives empty text.
    return root.isEmpty() ? QByteArray() : QJsonDocument(root).toJson(QJsonDocument::Indented);
}

TSiteReport SetSite(const QString& site, const QString& handlerPath)
{
    TSiteReport r;
    // The school's further origins belong to its site: kept while the site keeps its
    // origin, dropped with an old site.
    const QMap<QString, QString> before = win::ReadSiteSettings();
    const QString further = before.value(QStringLiteral("AllowedOrigins"));
    const bool sameSite = win::WebOrigin(before.value(QStringLiteral("WebUrl"))) == SiteOrigin(site);
    // The file is written from scratch: only WebUrl and, when kept, AllowedOrigins appear in the
    // new section.
    QByteArray text = QByteArray(
                          "; The school's website for every user of this PC, written by pravik-admin site.\n"
                          "; Further origins of the school's exercise links: AllowedOrigins=URL URL ...\n[")
        + win::kSiteSection + "]\nWebUrl=" + site.toUtf8() + '\n';
    if (!further.isEmpty() && sameSite)
        text += "AllowedOrigins=" + further.toUtf8() + '\n';
    // When the site file cannot be written, no policies are written either, so the browsers are
    // not given origins the file does not list.
    if (!writeSystemFile(win::SystemPath(QLatin1String(win::kSiteSettingsPath)), text, r))
        return r;
    if (!further.isEmpty())
        r.lines << (sameSite ? QStringLiteral("kept AllowedOrigins=")
                             : QStringLiteral("dropped AllowedOrigins="))
                + further;
    // The origins are read back from the file just written, not derived from site, so the policies
    // match what the file now lists, kept further origins included.
    const TSiteReport p = writePolicies(CurrentOrigins(), handlerPath);
    r.lines << p.lines;
    r.errors << p.errors;
    return r;
}

TSiteReport RefreshSitePolicies(const QString& handlerPath)
{
    const QStringList origins = CurrentOrigins();
    // With no site set nothing is written, and the empty report counts as success.
    return origins.isEmpty() ? TSiteReport{} : writePolicies(origins, handlerPath);
}

TSiteReport ClearSite(bool keepSiteFile)
{
    TSiteReport r;
    // Every browser's file, installed or not: a browser removed since keeps no policy.
    for (const TBrowserPolicy& b : browserPolicies()) {
        const QString file = win::SystemPath(QLatin1String(b.policyFile));
        if (!QFileInfo::exists(file))
            continue;
        if (b.kind == PolicyKind::ChromiumFamily) {
            removeSystemFile(file, r);
        } else {
            const QByteArray before = readFile(file);
            QString error;
            const QByteArray after = RemoveFirefoxPolicy(before, &error);
            // An unparsable file is reported and kept, a file that becomes empty is deleted, and
            // an unchanged one is not rewritten.
            if (!error.isEmpty())
                r.errors << file + QStringLiteral(": ") + error;
            else if (after.isEmpty())
                removeSystemFile(file, r);
            else if (after != before)
                writeSystemFile(file, after, r);
        }
        // This runs even when nothing was removed; it stops at the first folder that is not empty,
        // so it then changes nothing.
        removeEmptyFolders(QFileInfo(file).absolutePath(), win::SystemPath(QLatin1String(b.keptFolder)));
    }
    if (!keepSiteFile) {
        const QString file = win::SystemPath(QLatin1String(win::kSiteSettingsPath));
        removeSystemFile(file, r);
        // The site file's folders are removed while empty, up to but not including /etc.
        removeEmptyFolders(QFileInfo(file).absolutePath(), win::SystemPath(QStringLiteral("/etc")));
    }
    return r;
}

QStringList DescribeSitePolicies()
{
    QStringList out;
    QStringList ignored;
    // ignored collects the AllowedOrigins entries that SiteOrigins did not accept.
    const QStringList origins = win::SiteOrigins(win::ReadSiteSettings(), &ignored);
    if (!origins.isEmpty())
        out << QStringLiteral("exercise links from: ") + origins.join(QStringLiteral(" "));
    if (!ignored.isEmpty())
        out << QStringLiteral("ignored in AllowedOrigins (no web address): ")
                + ignored.join(QStringLiteral(" "));
    for (const TBrowserPolicy& b : browserPolicies()) {
        const QString file = win::SystemPath(QLatin1String(b.policyFile));
        QString state;
        if (!installed(b))
            state = QStringLiteral("not installed");
        else if (!readFile(file).contains(kLinkScheme))
            state = QStringLiteral("no policy");
        else
            state = file;
        out << QLatin1String(b.name) + QStringLiteral(": ") + state;
    }
    return out;
}
