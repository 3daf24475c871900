#include "question/SafeXml.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include "platform/WinPaths.h"

XmlNode::~XmlNode()
{
    if (children.isEmpty())
        return;
    // Every node taken from the work list has its children moved to the list before
    // it is destroyed, so each destructor called from here finds no children.
    QList<XmlNode> pending = std::move(children);
    while (!pending.isEmpty()) {
        XmlNode last = std::move(pending.last());
        pending.removeLast();
        for (XmlNode& c : last.children)
            pending.append(std::move(c));
        last.children.clear();
    }
}

QString XmlNode::allText() const
{
    // Iterative as well: a stack of (node, next child) in place of recursion.
    QString out;
    struct Frame {
        const XmlNode* node;
        qsizetype next; // index of the next child to visit
        qsizetype pos; // how much of the node's own text is written
    };
    QList<Frame> stack{{this, 0, 0}};
    while (!stack.isEmpty()) {
        Frame& f = stack.last();
        const XmlNode& n = *f.node;
        if (f.next < n.children.size()) {
            const XmlNode& c = n.children.at(f.next++);
            const qsizetype at = qBound(f.pos, c.textPos, n.text.size());
            out += QStringView(n.text).mid(f.pos, at - f.pos);
            f.pos = at;
            stack.append({&c, 0, 0});
            continue;
        }
        out += QStringView(n.text).mid(f.pos);
        stack.removeLast();
    }
    return out;
}

const XmlNode* XmlNode::child(const QString& childName) const
{
    for (const XmlNode& c : children)
        if (c.name == childName)
            return &c;
    return nullptr;
}

const XmlNode& XmlNode::need(const QString& childName) const
{
    const XmlNode* c = child(childName);
    if (!c)
        throw XmlError{QStringLiteral("Node \"%1\" not found").arg(childName)};
    return *c;
}

namespace {

// The declared encoding of the document ("" when none is declared).
QString declaredEncoding(const QByteArray& data)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9_.:-]+)[\"']"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(data.left(200)));
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

} // namespace

bool ParseXml(const QByteArray& data, XmlNode& root, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };

    QXmlStreamReader reader;
    // Chinese documents of the website may declare a GB encoding: decode those here
    // (the reader itself knows only the Unicode encodings and Latin-1).
    const QString enc = declaredEncoding(data);
    QString decoded;
    if (enc == QLatin1String("gb2312") || enc == QLatin1String("gbk") || enc == QLatin1String("gb18030")) {
        QStringDecoder dec("GB18030");
        decoded = dec.decode(data);
        // Drop the declaration so that the reader does not apply it a second time.
        static const QRegularExpression decl(QStringLiteral("^\\s*<\\?xml[^>]*\\?>"));
        decoded.remove(decl);
        reader.addData(decoded);
    } else {
        reader.addData(data);
    }

    QList<XmlNode> stack;
    bool haveRoot = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        switch (token) {
        case QXmlStreamReader::DTD:
            return fail(QStringLiteral("document type declarations are not accepted"));
        case QXmlStreamReader::EntityReference:
            return fail(QStringLiteral("entity references are not accepted"));
        case QXmlStreamReader::StartElement:
            if (stack.isEmpty() && haveRoot)
                return fail(QStringLiteral("more than one root element"));
            if (stack.size() >= kMaxXmlDepth)
                return fail(
                    QStringLiteral("the elements are nested deeper than %1 levels").arg(kMaxXmlDepth));
            stack.append(XmlNode(reader.name().toString()));
            if (stack.size() > 1)
                stack.last().textPos = stack.at(stack.size() - 2).text.size();
            break;
        case QXmlStreamReader::Characters:
            if (!stack.isEmpty())
                stack.last().text += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            XmlNode done = stack.takeLast();
            if (stack.isEmpty()) {
                root = std::move(done);
                haveRoot = true;
            } else {
                stack.last().children.append(std::move(done));
            }
            break;
        }
        default:
            break;
        }
    }
    if (reader.hasError())
        return fail(reader.errorString());
    if (!haveRoot)
        return fail(QStringLiteral("the document has no root element"));
    return true;
}

bool LoadXmlFile(const QString& winPath, XmlNode& root, QString* error)
{
    const QString host = win::toHost(winPath);
    QFile f(host);
    if (host.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot open ") + winPath;
        return false;
    }
    return ParseXml(f.readAll(), root, error);
}
