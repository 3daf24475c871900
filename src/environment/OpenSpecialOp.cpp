#include "environment/OpenSpecialOp.h"

#include "common/Base64.h"
#include "common/PathUtils.h"
#include "environment/ScoringConverter.h"
#include "environment/StartApp.h"
#include "environment/unDMDB.h"
#include "platform/Ansi.h"
#include "platform/WinProcess.h"
#include "environment/StepTableDM.h"
#include "question/DocumentName.h"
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

} // namespace

TStepDocument StepDocument(const TTamryQuestionStepInfo& step, bool documentInPara2, const QString& folder)
{
    // Named in para1 or para2 as the type's column says, falling back to the other one
    // (para1 when it names no file with an extension).
    TStepDocument doc;
    if (documentInPara2) {
        doc.name = DecodeFileName(step.para2);
        if (doc.name.isEmpty())
            doc.name = DecodeFileName(step.para1);
    } else {
        doc.name = DecodeFileName(step.para1);
        if (!HasExtension(doc.name))
            doc.name = DecodeFileName(step.para2);
    }
    doc.path = DocumentPathInFolder(folder, doc.name);
    return doc;
}

namespace {

bool IsScoredStep() { return RunContext().steps.CurrentStep.isscore != QStringLiteral("0"); }

// The prompt of a step whose document name cannot name a file of the question's folder.
const QString kDocumentNameRefused = QStringLiteral("试题的操作文件名称有误，无法打开，程序将退出！");

// Opens the step file's document of the question's folder in the program, the path as
// its one argument. A step that names no document starts the program without one, as
// a question without a scored file step does. A name that is no file name of the
// folder (a control character, a separator, a drive, "..", a quote, ...) is refused:
// the program is not started, the student is told and the exercise ends. False then.
bool OpenFile(const QString& program, const QString& programPath, const QString& folder,
              const TFileStart& start)
{
    const TStepDocument doc = StepDocument(RunContext().steps.CurrentStep, start.documentInPara2, folder);
    if (doc.name.isEmpty()) {
        TDM::WriteLog(QStringLiteral("TwebServer.OpenSepcialOp: the step names no document"), nullptr,
                      MSG_ERROR);
        TStartApp::Start(programPath);
        return true;
    }
    if (doc.refused()) {
        const QString fault = DocumentNameFault(doc.name);
        TDM::WriteLog(QStringLiteral("TwebServer.OpenSepcialOp ERROR: document name refused (%1): %2")
                          .arg(fault.isEmpty() ? QStringLiteral("not in the question folder") : fault,
                               DocumentNameForLog(doc.name)),
                      nullptr, MSG_ERROR);
        TDM::ReportAndExit(kDocumentNameRefused, true, true, true);
        return false;
    }
    StartExerciseProgram(QStringLiteral("open"), program, doc.arguments(), win::SW_SHOWNORMAL);
    return true;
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
        if (FindStepByKnowledge(start.documentKnowledge) && IsScoredStep()) {
            if (!OpenFile(program, programPath, folder, start))
                return;
        } else {
            TStartApp::Start(programPath);
        }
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
            else if (!OpenFile(program, programPath, folder, start))
                return;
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
