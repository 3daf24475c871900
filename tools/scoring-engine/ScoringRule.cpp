/*
 * Grades one exercise against its paper, step list and answer archive. ScoreExercise loads the
 * paper XML for the question's score and the step XML for the checks. It reads the archive's
 * answer lines and maps each office operation type to the document named by its document step;
 * each such document is then read on first use and cached. Each scored step is sent to one check
 * by its knowledge code: an office rule, the recent-documents value, a history log, a file's
 * existence or content, or the answer text. The score is the paper score scaled by the share of
 * steps passed, with one remark per step.
 */
#include "ScoringRule.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringDecoder>

#include "DocumentReader.h"
#include "OfficeRules.h"
#include "common/Base64.h"
#include "common/IniFile.h"
#include "platform/Ansi.h"
#include "platform/WinPaths.h"

namespace {

bool loadXml(const QString& winPath, QDomDocument& doc, QString& error)
{
    QFile f(win::toHost(winPath));
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("无法打开文件 ") + winPath;
        return false;
    }
    const QByteArray bytes = f.readAll();
    // Any file whose bytes contain a DOCTYPE marker anywhere is refused before parsing, with the
    // same format error as a parse failure.
    if (bytes.contains("<!DOCTYPE")) {
        error = QStringLiteral("文件格式错误 ") + winPath;
        return false;
    }
    if (!doc.setContent(bytes)) {
        error = QStringLiteral("文件格式错误 ") + winPath;
        return false;
    }
    return true;
}

QString childText(const QDomElement& e, const QString& name) { return e.firstChildElement(name).text(); }

// A step parameter naming a file: Base64 of the name, which has an extension.
QString decodedFileName(const QString& para)
{
    bool ok = false;
    const QByteArray raw = base64::Decode(para.trimmed().toLatin1(), &ok);
    if (!ok || raw.isEmpty())
        return {};
    // When the bytes are not valid UTF-8, the replacement character shows up and the name is
    // decoded with the ANSI code page instead.
    QString name = QString::fromUtf8(raw);
    if (name.contains(QChar::ReplacementCharacter))
        name = win::fromAnsi(raw);
    // Names with no extension ("readme") or with a forward slash ("a/b.doc") are refused here.
    if (QFileInfo(name).suffix().isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    // A plain name, or a path relative to the question folder ("DownLoad\\a.doc"):
    // no drive, no leading backslash, no "..".
    const QStringList parts = name.split(QLatin1Char('\\'));
    // Splitting on backslash turns a leading backslash or a doubled one into an empty part, so
    // "\\a.doc" fails; "C:\\a.doc" fails on the colon.
    for (const QString& part : parts)
        if (part.isEmpty() || part == QLatin1String("..") || part == QLatin1String(".")
            || part.contains(QLatin1Char(':')))
            return {};
    return name;
}

// An expected text in a step: Base64 of UTF-8 text when it decodes cleanly, else as is.
QString expectedText(const QString& para)
{
    const QString t = para.trimmed();
    if (t.isEmpty())
        return {};
    bool ok = false;
    const QByteArray raw = base64::Decode(t.toLatin1(), &ok);
    if (ok && !raw.isEmpty()) {
        QStringDecoder dec(QStringDecoder::Utf8);
        const QString s = dec.decode(raw);
        if (!dec.hasError())
            return s;
    }
    return t;
}

// A parameter of an office step: plain text, or Base64 of UTF-8 text when it decodes
// to printable text ("AAAA" decodes to zero bytes and stays as written).
QString officeParam(const QString& para)
{
    const QString t = para.trimmed();
    // Only lengths that are multiples of 4 can be Base64, so "abc" (3 characters) comes back
    // unchanged without a decode attempt.
    if (t.isEmpty() || t.size() % 4 != 0)
        return t;
    bool ok = false;
    const QByteArray raw = base64::Decode(t.toLatin1(), &ok);
    if (!ok || raw.isEmpty())
        return t;
    QStringDecoder dec(QStringDecoder::Utf8);
    const QString s = dec.decode(raw);
    if (dec.hasError())
        return t;
    for (QChar c : s)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_NotAssigned)
            return t;
    return s;
}

// The document a question's office steps grade: the file of its document step
// (knowledge <type>002), found in the question folder or the practice folder.
QString findAnswerFile(const QString& questionFolder, const QString& practice, const QString& file)
{
    // The question folder is tried before the practice folder, so a file present in both resolves
    // to the question folder's copy. The path is joined in Windows form, so a name like
    // "DownLoad\\a.doc" becomes a subfolder on the host.
    for (const QString& dir : {questionFolder, practice}) {
        const QString resolved = win::toHost(win::fromHost(dir) + QLatin1Char('\\') + file);
        if (!resolved.isEmpty() && QFileInfo(resolved).isFile())
            return resolved;
    }
    return {};
}

QString stepFile(const QDomElement& s)
{
    // para1 takes precedence; para2 is consulted only when para1 does not decode to an acceptable
    // file name.
    QString file = decodedFileName(childText(s, QStringLiteral("para1")));
    if (file.isEmpty())
        file = decodedFileName(childText(s, QStringLiteral("para2")));
    return file;
}

bool fileContains(const QString& hostPath, const QString& text)
{
    QFile f(hostPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Only the first 64 MiB are searched, so text lying beyond that is not found.
    const QByteArray bytes = f.read(64 * 1024 * 1024);
    // The text matches in either UTF-8 or the ANSI code page, so documents saved in either
    // encoding can pass.
    return bytes.contains(text.toUtf8()) || bytes.contains(win::toAnsi(text));
}

} // namespace

ScoringOutcome ScoreExercise(const ScoringInput& in)
{
    ScoringOutcome out;
    out.questId = in.questId;

    QDomDocument paper;
    // On failure loadXml has already filled out.error and out.ok stays unset, so the caller
    // receives an error with no score.
    if (!loadXml(in.paperFile, paper, out.error))
        return out;
    const QDomElement quest = paper.documentElement()
                                  .firstChildElement(QStringLiteral("questions"))
                                  .firstChildElement(QStringLiteral("quest"));
    out.paperScore = childText(quest, QStringLiteral("score")).trimmed().toDouble();

    QDomDocument steps;
    if (!loadXml(in.stepFile, steps, out.error))
        return out;

    // The answer text of the question in the archive.
    TIniFile ans(in.ansFile);
    QString answer;
    for (const QString& line : ans.ReadSectionValues(QStringLiteral("strOpsList")))
        answer += line + QLatin1Char('\n');

    const QString practice = win::toHost(in.ansPath);
    const QString questionFolder = practice + QLatin1Char('/') + QString::number(in.questId);

    // The documents of the office steps, read once each: by operation type, the file
    // of the type's document step.
    QMap<int, QString> documentOfType;
    for (QDomElement s = steps.documentElement().firstChildElement(); !s.isNull();
         s = s.nextSiblingElement()) {
        const int k = childText(s, QStringLiteral("knowledge")).trimmed().toInt();
        // Integer division maps 6002, 7002 and 8002 to types 6, 7 and 8. Only the first step of
        // each type that names a file is kept, and later ones are ignored.
        if ((k == 6002 || k == 7002 || k == 8002) && !documentOfType.contains(k / 1000)
            && !stepFile(s).isEmpty())
            documentOfType.insert(k / 1000, stepFile(s));
    }
    QMap<int, doc::ReadResult> readDocuments;
    // The result is cached even when it holds an error, so a missing or unreadable document is
    // looked up once, and every step of that type reports the same error.
    const auto documentFor = [&](int type) -> const doc::ReadResult& {
        auto it = readDocuments.find(type);
        if (it != readDocuments.end())
            return *it;
        doc::ReadResult r;
        const QString file = documentOfType.value(type);
        const QString host = file.isEmpty() ? QString() : findAnswerFile(questionFolder, practice, file);
        if (file.isEmpty())
            r.error = QStringLiteral("步骤表没有指明文档");
        else if (host.isEmpty())
            r.error = QStringLiteral("文档“") + file + QStringLiteral("”不存在");
        else {
            r = doc::ReadDocument(host);
            if (!r.ok)
                r.error = QStringLiteral("文档“") + file + QStringLiteral("”") + r.error;
        }
        return *readDocuments.insert(type, r);
    };

    for (QDomElement s = steps.documentElement().firstChildElement(); !s.isNull();
         s = s.nextSiblingElement()) {
        if (s.tagName() == QLatin1String("tOperationStepGroups"))
            continue;
        // Only an explicit "0" skips a step; a missing or different isscore value counts as
        // scored.
        if (childText(s, QStringLiteral("isscore")).trimmed() == QLatin1String("0"))
            continue;
        // The counter is incremented before the remark is built, so remarks number scored steps
        // only: the third scored step reads as step 3 even when it is the fifth element.
        ++out.scoredSteps;
        const QString knowledge = childText(s, QStringLiteral("knowledge")).trimmed();
        // Computed for every step but used only by the Photoshop and plain-file branches, where an
        // empty result chooses the path.
        QString file = decodedFileName(childText(s, QStringLiteral("para1")));
        if (file.isEmpty())
            file = decodedFileName(childText(s, QStringLiteral("para2")));
        bool passed = false;
        QString what, found;
        const int group = knowledge.toInt() / 1000;
        if (const int type = OfficeRuleGroup(knowledge.toInt())) {
            // A step on the content of the saved document.
            QStringList paras;
            for (int i = 1; i <= 9; ++i)
                paras << officeParam(childText(s, QStringLiteral("para%1").arg(i)));
            // documentFor is called even for steps whose document failed to load, and the error
            // inside the ReadResult is passed to the rule.
            const OfficeVerdict v = GradeOfficeStep(knowledge.toInt(), paras, documentFor(type));
            passed = v.passed;
            what = v.what;
            found = v.found;
        } else if (group == 28) {
            // A recent-documents step: the saved document is among the recent-documents
            // value of the answer line ("<id>|<name>" joined with "<>").
            QString name = decodedFileName(childText(s, QStringLiteral("para1")));
            // When para1 is not an acceptable file name, it is treated as plain expected text.
            if (name.isEmpty())
                name = expectedText(childText(s, QStringLiteral("para1")));
            const QString value = ans.ReadString(QStringLiteral("strOpsList"), QString::number(in.questId));
            // The match is exact per entry, ignoring case: with questId 12 and name "a.doc", an
            // entry "12|A.DOC" passes, but "12|a.doc " does not.
            passed = !name.isEmpty()
                && value.split(QStringLiteral("<>"))
                       .contains(QString::number(in.questId) + QLatin1Char('|') + name, Qt::CaseInsensitive);
            what = QStringLiteral("最近文档含 “") + name + QStringLiteral("”");
        } else if (group == 14 && file.isEmpty()) {
            // A Photoshop step: the text is in the question's history log (ps.sif, or the
            // history folded into pshis.sif).
            const QString expect = expectedText(childText(s, QStringLiteral("para1")));
            // The step passes when either log contains the text, and an empty expected text always
            // fails.
            for (const QString& log : {QStringLiteral("ps.sif"), QStringLiteral("pshis.sif")})
                passed = passed
                    || (!expect.isEmpty() && fileContains(questionFolder + QLatin1Char('/') + log, expect));
            what = QStringLiteral("历史记录含 “") + expect + QStringLiteral("”");
        } else if (!file.isEmpty()) {
            const QString host = findAnswerFile(questionFolder, practice, file);
            const QString expect = expectedText(childText(s, QStringLiteral("para3")));
            // An empty para3 means existence alone passes the step.
            passed = !host.isEmpty() && (expect.isEmpty() || fileContains(host, expect));
            what = expect.isEmpty() ? file : file + QStringLiteral(" 含 “") + expect + QStringLiteral("”");
            if (host.isEmpty())
                found = QStringLiteral("文件不存在");
        } else {
            const QString expect = expectedText(childText(s, QStringLiteral("para1")));
            // The answer is the archive section's values joined with newlines, so an expected text
            // spanning lines must use "\n" to match.
            passed = !expect.isEmpty() && answer.contains(expect);
            what = QStringLiteral("答案含 “") + expect + QStringLiteral("”");
        }
        if (passed)
            ++out.passedSteps;
        QString remark = QStringLiteral("步骤%1(%2) %3：%4")
                             .arg(out.scoredSteps)
                             .arg(knowledge, what, passed ? QStringLiteral("正确") : QStringLiteral("错误"));
        // The detail in found is appended only to failed steps.
        if (!passed && !found.isEmpty())
            remark += QStringLiteral("（") + found + QStringLiteral("）");
        out.remarks << remark;
    }
    // Points are proportional: a paper score of 10 with 3 of 4 steps passed gives 7.5. With no
    // scored steps the score is left untouched.
    if (out.scoredSteps > 0)
        out.score = out.paperScore * out.passedSteps / out.scoredSteps;
    // ok means the grading ran, not that any step passed.
    out.ok = true;
    return out;
}
