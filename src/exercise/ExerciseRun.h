#pragma once
// The run of one exercise without a widget: the start sequence that turns the launch
// data into a running exercise, its environment-check step, the continue start, the
// answer saving, the hand-over to the scoring engine and the score hand-in. The
// toolbar (TfrmTool) drives it from its methods of the same names; tests drive it
// with a host of their own and scripted prompts.
//
// What the run needs of the window that drives it comes through IExerciseHost, its
// prompts through common/Prompts.h, the typing window and the simulated desktop
// through the windows it is given (TSoftStartWindows).
#include <QString>

#include "platform/WinTypes.h"
#include "web/webServer.h"

class TStuDirManage;

// The objects of one run, owned by whoever drives it (the toolbar holds them under
// these names, in this order): the examinee folder manager, the website client (freed
// through FwebServerFree, set by whoever creates it), the saving flag.
struct TExerciseObjects {
    TStuDirManage* FStuDirManage = nullptr;
    TwebServer* FwebServer = nullptr;
    void (*FwebServerFree)(TwebServer*) = nullptr;
    bool bSaving = false;

    // Frees both and clears the references; a second call does nothing.
    void FreeExerciseObjects();
};

// What the run asks of the window that drives it.
class IExerciseHost {
public:
    virtual ~IExerciseHost() = default;
    // Shows the question's description picture (a Windows path).
    virtual void ShowQuestionPicture(const QString& winPath) = 0;
    // Offers the continue button ("续做本题") or hides it.
    virtual void OfferContinue(bool offered) = 0;
    // Lets the window take input or not (off while the environment check asks).
    virtual void SetInputEnabled(bool enabled) = 0;
    // The exercise runs: the window's one-second timer and save timer start.
    virtual void StartTimers() = 0;
};

class TExerciseRun {
public:
    // objects and host outlive the run; windows are installed for the website
    // client's start before each start of the software.
    TExerciseRun(TExerciseObjects& objects, IExerciseHost& host, TSoftStartWindows windows);

    // The start sequence; true when the exercise runs. On false the caller ends the
    // application.
    bool Start();
    // The environment-check step of the start sequence; true when the exercise may go on.
    bool EnvironmentCheck();
    // "续做本题": starts the software again; true when it was started.
    bool SoftStartContinue();

    // Saves the answers (the answer archive); keeps bSaving set while it runs.
    void SaveAns();
    // Submit, steps 5 and 6: the scoring engine is to answer replyTo; records the
    // operations into the archive and starts the engine.
    void SubmitToEngine(const QString& ansFile, win::HWND replyTo);
    // The engine's result read and the score uploaded (asking to retry a failed upload).
    void HandPaper();
    // Photoshop history capture: re-points a running Photoshop's history log at the
    // question's history file; "" once it logs there, else the error text.
    QString RecordPsHistory(const QString& sifFile);

    // The question as the website client knows it (its paper record).
    int QuestionId() const;
    bool QuestionHasMaterial() const;
    QString OperationPath() const;
    QString QuestionDir() const;
    // The examinee folder of the run: StuExamData root + examinee number ("%s%s").
    QString ExamineeFolder() const;

private:
    TExerciseObjects& m_objects;
    IExerciseHost& m_host;
    TSoftStartWindows m_windows;
};
