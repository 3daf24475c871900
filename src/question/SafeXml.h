#pragma once
// A small read-only XML tree for the files that come from the website (paper, step
// table) and from the scoring engine (its result file). A document that carries a
// document type declaration is refused whatever its encoding, so no entity of a file
// is ever expanded; so is a document nested deeper than kMaxXmlDepth.
#include <QByteArray>
#include <QList>
#include <QString>

// The deepest nesting of elements a document may have (the real files are a few
// levels deep).
inline constexpr int kMaxXmlDepth = 256;

struct XmlNode {
    QString name;
    QString text; // the element's own character data, without that of its children
    QList<XmlNode> children; // child elements in document order
    qsizetype textPos = 0; // where in the parent's own text this element stands

    XmlNode() = default;
    explicit XmlNode(QString elementName) : name(std::move(elementName)) { }
    XmlNode(const XmlNode&) = default;
    XmlNode(XmlNode&&) noexcept = default;
    XmlNode& operator=(const XmlNode&) = default;
    XmlNode& operator=(XmlNode&&) noexcept = default;
    // Takes the subtree apart level by level: however deep a tree is, its
    // destruction uses no stack frame per level.
    ~XmlNode();

    // All character data below the element, in document order.
    QString allText() const;
    // First child element with this exact name, nullptr when none.
    const XmlNode* child(const QString& childName) const;
    // As child(), but throws XmlError naming the missing element.
    const XmlNode& need(const QString& childName) const;
};

struct XmlError {
    QString message;
};

// Parses a document; false with the reason in error on malformed input, a DTD or
// nesting deeper than kMaxXmlDepth.
bool ParseXml(const QByteArray& data, XmlNode& root, QString* error = nullptr);
// Loads a file given as a Windows path.
bool LoadXmlFile(const QString& winPath, XmlNode& root, QString* error = nullptr);
