/*
 * Rebuilds one examinee's folder under ExamRoot for a new question. Any old folder is cleared and
 * removed. Then the practice folder (named again by the examinee number), the pf scoring folder
 * and the practice folder's SaveAs subfolder are created, and ans.zt is seeded. These are the
 * AnsPath, AnsFile and ResultFile paths that TpfEngine::SaveToPf writes into pf.ini. questId and
 * ExamineeNo are stored only when every step succeeds.
 */
#include "scoring/TStuDirManage.h"

#include "common/IniFile.h"
#include "common/KelPubLib.h"
#include "common/PathUtils.h"
#include "common/Prompts.h"
#include "environment/StartApp.h"
#include "environment/StuDirManage.h"
#include "environment/unDMDB.h"
#include "platform/WinFiles.h"
#include "platform/WinPaths.h"

namespace {

void Log(const QString& text) { TDM::WriteLog(text, nullptr, MSG_ERROR); }

} // namespace

bool TStuDirManage::AddStuDir(const QString& examineeNo, int questIdValue)
{
    Log(QStringLiteral("TStuDirManage.AddStuDir In"));
    const QString d = QStringLiteral("%1%2").arg(ExamRoot, examineeNo);
    win::SetFileAttributes(d, win::FILE_ATTRIBUTE_NORMAL);
    if (pathutil::DirectoryExists(d)) {
        // The pause lets the office programs just ended let go of the folder's files;
        // with none of them running there is nothing to wait for.
        if (CloseOfficeApps())
            TKelPubLib::Delay(100, true);
        // The && stops at the first failure, so the folder itself is removed only after its tree
        // has been emptied.
        const bool ok = DeleteDirTree(d, false, false) && win::RemoveDirectory(d);
        if (!ok) {
            ShowPrompt(QStringLiteral("删除") + examineeNo + QStringLiteral("学生目录时失败,请手动删除"), 1,
                       kPromptTitle);
            return false;
        }
    }
    if (!pathutil::ForceDirectories(QStringLiteral("%1\\%2").arg(d, examineeNo))) {
        ShowPrompt(QStringLiteral("建立练习目录时失败,请手动删除"), 1, kPromptTitle);
        return false;
    }
    if (!pathutil::ForceDirectories(d + QStringLiteral("\\pf"))) {
        ShowPrompt(QStringLiteral("建立评分目录时失败,请手动删除"), 1, kPromptTitle);
        return false;
    }
    if (!pathutil::ForceDirectories(QStringLiteral("%1\\%2\\SaveAs").arg(d, examineeNo))) {
        ShowPrompt(QStringLiteral("建立另存目录时失败,请手动删除"), 1, kPromptTitle);
        return false;
    }
    {
        TIniFile ini(d + QStringLiteral("\\ans.zt"));
        // Writes key "<questId>))" with value False in section strOpsList; for question 1203 the
        // key is 1203)).
        ini.WriteString(QStringLiteral("strOpsList"),
                        QString::number(questIdValue).trimmed() + QStringLiteral("))"),
                        QStringLiteral("False"));
    }
    questId = questIdValue;
    ExamineeNo = examineeNo;
    Log(QStringLiteral("TStuDirManage.AddStuDir Out"));
    return true;
}
