// The environment check: the external checker asked for the software versions the
// question needs, its result file read, and the start-up step that tells the student.
#include "environment/StartApp.h"

#include <QFile>

#include "common/IniFile.h"
#include "common/KelPubLib.h"
#include "common/Prompts.h"
#include "environment/Config.h"
#include "environment/StartAppShared.h"
#include "environment/unDMDB.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "question/OperationTypes.h"

using namespace startapp;

namespace {

const QString kChecker = QStringLiteral("EnvironCheckClient.exe");
const QString kCheckResultFile = QStringLiteral("checksoftresult.ini");

} // namespace

// Numbers the names from 1, each on its own line: names A and B give "1. A\r\n2. B\r\n"; no names
// give "".
QString FormatMissingNames()
{
    QString text;
    const QStringList& missing = RunContext().check.MissingNames;
    for (int i = 0; i < missing.size(); ++i)
        text += QString::asprintf("%d. %s", i + 1, missing.at(i).toUtf8().constData())
            + QStringLiteral("\r\n");
    return text;
}

bool ChecksoftResult(const QString& resultFile)
{
    TEnvironmentCheck& check = RunContext().check;
    // Both lists are cleared first, so results of an earlier check never carry over.
    check.MissingNames.clear();
    check.MissingCodes.clear();
    try {
        const TIniFile ini(resultFile);
        const QStringList keys = ini.ReadSection(QStringLiteral("CheckResult"));
        for (const QString& rawKey : keys) {
            const QString key = rawKey.trimmed();
            // CheckTime is skipped; only keys of the form "code=flag" with numbers on both sides
            // take part.
            if (key.isEmpty() || key.compare(QStringLiteral("CheckTime"), Qt::CaseInsensitive) == 0)
                continue;
            const QString value = ini.ReadString(QStringLiteral("CheckResult"), key).trimmed();
            bool keyOk = false;
            bool valueOk = false;
            const int code = key.toInt(&keyOk);
            const int installed = value.toInt(&valueOk);
            if (!keyOk || !valueOk)
                continue;
            const QString name = GetSoftVersionName(code);
            // A code that GetSoftVersionName does not name is ignored, even when flagged 0.
            if (name.isEmpty())
                continue;
            // Only 0 marks software as missing: "12=0" appends 12's name and "12", while "12=1"
            // appends nothing.
            if (installed == 0) {
                check.MissingNames.append(name);
                check.MissingCodes.append(QString::number(code));
            }
        }
    } catch (const std::exception& e) {
        Log(QStringLiteral("CheckEnv ChecksoftResult ERROR: ") + ExceptionText(e));
        return false;
    }
    // True only when no software is missing.
    return check.MissingNames.isEmpty();
}

int CheckEnv(const QString& ownerId, const QString& stage, const QString& module, int type)
{
    const QString programDir = win::ProgramDir();
    // The lookup key is the plain concatenation: ownerId "A", stage "1" and module "m" give "A1m".
    const QString key = ownerId + stage + module;
    QString required;
    try {
        const TIniFile ini(programDir + QStringLiteral("checksoft.ini"));
        required = ini.ReadString(QStringLiteral("env"), key).trimmed();
        const QString download = ini.ReadString(QStringLiteral("download"), ownerId);
        // The download page is stored even when the question then needs no check.
        RunContext().check.SoftDownloadUrl = CheckerDownloadAddress(download);
    } catch (const std::exception& e) {
        Log(QStringLiteral("CheckEnv readEnvString ERROR: ") + ExceptionText(e));
        required.clear();
    }
    if (required.isEmpty())
        return CHECKENV_NOT_REQUIRED;

    // An empty code from CheckEnvResult also means there is nothing to check.
    const QString code = CheckEnvResult(type, required);
    RunContext().check.VersionCode = code;
    if (code.isEmpty())
        return CHECKENV_NOT_REQUIRED;

    int result = CHECKENV_NOT_REQUIRED;
    try {
        const QString resultFile = programDir + kCheckResultFile;
        const QString resultHost = win::toHost(resultFile);
        // The old result file is removed first so it cannot be read as this run's result; if it
        // cannot be removed, the check does not start.
        if (QFile::exists(resultHost) && !QFile::remove(resultHost))
            return result = CHECKENV_INIT_FAILED;

        const qintptr started = win::ShellExecute(QStringLiteral("open"), programDir + kChecker,
                                                  QStringLiteral("Tamry_CheckEnv ") + code, QString(),
                                                  win::SW_SHOWNORMAL);
        // Values below 32 are taken as a failed start, following ShellExecute's error codes.
        if (started < 32)
            return result = CHECKENV_START_FAILED;

        // Each of the (at most polls) 100 ms waits for the checker ends as soon as the
        // checker has ended: a checker that answers in 30 ms costs no whole step.
        const int polls = LaunchLimits().checkEnvPolls;
        // With checkEnvPolls = 30 the checker gets about 3 s; each round is up to ten 10 ms delays
        // and ends early once the checker has exited.
        int waits = 0;
        while (win::IsProcessRunning(kChecker)) {
            if (waits >= polls)
                return result = CHECKENV_TIMEOUT;
            for (int step = 0; step < 10 && win::IsProcessRunning(kChecker); ++step)
                TKelPubLib::Delay(10, true);
            ++waits;
        }

        // A further 100 ms passes before the result file is looked for.
        TKelPubLib::Delay(100, true);
        if (!QFile::exists(resultHost))
            return result = CHECKENV_NO_RESULT;

        result = ChecksoftResult(resultFile) ? CHECKENV_PASSED : CHECKENV_MISSING;
    } catch (const std::exception& e) {
        // An exception leaves result at its starting value, so CHECKENV_NOT_REQUIRED is returned.
        Log(QStringLiteral("CheckEnv ERROR: ") + ExceptionText(e));
    }
    return result;
}

bool RunEnvCheckStep(const QString& ownerId, const QString& stage, const QString& module, int type,
                     QString& envCheckResult, const std::function<void(bool)>& setToolbarEnabled)
{
    const int r = CheckEnv(ownerId, stage, module, type);
    // Any non-negative result is reported as "1", any negative one as "0".
    envCheckResult = r >= 0 ? QStringLiteral("1") : QStringLiteral("0");
    switch (r) {
    case CHECKENV_START_FAILED:
        Report(QStringLiteral("启动环境检查失败！"), true, false, false);
        return false;
    case CHECKENV_MISSING: {
        // The toolbar is disabled while the prompt is open and re-enabled whichever answer is
        // given.
        if (setToolbarEnabled)
            setToolbarEnabled(false);
        const QString text = QStringLiteral("当前电脑没有安装以下版本的软件：") + QStringLiteral("\r\n")
            + FormatMissingNames() + QStringLiteral("\r\n")
            + QStringLiteral("没有正确安装该版本软件将会影响本次练习的作答与评分哦~");
        // Accepting the prompt continues the exercise despite the missing software; refusing it
        // stops this step.
        if (AskPrompt2(text, 4, kPromptTitle)) {
            if (setToolbarEnabled)
                setToolbarEnabled(true);
            return true;
        }
        TKelPubLib::Delay(100, true);
        if (setToolbarEnabled)
            setToolbarEnabled(true);
        return false;
    }
    case CHECKENV_INIT_FAILED:
        ShowPrompt(QStringLiteral("环境检查初始化失败！"), 1, kPromptTitle);
        return false;
    case CHECKENV_NO_RESULT:
        ShowPrompt(QStringLiteral("环境检查失败！"), 1, kPromptTitle);
        return false;
    case CHECKENV_TIMEOUT:
        ShowPrompt(QStringLiteral("环境检查超时失败！"), 1, kPromptTitle);
        return false;
    // Any other code continues only when it is non-negative.
    default:
        return r >= 0;
    }
}
