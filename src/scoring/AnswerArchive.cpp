/*
 * Writes and restores the answer archive of an operation question. SaveAnswerArchive and
 * SaveOperationArchive both end the archive helper processes and collect what the question's
 * TAnswerKeeping asks for: desktop shortcuts copied into the examinee folder, browser favourites,
 * or the operation list flattened into the answer. They then write "[strOpsList]" lines through
 * WriteArchiveFile. LoadOperationStoreDetails works the other way when a question is continued: it
 * copies the shortcuts back, restores favourites, or prepares the mail account. AnswerLine and
 * FlattenOpAnswers build the answer text, and ReplaceStr and RevertStr are a matching pair of text
 * escapes.
 */
#include "scoring/AnswerArchive.h"

#include <QDir>
#include <QFile>

#include <exception>

#include "common/KelPubLib.h"
#include "common/PathUtils.h"
#include "common/Prompts.h"
#include "environment/BrowserState.h"
#include "environment/StartApp.h"
#include "environment/StuDirManage.h"
#include "environment/unDMDB.h"
#include "environment/uRecent.h"
#include "platform/WinFiles.h"
#include "platform/Ansi.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "question/OperationTypes.h"
#include "question/TQuestion.h"

namespace {

// Ends the archive helpers that may hold the archive open. One look at the process
// table serves both names while neither runs, which is nearly always, so that a save
// does not walk the process table four times.
void endArchivers() { KillTasks({QStringLiteral("zlib.exe"), QStringLiteral("Unzlib.exe")}); }

// Without a trailing backslash, so the folder can serve directly as source or target of
// DoCopyFileByExt.
QString desktopDir() { return pathutil::ExcludeTrailingBackslash(TDM::GetDesktopDir()); }

} // namespace

// Replaces the literal character sequences "#13" and "#10" (not control characters), spaces and
// commas with marker strings; RevertStr maps the markers back in the same order.
QString ReplaceStr(const QString& text)
{
    TDM::WriteLog(QStringLiteral("udmdb.ReplaceStr in "));
    QString s = text;
    s.replace(QStringLiteral("#13"), QStringLiteral("@#@"));
    s.replace(QStringLiteral("#10"), QStringLiteral("@$@"));
    s.replace(QStringLiteral(" "), QStringLiteral("@%@"));
    s.replace(QStringLiteral(","), QStringLiteral("@&@"));
    TDM::WriteLog(QStringLiteral("udmdb.ReplaceStr out "));
    return s;
}

QString RevertStr(const QString& text)
{
    TDM::WriteLog(QStringLiteral("udmdb.RevertStr in "));
    QString s = text;
    s.replace(QStringLiteral("@#@"), QStringLiteral("#13"));
    s.replace(QStringLiteral("@$@"), QStringLiteral("#10"));
    s.replace(QStringLiteral("@%@"), QStringLiteral(" "));
    s.replace(QStringLiteral("@&@"), QStringLiteral(","));
    TDM::WriteLog(QStringLiteral("udmdb.RevertStr out "));
    return s;
}

// Slots 0..12 map to 26020..26032 and slot 13 onward to 26034 and up, so 26033 is never produced.
int OpAnswerEntryNumber(int slot) { return slot <= 12 ? 26020 + slot : 26021 + slot; }

// Joins "number==>answer" entries with "<++>". Example: slots 0 and 1 holding a and b give
// "26020==>a<++>26021==>b". lastSlot is capped at OpAnswerCount - 1, and a negative value gives
// "".
QString FlattenOpAnswers(const TQuestion& question, int lastSlot)
{
    QStringList entries;
    for (int i = 0; i <= lastSlot && i < TQuestion::OpAnswerCount; ++i)
        entries << QString::number(OpAnswerEntryNumber(i)) + QStringLiteral("==>") + question.OpAnswer(i);
    return entries.join(QStringLiteral("<++>"));
}

// Example: question 12 with answer x, answered, gives "12=x)True".
QString AnswerLine(const TQuestion& question)
{
    return QString::number(question.QuestionId) + QLatin1Char('=') + question.GetAnswer() + QLatin1Char(')')
        + (question.Answered ? QStringLiteral("True") : QStringLiteral("False"));
}

// Each line is converted to the ANSI code page and ended with CR LF; WriteFileAtomic writes the
// whole file in one step.
bool WriteArchiveFile(const QString& winPath, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += win::toAnsi(l) + "\r\n";
    return win::WriteFileAtomic(winPath, bytes);
}

// The saving flag stops re-entry: a save that starts while another runs returns false at once.
// Once set, the flag is reset on every later path. The archive is always ans.zt in the examinee
// folder.
bool SaveAnswerArchive(TQuestion& question, const QString& examineeDir, bool& saving)
{
    TDM::WriteLog(QStringLiteral("TfrmTool.SaveAns in"));
    if (saving)
        return false;
    saving = true;
    endArchivers();
    const QString r = pathutil::IncludeTrailingBackslash(examineeDir);
    const QString archive = r + QStringLiteral("ans.zt");
    // File attributes are reset to normal before the write so that a read-only archive can be
    // replaced.
    win::SetFileAttributes(archive, win::FILE_ATTRIBUTE_NORMAL);

    QStringList lines;
    try {
        switch (OperationAnswerKeeping(question.OperationType)) {
        case TAnswerKeeping::DesktopShortcuts: {
            const QString target = r + QStringLiteral("DeskTop");
            pathutil::ForceDirectories(target);
            DoCopyFileByExt(desktopDir(), target, QStringLiteral("*.lnk"));
            break;
        }
        case TAnswerKeeping::Favorites:
            SaveIEAns(question, r + QStringLiteral("Favorites"), false, QStringLiteral("TfrmTool"));
            break;
        case TAnswerKeeping::OperationList:
            // Uses every slot, whereas the final save in SaveOperationArchive stops at
            // kFinalSaveLastSlot.
            question.SetAnswer(FlattenOpAnswers(question, TQuestion::OpAnswerCount - 1));
            break;
        default:
            break;
        }
        lines << QStringLiteral("[strOpsList]") << AnswerLine(question);
    } catch (const std::exception& e) {
        TDM::WriteLog(QStringLiteral("保存答案失败：") + QString::fromLocal8Bit(e.what()));
        saving = false;
        return false;
    }
    TDM::WriteLog(QStringLiteral("TfrmTool.SaveOperationAns in"));
    TDM::WriteLog(QStringLiteral("TfrmTool.SaveOperationAns out"));
    const bool written = WriteArchiveFile(archive, lines);
    if (!written)
        TDM::WriteLog(QStringLiteral("保存答案失败：") + archive);
    saving = false;
    TDM::WriteLog(QStringLiteral("TfrmTool.SaveAns out"));
    return written;
}

bool SaveOperationArchive(TQuestion& question, const QString& examineeDir, const QString& archivePath)
{
    TDM::WriteLog(QStringLiteral("TwebServer.SaveOp in"));
    endArchivers();
    const QString r = pathutil::IncludeTrailingBackslash(examineeDir);
    QStringList lines{QStringLiteral("[strOpsList]")};
    const TAnswerKeeping keeping = OperationAnswerKeeping(question.OperationType);
    // Only question type 5 collects an answer; any other type writes only the header and, where
    // its keeping asks for it, the document mark.
    if (question.QuestionType == 5) {
        try {
            if (keeping == TAnswerKeeping::DesktopShortcuts) {
                const QString folder = r + QStringLiteral("DeskTop");
                win::SetFileAttributes(folder, win::FILE_ATTRIBUTE_NORMAL);
                // An existing DeskTop folder is emptied, removed and recreated, so it ends up
                // holding only the current shortcuts; each failure prompts and returns false
                // without writing the archive.
                if (pathutil::DirectoryExists(folder)) {
                    TKelPubLib::Delay(100, true);
                    if (!DeleteDirTree(folder, false, false)) {
                        ShowPrompt(QStringLiteral("删除") + folder + QStringLiteral("失败,请手动删除"), 1,
                                   kPromptTitle);
                        return false;
                    }
                    if (!win::RemoveDirectory(folder)) {
                        ShowPrompt(QStringLiteral("移除") + folder + QStringLiteral("失败,请手动删除"), 1,
                                   kPromptTitle);
                        return false;
                    }
                }
                if (!pathutil::ForceDirectories(folder)) {
                    ShowPrompt(QStringLiteral("建立") + folder + QStringLiteral("失败,请手动删除"), 1,
                               kPromptTitle);
                    return false;
                }
                DoCopyFileByExt(desktopDir(), folder, QStringLiteral("*.lnk"));
            } else if (keeping == TAnswerKeeping::Favorites) {
                SaveIEAns(question, r + QStringLiteral("Favorites"), true, QStringLiteral("frmMain"));
            } else if (keeping == TAnswerKeeping::OperationList) {
                question.SetAnswer(FlattenOpAnswers(question, kFinalSaveLastSlot));
            }
            // Recent-documents questions store "id=" plus RecentDocumentsValue instead of the
            // answer line.
            if (OperationStartMode(question.OperationType) == TStartMode::RecentDocuments)
                lines << QString::number(question.QuestionId) + QLatin1Char('=')
                        + RecentDocumentsValue(question.QuestionId);
            else
                lines << AnswerLine(question);
        } catch (const std::exception& e) {
            // Here an error only prompts: the header lines collected so far are still written
            // below.
            ShowPrompt(QStringLiteral("保存作答结果出错：") + QString::fromLocal8Bit(e.what()), 4,
                       kPromptTitle);
        }
    }
    win::SetFileAttributes(archivePath, win::FILE_ATTRIBUTE_NORMAL);
    // Document-mark questions add a section holding "id=1", for example "9=1" for question 9.
    if (keeping == TAnswerKeeping::DocumentMark)
        lines << QStringLiteral("[subjectanslist]")
              << QStringLiteral("%1=%2").arg(question.QuestionId).arg(QStringLiteral("1"));
    // The old archive is replaced by renaming the new one over it; when that is not
    // possible the old archive stays as it is.
    if (!WriteArchiveFile(archivePath, lines)) {
        TDM::WriteLog(QStringLiteral("无法删除") + archivePath + QStringLiteral(",文件"));
        return false;
    }
    TDM::WriteLog(QStringLiteral("TwebServer.SaveOp out"));
    return true;
}

// Restores what a save kept for the question's keeping kind; any other kind does nothing beyond
// logging.
void LoadOperationStoreDetails(TQuestion& question, const QString& examineeDir)
{
    TDM::WriteLog(QStringLiteral("frmWaitExam.LoadOperationStoreDetails in"));
    const QString r = pathutil::IncludeTrailingBackslash(examineeDir);
    const TAnswerKeeping keeping = OperationAnswerKeeping(question.OperationType);
    if (keeping == TAnswerKeeping::DesktopShortcuts)
        DoCopyFileByExt(r + QStringLiteral("DeskTop"), desktopDir(), QStringLiteral("*.lnk"));
    else if (keeping == TAnswerKeeping::Favorites)
        LoadBrowserStoreDetails(question, r);
    else if (keeping == TAnswerKeeping::MailAccount)
        PrepareMailAccount(r);
    TDM::WriteLog(QStringLiteral("frmWaitExam.LoadOperationStoreDetails out"));
}
