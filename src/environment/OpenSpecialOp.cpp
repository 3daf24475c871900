#include "environment/OpenSpecialOp.h"

#include "common/Base64.h"
#include "common/PathUtils.h"
#include "environment/ScoringConverter.h"
#include "environment/StartApp.h"
#include "environment/unDMDB.h"
#include "platform/Ansi.h"
#include "platform/WinProcess.h"
#include "environment/StepTableDM.h"
#include "question/OperationTypes.h"
#include "question/TQuestion.h"

namespace {

// A file name of the step table: Base64 of the ANSI bytes.
QString DecodeFileName(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    bool ok = false;
    const QByteArray raw = base64::Decode(t.toLatin1(), &ok);
    if (!ok)
        return {};
    return win::fromAnsi(raw);
}

bool HasExtension(const QString& name) { return !pathutil::ExtractFileExt(name).isEmpty(); }

// The file of the current step, named in para1 or para2 as the type's column says,
// falling back to the other one (para1 when it names no file with an extension).
QString StepFileName(const TFileStart& start)
{
    const TTamryQuestionStepInfo& step = RunContext().steps.CurrentStep;
    if (start.documentInPara2) {
        QString name = DecodeFileName(step.para2);
        if (name.isEmpty())
            name = DecodeFileName(step.para1);
        return name;
    }
    QString name = DecodeFileName(step.para1);
    if (!HasExtension(name))
        name = DecodeFileName(step.para2);
    return name;
}

bool IsScoredStep() { return RunContext().steps.CurrentStep.isscore != QStringLiteral("0"); }

void OpenFile(const QString& program, const QString& file)
{
    QString parameter = file;
    if (parameter.contains(QLatin1Char(' ')))
        parameter = QLatin1Char('"') + parameter + QLatin1Char('"');
    StartExerciseProgram(QStringLiteral("open"), program, parameter, win::SW_SHOWNORMAL);
}

} // namespace

void OpenSepcialOp(int type, const QString& programPath, const QString& operationFolder, TQuestion* question)
{
    const QString q = QString::number(question ? question->QuestionId : 0);
    const QString folder = operationFolder + q + QStringLiteral("\\");

    const TFileStart start = OperationFileStart(type);
    const QString& program = start.program;
    if (!program.isEmpty())
        RunContext().programs.ProgramToClose = JournalProgram(program);
    PrepareScoringConverter(type);

    switch (start.kind) {
    case TFileStartKind::Recorder:
        LaunchRecorder(programPath, folder, question);
        break;
    case TFileStartKind::Document:
        if (FindStepByKnowledge(start.documentKnowledge) && IsScoredStep())
            OpenFile(program, folder + StepFileName(start));
        else
            TStartApp::Start(programPath);
        break;
    case TFileStartKind::DocumentOrRecorder: {
        bool recorderStep = false;
        bool found = FindStepByKnowledge(start.documentKnowledge);
        if (!found) {
            found = FindStepByKnowledge(start.recorderKnowledge);
            recorderStep = found;
        }
        if (found && IsScoredStep()) {
            if (recorderStep)
                LaunchRecorder(programPath, folder, question);
            else
                OpenFile(program, folder + StepFileName(start));
        } else if (recorderStep) {
            LaunchRecorder(programPath, folder, question);
        } else {
            TStartApp::Start(programPath);
        }
        break;
    }
    case TFileStartKind::None:
        break;
    }

    if (question)
        question->SetAnswer(QStringLiteral("1"));
    TDM::WriteLog(QStringLiteral("TwebServer.OpenSepcialOp Out"), nullptr, MSG_ERROR);
}
