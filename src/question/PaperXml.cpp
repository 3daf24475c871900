/*
 * Reads the paper file into a TPaperInfo. ReadPaperXml checks that the file exists, loads it with
 * LoadXmlFile and passes the tree to PaperInfoFromXml. That function fills a copy of the record
 * and assigns it back only when every element is present and no zero check fails. A missing
 * element or a non-numeric value is raised as XmlError by need() or the number readers and turned
 * into a false return, so callers only see true or false.
 */
#include "question/PaperXml.h"

#include "common/PathUtils.h"
#include "log/RunLog.h"
#include "question/SafeXml.h"

namespace {

// Trims the element's whole text and reads it as a decimal integer; empty or non-numeric text
// throws XmlError, which PaperInfoFromXml catches.
qint32 toInt(const XmlNode& n)
{
    bool ok = false;
    const qint32 v = n.allText().trimmed().toInt(&ok, 10);
    if (!ok)
        throw XmlError{QStringLiteral("'%1' is not a valid integer value").arg(n.allText())};
    return v;
}

double toFloat(const XmlNode& n)
{
    bool ok = false;
    const double v = n.allText().trimmed().toDouble(&ok);
    if (!ok)
        throw XmlError{QStringLiteral("'%1' is not a valid floating point value").arg(n.allText())};
    return v;
}

} // namespace

bool ReadPaperXml(const QString& fileName, TPaperInfo& info)
{
    RunLog(QStringLiteral("TwebServer.ReadPaperXml In"));
    // A missing file returns false before any parsing and without the "Out" log line.
    if (!pathutil::FileExists(fileName))
        return false;
    XmlNode root;
    if (!LoadXmlFile(fileName, root) || !PaperInfoFromXml(root, info))
        return false;
    RunLog(QStringLiteral("TwebServer.ReadPaperXml Out"));
    return true;
}

bool PaperInfoFromXml(const XmlNode& root, TPaperInfo& info)
{
    try {
        // The fields are filled on a copy, so a failure part way through leaves the caller's
        // record untouched; fields not read here keep their earlier values.
        TPaperInfo out = info;
        const qint32 moduleid = toInt(
            root.need(QStringLiteral("paperinfo")).need(QStringLiteral("moduleid")));
        if (moduleid == 0)
            return false;
        out.moduleid = moduleid;
        const XmlNode& quest = root.need(QStringLiteral("questions")).need(QStringLiteral("quest"));
        // A quest element without child elements is accepted, and then only moduleid changes.
        if (!quest.children.isEmpty()) {
            out.questionid = toInt(quest.need(QStringLiteral("questionid")));
            if (out.questionid == 0)
                return false;
            out.score = toFloat(quest.need(QStringLiteral("score")));
            out.questiondescription = quest.need(QStringLiteral("questiondescription")).allText();
            out.questiontype = toInt(quest.need(QStringLiteral("questiontype")));
            if (out.questiontype == 0)
                return false;
            out.knowledgep = quest.need(QStringLiteral("knowledgep")).allText();
            out.operationtype = toInt(quest.need(QStringLiteral("operationtype")));
            if (out.operationtype == 0)
                return false;
        }
        info = out;
    } catch (const XmlError&) {
        return false;
    }
    return true;
}
