// The toolbar's side of the run of the exercise (exercise/ExerciseRun.h): what the run
// asks of the toolbar, the windows of the website client's start, and the extension
// points that drive the run.
#include "app/ufrmTool.h"

#include <QTimer>

#include "simulation/desktop/ufrmOperationMain.h"
#include "typing/UfrmTypeWord.h"

namespace {

// The windows the website client's start shows: the typing window and the simulated
// desktop (modal).
TSoftStartWindows softStartWindows()
{
    TSoftStartWindows w;
    w.showTyping = [](TQuestion* q) { ShowTypingWindow(q); };
    w.showDesktop = [](TQuestion* q, int setOperation, const QString& title, const QString& picture) {
        ShowOperationDesktop(q, setOperation, title, picture);
    };
    return w;
}

// What the run asks of the toolbar.
class ToolbarHost : public IExerciseHost {
public:
    explicit ToolbarHost(TfrmTool& tool) : m_tool(tool) { }
    void ShowQuestionPicture(const QString& winPath) override { m_tool.LoadPaperImage(winPath); }
    void OfferContinue(bool offered) override { m_tool.btnDo->setVisible(offered); }
    void SetInputEnabled(bool enabled) override { m_tool.setEnabled(enabled); }
    void StartTimers() override
    {
        m_tool.TimerTime->start();
        m_tool.TimerSave->start();
    }

private:
    TfrmTool& m_tool;
};

} // namespace

void TfrmTool::CreateRun()
{
    m_host = std::make_unique<ToolbarHost>(*this);
    m_run = std::make_unique<TExerciseRun>(*this, *m_host, softStartWindows());
}

bool TfrmTool::StartExercise() { return m_run->Start(); }

bool TfrmTool::EnvironmentCheck() { return m_run->EnvironmentCheck(); }

void TfrmTool::SaveAns() { m_run->SaveAns(); }

// Both are part of SaveAns (the answer archive writes their log lines).
void TfrmTool::SaveOperationAns() { }
void TfrmTool::SaveIEAns() { }

void TfrmTool::SubmitToEngine(const QString& ansFile) { m_run->SubmitToEngine(ansFile, Handle()); }

void TfrmTool::HandPaper() { m_run->HandPaper(); }

bool TfrmTool::SoftStartContinue() { return m_run->SoftStartContinue(); }

QString TfrmTool::RecordPsHistory(const QString& sifFile) { return m_run->RecordPsHistory(sifFile); }

int TfrmTool::QuestionId() const { return m_run->QuestionId(); }
bool TfrmTool::QuestionHasMaterial() const { return m_run->QuestionHasMaterial(); }
QString TfrmTool::OperationPath() const { return m_run->OperationPath(); }
QString TfrmTool::QuestionDir() const { return m_run->QuestionDir(); }
QString TfrmTool::ExamineeFolder() const { return m_run->ExamineeFolder(); }
