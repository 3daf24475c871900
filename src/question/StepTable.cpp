/*
 * Reads the question's step table from its XML file and answers questions about it.
 * ReadQuestionStepTable loads the file and StepTableFromXml builds the rows; GetPaperQuestionStep
 * adds retries and keeps a table that is already filled. The other functions scan the rows by
 * knowledge code: they find one step, test a code group, list the file names the steps expect to
 * be saved, match those against the saved files, and derive the IP desktop level from a step file.
 * Functions that turn codes into numbers throw EConvertError for a non-numeric code.
 */
#include "question/StepTable.h"

#include <QStringDecoder>

#include "common/KelPubLib.h"
#include "common/PathUtils.h"
#include "platform/WinPaths.h"
#include "log/RunLog.h"
#include "question/SafeXml.h"

namespace {

// Throws EConvertError rather than XmlError, so a caller that catches only XmlError lets it pass;
// IpStepLevelFromXml catches both.
int knowledgeNumber(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

} // namespace

// Returns true whenever it returns; every failure arrives as XmlError carrying LoadXmlFile's
// reason or the name of the missing element.
bool ReadQuestionStepTable(TTamryQuestionStepInfos& steps, const QString& fileName)
{
    XmlNode root;
    QString why;
    if (!LoadXmlFile(fileName, root, &why))
        throw XmlError{why};
    StepTableFromXml(root, steps);
    return true;
}

void StepTableFromXml(const XmlNode& root, TTamryQuestionStepInfos& steps)
{
    // The document's root element must itself be questionsteps.
    if (root.name != QLatin1String("questionsteps"))
        throw XmlError{QStringLiteral("Node \"questionsteps\" not found")};
    TTamryQuestionStepInfos out;
    // Every child except tOperationStepGroups counts as a step row, whatever its name. A row
    // missing any of the listed children throws, and because rows are collected in out, steps
    // stays unchanged.
    for (const XmlNode& row : root.children) {
        if (row.name == QLatin1String("tOperationStepGroups"))
            continue;
        TTamryQuestionStepInfo s;
        s.questionid = row.need(QStringLiteral("questionid")).allText();
        s.autoid = row.need(QStringLiteral("autoid")).allText();
        s.knowledge = row.need(QStringLiteral("knowledge")).allText();
        QString* paras[] = {&s.para1, &s.para2, &s.para3, &s.para4, &s.para5,
                            &s.para6, &s.para7, &s.para8, &s.para9};
        for (int i = 0; i < 9; ++i)
            *paras[i] = row.need(QStringLiteral("para%1").arg(i + 1)).allText();
        s.isscore = row.need(QStringLiteral("isscore")).allText();
        s.scoregene = row.need(QStringLiteral("scoregene")).allText();
        s.rightcount = row.need(QStringLiteral("rightcount")).allText();
        s.wrongcount = row.need(QStringLiteral("wrongcount")).allText();
        out.append(s);
    }
    steps = out;
}

namespace {

// Empty input, or Base64 that fails to decode, gives "". GB18030 is used because it is a superset
// of GBK.
QString decodeName(const QString& b64)
{
    const QString t = b64.trimmed();
    if (t.isEmpty())
        return {};
    // The names are Base64 (MIME alphabet) of the ANSI (GBK) bytes of the file name.
    const auto r = QByteArray::fromBase64Encoding(t.toLatin1());
    if (!r)
        return {};
    QStringDecoder gbk("GB18030");
    return gbk.decode(*r);
}

} // namespace

bool GetPaperQuestionStep(TTamryQuestionStepInfos& steps, const QString& fileName)
{
    // A table that already has rows is returned as it is; to force a reread, the caller must clear
    // it first.
    if (!steps.isEmpty())
        return true;
    // Three attempts with a 100 ms delay only between them, so at most 200 ms of waiting. Each
    // attempt starts from an empty list. Exceptions other than XmlError are not caught here.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        try {
            steps.clear();
            if (ReadQuestionStepTable(steps, fileName))
                return true;
        } catch (const XmlError& e) {
            RunLog(QStringLiteral("TDM.GetPaperQuestionStep ERROR: %1").arg(e.message));
        }
        if (attempt < 3)
            TKelPubLib::Delay(100, true);
    }
    return false;
}

// Linear scan with an exact, case-sensitive comparison and no trimming; current is left untouched
// when nothing matches.
bool FindStepByKnowledge(const TTamryQuestionStepInfos& steps, const QString& knowledge,
                         TTamryQuestionStepInfo& current)
{
    for (const auto& s : steps) {
        if (s.knowledge == knowledge) {
            current = s;
            return true;
        }
    }
    return false;
}

bool HasKnowledgeGroup(const TTamryQuestionStepInfos& steps, int group)
{
    for (const auto& s : steps)
        if (knowledgeNumber(s.knowledge) / 1000 == group)
            return true;
    return false;
}

bool ExpectedSaveFiles(const TTamryQuestionStepInfos& steps, int questId, QStringList& list)
{
    for (const auto& s : steps) {
        const int k = knowledgeNumber(s.knowledge);
        QString para;
        // The code decides which parameter holds the encoded file name; all other codes are
        // skipped.
        if (k == 6002 || k == 7002 || k == 13002)
            para = s.para1;
        else if (k == 8002 || k == 14002)
            para = s.para2;
        else
            continue;
        const QString name = decodeName(para);
        // Entries are appended to whatever the list already holds, and the result reports the
        // whole list. Example: questId 7 with decoded name a.doc adds "7|a.doc".
        if (!name.isEmpty())
            list.append(QString::number(questId) + QLatin1Char('|') + name);
    }
    return !list.isEmpty();
}

void MatchSavedFiles(const TTamryQuestionStepInfos& steps, int questId, const QStringList& savedFiles,
                     QString& answer, const QStringList& values, const QString& base)
{
    // The answer is first taken from the values entry whose prefix is "7=" for question 7,
    // compared case-insensitively; "71=..." does not match because the prefix includes the '='.
    const QString key = QString::number(questId) + QLatin1Char('=');
    answer.clear();
    for (const QString& v : values) {
        if (v.startsWith(key, Qt::CaseInsensitive)) {
            answer = v.mid(key.size());
            break;
        }
    }
    // Without saved files, the answer is only the stored value.
    if (savedFiles.isEmpty())
        return;
    // Expected lines are checked against the snapshot, not the growing answer, so a line that was
    // already recorded is not added again.
    const QString previous = answer;
    QStringList expected;
    // ExpectedSaveFiles may throw EConvertError here, after answer has already been set from
    // values.
    if (!ExpectedSaveFiles(steps, questId, expected))
        return;
    for (const QString& line : expected) {
        if (previous.contains(line))
            continue;
        const QString name = line.mid(line.indexOf(QLatin1Char('|')) + 1);
        if (name.isEmpty())
            continue;
        for (const QString& saved : savedFiles) {
            // Compares full paths case-insensitively. Example: base "C:\Q\", expected "7|a.doc"
            // and saved "c:\q\A.DOC" append "7|a.doc", preceded by "<>" when the answer is not
            // empty.
            if (QString::compare(base + name, saved, Qt::CaseInsensitive) == 0) {
                if (!answer.isEmpty())
                    answer += QStringLiteral("<>");
                answer += line;
                break;
            }
        }
    }
}

// A missing or unparsable file gives level 0.
int IpStepLevel(const QString& stepXmlPath)
{
    if (!pathutil::FileExists(stepXmlPath))
        return 0;
    XmlNode root;
    if (!LoadXmlFile(stepXmlPath, root))
        return 0;
    return IpStepLevelFromXml(root);
}

int IpStepLevelFromXml(const XmlNode& root)
{
    try {
        // Uses the first queststep under the root and its first knowledge child. Knowledge 19006
        // gives 1 and 19005 gives 0; a missing element or a non-numeric text gives 0.
        const XmlNode& k = root.need(QStringLiteral("queststep")).need(QStringLiteral("knowledge"));
        return knowledgeNumber(k.allText()) > 19005 ? 1 : 0;
    } catch (const XmlError&) {
        return 0;
    } catch (const EConvertError&) {
        return 0;
    }
}
