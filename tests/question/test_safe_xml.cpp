// The XML reader of the downloaded files: depth, text, document type declarations.
#include <gtest/gtest.h>

#include <QStringEncoder>

#include "question/SafeXml.h"

namespace {

// Wraps text in depth levels of <a> elements.
QByteArray nested(int depth, const QByteArray& text = {})
{
    return QByteArray("<a>").repeated(depth) + text + QByteArray("</a>").repeated(depth);
}

// Adds up each node's own text, walking with an explicit list instead of recursion so that deep
// trees can be measured.
qsizetype storedText(const XmlNode& root)
{
    qsizetype total = 0;
    QList<const XmlNode*> todo{&root};
    while (!todo.isEmpty()) {
        const XmlNode* n = todo.takeLast();
        total += n->text.size();
        for (const XmlNode& c : n->children)
            todo.append(&c);
    }
    return total;
}

// Encodes text with an optional byte order mark, so the same document can be tried in several byte
// forms.
QByteArray encoded(QStringConverter::Encoding encoding, const QString& text, bool bom = true)
{
    QStringEncoder encoder(encoding, bom ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return encoder(text);
}

QByteArray gbk(const QString& text)
{
    QStringEncoder encoder("GB18030");
    return encoder(text);
}

} // namespace

// Exactly kMaxXmlDepth levels are accepted and one more is refused. Much deeper inputs are refused
// too, and why carries the reason.
TEST(SafeXml, NestingDepthIsBounded)
{
    const struct {
        const char* what;
        int depth;
        bool ok;
    } cases[] = {
        {"a few levels", 5, true},
        {"at the bound", kMaxXmlDepth, true},
        {"one beyond the bound", kMaxXmlDepth + 1, false},
        {"30,000 levels", 30000, false},
        {"400,000 levels", 400000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XmlNode root;
        QString why;
        EXPECT_EQ(ParseXml(nested(c.depth), root, &why), c.ok) << why.toStdString();
    }
}

TEST(SafeXml, DeepTreeIsDestroyedWithoutRecursion)
{
    // A tree built by a caller is not bounded by the reader: its destruction must
    // still not take a stack frame per level.
    XmlNode root{QStringLiteral("a")};
    XmlNode* at = &root;
    // Builds a chain of one million levels, deeper than the reader would ever accept.
    for (int i = 0; i < 1000000; ++i) {
        at->children.append(XmlNode{QStringLiteral("a")});
        at = &at->children.last();
    }
    XmlNode copy = root; // a shared copy is destroyed first, then the last owner
    copy = XmlNode{};
    root = XmlNode{};
    SUCCEED();
}

// Each node stores only its own text runs, so "x","y","z","w","v" total 5 characters. allText
// joins them in document order.
TEST(SafeXml, EachTextIsStoredOnce)
{
    XmlNode root;
    ASSERT_TRUE(ParseXml("<a>x<b>y<c>z</c>w</b>v</a>", root));
    EXPECT_EQ(storedText(root), 5);
    EXPECT_EQ(root.allText(), QStringLiteral("xyzwv"));
    EXPECT_EQ(root.need(QStringLiteral("b")).allText(), QStringLiteral("yzw"));
    EXPECT_EQ(root.need(QStringLiteral("b")).need(QStringLiteral("c")).allText(), QStringLiteral("z"));

    // 10,000 characters under 200 levels are stored once, not once per ancestor.
    ASSERT_TRUE(ParseXml(nested(200, QByteArray(10000, 'x')), root));
    EXPECT_EQ(storedText(root), 10000);
    EXPECT_EQ(root.allText().size(), 10000);
}

// The declaration is refused whether the bytes are UTF-8, UTF-16 in either byte order with a mark,
// UTF-16LE without a mark, or GBK.
TEST(SafeXml, DocumentTypeDeclarationIsRefusedInEveryEncoding)
{
    const QString doc = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"%1\"?><!DOCTYPE r [<!ENTITY e \"boom\">]><r>&e;</r>");
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", doc.arg(QStringLiteral("utf-8")).toUtf8()},
        {"UTF-16LE with BOM", encoded(QStringEncoder::Utf16LE, doc.arg(QStringLiteral("utf-16")))},
        {"UTF-16BE with BOM", encoded(QStringEncoder::Utf16BE, doc.arg(QStringLiteral("utf-16")))},
        {"UTF-16LE without BOM", encoded(QStringEncoder::Utf16LE, doc.arg(QStringLiteral("utf-16")), false)},
        {"GBK", gbk(doc.arg(QStringLiteral("gbk")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XmlNode root;
        EXPECT_FALSE(ParseXml(c.bytes, root));
        // No text is left in root, so the entity was never expanded.
        EXPECT_TRUE(root.allText().isEmpty());
    }
}
