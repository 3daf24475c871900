/*
 * Hands a scoring run to an external engine and reads back its verdict. SaveToPf copies the
 * question's step table to subjects\Step.xml and writes pf.ini with one examinee's paper, step,
 * answer and result paths. PF checks those paths, refuses while the engine is already running, and
 * starts the engine with the MD5 of pf.ini as its argument. ReadResult then parses the pf\rt.zt
 * left under that examinee's folder. The calls must come in this order: SaveToPf needs a nonzero
 * questId, and ReadResult finds its folder through the ResultFolderName that SaveToPf sets.
 */
#include "scoring/pfEngine.h"

#include <QCryptographicHash>
#include <QFile>
#include <optional>

#include "common/IniFile.h"
#include "common/PathUtils.h"
#include "common/Prompts.h"
#include "environment/unDMDB.h"
#include "platform/WinFiles.h"
#include "platform/Ansi.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "question/SafeXml.h"

namespace {

QString programFolder() { return RunProgramDir(); }

// Makes the file writable again and deletes it; true when it is gone afterwards.
bool clearAndDelete(const QString& winPath)
{
    // Clearing the attributes first lets a read-only file be removed; an unmappable path counts as
    // failure and a missing file as success.
    win::SetFileAttributes(winPath, win::FILE_ATTRIBUTE_NORMAL);
    const QString host = win::toHost(winPath);
    if (host.isEmpty())
        return false;
    if (!QFile::exists(host))
        return true;
    return QFile::remove(host);
}

} // namespace

TpfEngine::TpfEngine()
{
    ExamRoot = RunContext().folders.ExamRoot;
    UploadRoot = RunContext().folders.UploadRoot;
}

bool TpfEngine::SaveToPf(const QString& examineeNo)
{
    TDM::WriteLog(QStringLiteral("TpfEngine.SaveToPf In"));
    const QString e = programFolder();
    // Zero is refused because questId names both the subject folder and the step file below.
    if (questId == 0) {
        ShowPrompt(QStringLiteral("指定的试题编号不存在"), 1, kPromptTitle);
        return false;
    }
    // For questId 1203 the source is <program folder>subjects\1203\1203.xml.
    const QString source = e + QStringLiteral("subjects\\%1\\%2.xml").arg(questId).arg(questId);
    if (!pathutil::FileExists(source)) {
        ShowPrompt(QStringLiteral("评分的步骤表丢失"), 1, kPromptTitle);
        return false;
    }
    const QString step = e + QStringLiteral("subjects\\Step.xml");
    // The old Step.xml is removed first because QFile::copy does not overwrite an existing file.
    if (!clearAndDelete(step)) {
        ShowPrompt(QStringLiteral("无法删除") + step + QStringLiteral(",请手动删除"), 1, kPromptTitle);
        return false;
    }
    QFile::copy(win::toHost(source), win::toHost(step));

    const QString ini = e + QStringLiteral("pf.ini");
    if (!clearAndDelete(ini)) {
        ShowPrompt(QStringLiteral("无法删除") + ini + QStringLiteral(",请手动删除"), 1, kPromptTitle);
        return false;
    }
    const QString r = pathutil::IncludeTrailingBackslash(ExamRoot);
    // Every entry is written as key=value under [PfPara]; CheckPfFiles reads PaperFile, StepFile,
    // AnsFile and AnsPath back from it.
    const QStringList lines = {
        QStringLiteral("[PfPara]"),
        QStringLiteral("PaperFile=") + e + QStringLiteral("subjects\\Paper.xml"),
        QStringLiteral("StepFile=") + e + QStringLiteral("subjects\\Step.xml"),
        QStringLiteral("AnsFile=") + r + examineeNo + QStringLiteral("\\ans.zt"),
        QStringLiteral("AnsPath=") + r + examineeNo + QStringLiteral("\\") + examineeNo,
        QStringLiteral("ResultFile=") + r + examineeNo + QStringLiteral("\\pf\\rt.zt"),
        QStringLiteral("msgHandle=") + QString::number(static_cast<quint32>(msgHandle)),
        QStringLiteral("questId=") + QString::number(questId).trimmed(),
        QStringLiteral("areaid=") + areaid,
        QStringLiteral("stageid=") + stageid,
        QStringLiteral("EnvCheckResult=") + EnvCheckResult,
    };
    QByteArray bytes;
    // Each line is converted to the ANSI code page and ended with CRLF before the whole file is
    // written in one step.
    for (const QString& l : lines)
        bytes += win::toAnsi(l) + "\r\n";
    if (!win::WriteFileAtomic(ini, bytes)) {
        ShowPrompt(QStringLiteral("无法生成") + ini, 1, kPromptTitle);
        return false;
    }
    // ReadResult looks for rt.zt under this folder name, so it can only succeed after a successful
    // SaveToPf.
    ResultFolderName = examineeNo;
    TDM::WriteLog(QStringLiteral("TpfEngine.SaveToPf Out"));
    return true;
}

bool TpfEngine::CheckPfFiles()
{
    const QString ini = programFolder() + QStringLiteral("pf.ini");
    if (!pathutil::FileExists(ini))
        return false;
    TIniFile f(ini);
    const QString sec = QStringLiteral("PfPara");
    return pathutil::FileExists(f.ReadString(sec, QStringLiteral("PaperFile")).trimmed())
        && pathutil::FileExists(f.ReadString(sec, QStringLiteral("StepFile")).trimmed())
        && pathutil::FileExists(f.ReadString(sec, QStringLiteral("AnsFile")).trimmed())
        && pathutil::DirectoryExists(f.ReadString(sec, QStringLiteral("AnsPath")).trimmed());
}

// Returns the upper-case hex MD5 of the file's bytes (32 characters of 0-9 and A-F), or an empty
// string when the file cannot be opened.
QString PfIniDigest(const QString& winPath)
{
    QFile f(win::toHost(winPath));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(
        QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex().toUpper());
}

bool TpfEngine::PF()
{
    TDM::WriteLog(QStringLiteral("TpfEngine.PF In"));
    if (!CheckPfFiles()) {
        ShowPrompt(QStringLiteral("评分需要的文件不存在"), 1, kPromptTitle);
        return false;
    }
    // Only one engine may run at a time; it is found by its executable name.
    if (win::IsProcessRunning(QStringLiteral("ravAduVeDiz.exe"))) {
        ShowPrompt(QStringLiteral("评分引擎的一个实例已经在运行,请先关闭该实例的进程"), 1, kPromptTitle);
        return false;
    }
    const QString e = programFolder();
    const QString digest = PfIniDigest(e + QStringLiteral("pf.ini"));
    if (digest.isEmpty()) {
        ShowPrompt(QStringLiteral("评分引擎启动异常！"), 1, kPromptTitle);
        return false;
    }
    // The engine runs with the program folder as its working directory and the digest as its only
    // parameter; PF returns without waiting for it to finish.
    win::ShellExecute(QStringLiteral("open"), e + QStringLiteral("ravAduVeDiz.exe"), digest, e,
                      win::SW_SHOWNORMAL);
    TDM::WriteLog(QStringLiteral("TpfEngine.PF Out"));
    return true;
}

void TpfEngine::ReadResult(TPfInfo& info)
{
    const QString path = QStringLiteral("%1%2\\pf\\rt.zt")
                             .arg(pathutil::IncludeTrailingBackslash(ExamRoot), ResultFolderName);
    if (!pathutil::FileExists(path)) {
        ShowPrompt(QStringLiteral("文件:") + path + QStringLiteral("不存在"), 1, kPromptTitle);
        return;
    }
    // The same reader as every other XML file: a document type declaration is
    // refused whatever the encoding, so no entity is expanded.
    XmlNode root;
    if (!LoadXmlFile(path, root))
        return;
    TPfInfo local;
    bool ok = false;
    // Returns all text under a direct child of the root, or nothing when that child is absent, so
    // a missing element is told apart from an empty one.
    const auto text = [&](const char* name) -> std::optional<QString> {
        const XmlNode* n = root.child(QLatin1String(name));
        return n ? std::optional<QString>(n->allText()) : std::nullopt;
    };

    const auto qid = text("questid");
    // Every early return leaves info untouched; fields are filled in local and copied out only
    // once the required ones have parsed.
    if (!qid)
        return;
    local.questid = qid->trimmed().toInt(&ok);
    if (!ok)
        return;
    const auto res = text("pfresult");
    if (!res)
        return;
    local.pfresult = res->trimmed().toInt(&ok);
    if (!ok)
        return;
    // A nonzero pfresult marks a failed run. Only the fail text is taken, and pftime, score and px
    // are not read.
    if (local.pfresult != 0) {
        local.fail = text("fail").value_or(QString());
        info = local;
        return;
    }
    const auto time = text("pftime");
    if (!time)
        return;
    local.pftime = *time;
    const auto score = text("score");
    if (!score)
        return;
    local.score = score->trimmed().toFloat(&ok);
    if (!ok)
        return;
    local.px = text("px").value_or(QString());
    info = local;
}
