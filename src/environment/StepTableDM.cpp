// The step-table operations on the data module's table.
#include "environment/StepTableDM.h"

#include "common/PathUtils.h"
#include "environment/unDMDB.h"
#include "platform/WinPaths.h"

namespace {

// The table of the run, read from the run's step file first; nullptr when it cannot be read.
TTamryQuestionStepInfos* loadedSteps()
{
    TRunContext& run = RunContext();
    // Every operation below goes through this read of the run's step file, so each one reads that
    // file again before it uses the table; if the read fails, the caller gets nullptr.
    if (!GetPaperQuestionStep(run.steps.StepInfos, run.folders.StepFile))
        return nullptr;
    return &run.steps.StepInfos;
}

} // namespace

bool GetPaperQuestionStep(const QString& fileName)
{
    return GetPaperQuestionStep(RunContext().steps.StepInfos, fileName);
}

bool FindStepByKnowledge(const QString& knowledge)
{
    TTamryQuestionStepInfos* steps = loadedSteps();
    // The step found is written to RunContext().steps.CurrentStep; if the table cannot be read,
    // the search is not run and CurrentStep stays as it was.
    return steps && FindStepByKnowledge(*steps, knowledge, RunContext().steps.CurrentStep);
}

bool HasKnowledgeGroup(int group)
{
    TTamryQuestionStepInfos* steps = loadedSteps();
    return steps && HasKnowledgeGroup(*steps, group);
}

bool ExpectedSaveFiles(int questId, QStringList& list)
{
    TTamryQuestionStepInfos* steps = loadedSteps();
    return steps && ExpectedSaveFiles(*steps, questId, list);
}

void MatchSavedFiles(int questId, const QStringList& savedFiles, QString& answer, const QStringList& values)
{
    TTamryQuestionStepInfos* steps = loadedSteps();
    // If the table cannot be read, answer is left unchanged.
    if (!steps)
        return;
    QString base;
    // A trimmed one-character strCurDisk counts as a drive letter: "X" with questId 7 gives
    // "X:\7\"; anything else (empty, "X:") gives PracticeDir plus "7\".
    if (strCurDisk.trimmed().size() == 1)
        base = strCurDisk.trimmed() + QStringLiteral(":\\") + QString::number(questId) + QLatin1Char('\\');
    else
        base = pathutil::IncludeTrailingBackslash(RunContext().folders.PracticeDir) + QString::number(questId)
            + QLatin1Char('\\');
    MatchSavedFiles(*steps, questId, savedFiles, answer, values, base);
}

// This reads its own file, not the run's table, so it does not go through loadedSteps.
int IpStepLevel() { return IpStepLevel(win::ProgramDir() + QStringLiteral("subjects\\Step.xml")); }
