#pragma once
// What every simulated window shares: the current question, the desktop's operation
// type, one process-wide reference per window class (empty while no window of the
// class exists), "open" = destroy the old window, create a new one, show it, and the
// table of window classes that the desktop's refresh timer and CloseOperationWindows
// read.
//
// Every simulated window class has one row in the table of SimWindowTable.cpp: its
// class, its opener, whether a visible window of it keeps the desktop's exit button
// disabled, and what CloseOperationWindows does with it. A new window is one row:
//
//     WINDOW(TfrmRecy, TfrmRecy::OpenFromDesktop, TExitRule::Blocks, TCloseRule::Destroy),
//
// The desktop then finds it by class name (sim::OpenWindow("TfrmRecy", ...),
// sim::CurrentWindow("TfrmRecy")). A window that only its owner creates has no opener
// (nullptr); the plain destroy-create-show opener is sim::Open<T>.
#include <QFont>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>

class TQuestion;

namespace sim {

// ---- the current question and the desktop mode ---------------------------------

TQuestion* CurrentQuestion();
void SetCurrentQuestion(TQuestion* question);

// The desktop's operation type (0, 1, 4, 22, 23, 26), set by SetOperation.
int OpType();
void SetOpType(int opType);

// Slot access on the current question; reads "" and ignores writes without one.
QString Slot(int index);
void SetSlot(int index, const QString& value);

// True when a dialog that records the question's answer text for operation type
// `dialogType` (4 IIS, 19 IP, 22 FTP, 23 Internet options) may read and write it: the
// current question is of that type, which is one of the simulated-desktop types. In
// a desktop of another type the dialog can be used but leaves the answer text alone.
bool AnswerTextIsFor(int dialogType);

// ---- one reference per window class ----------------------------------------------

// The process-wide reference of window class T. QPointer: it empties itself when
// the window is destroyed, however that happens.
template <class T> QPointer<T>& Ref()
{
    static QPointer<T> ref;
    return ref;
}

// How a window is shown by its opener.
struct OpenOptions {
    bool stayOnTop = false; // stay-on-top window
    bool modal = false; // shown modally: OpenWindow returns after it closed
    QString verb; // class-specific request, e.g. "DriveD", "FolderPanel"
};

// The parent that simulated windows get: the desktop while one exists (so that they
// take input while the desktop runs modally), else none.
QWidget* WindowParent();

// Moves a top-level window so that it sits in the middle of the primary screen's
// available area (at its present size); one larger than the area keeps its top-left
// corner on it.
void CentreOnScreen(QWidget* w);

// Shows a freshly created window as asked: stay-on-top, centred on the screen when
// `centre`, modal or not; a window larger than the screen keeps its top-left corner on
// it. For a modal window this returns once it has closed.
void ShowWindow(QWidget* w, const OpenOptions& options, bool centre = false);

// Destroy-create-show for class T: destroys the window of the class if any, creates
// a new one (parent: WindowParent(), then flagged as a top-level window), stores it
// in Ref<T>() and returns it without showing it.
template <class T> T* Recreate()
{
    QPointer<T>& ref = Ref<T>();
    delete ref.data();
    T* w = new T(WindowParent());
    w->setWindowFlag(Qt::Window, true);
    ref = w;
    return w;
}

// Destroy-create-show for class T in one call.
template <class T> T* Open(const OpenOptions& options = {})
{
    T* w = Recreate<T>();
    ShowWindow(w, options);
    return Ref<T>().data(); // a modal window may be gone already
}

// ---- the table of window classes ----------------------------------------------

using Opener = std::function<QWidget*(const OpenOptions&)>;

// Whether a visible window of the class keeps the desktop's exit button disabled.
enum class TExitRule {
    Blocks,
    Allows, // the desktop itself, the modal sub-dialogs, the drive property sheets
};

// What CloseOperationWindows does with the class's window.
enum class TCloseRule {
    Keep, // nothing: its owner closes it
    Close, // closed only (its owner destroys it later); before every Destroy
    Destroy, // closed, destroyed and its reference cleared, in the table's order
};

struct WindowClass {
    QString name; // e.g. "TfrmIESet"
    std::function<QWidget*()> current; // the class's reference
    Opener open; // empty: only its owner creates it
    TExitRule exit = TExitRule::Allows;
    TCloseRule close = TCloseRule::Keep;
};

// The rows of every simulated window class of the program (SimWindowTable.cpp).
const QVector<WindowClass>& WindowClassTable();

// Replaces how a class is found and opened (a test's stand-in); a class of the table
// keeps its exit and close rules. UnregisterWindowClass undoes it: a class of the
// table gets its row back, any other is forgotten.
void RegisterWindowClass(const WindowClass& cls);
void UnregisterWindowClass(const QString& name);
bool IsRegistered(const QString& name);
QStringList RegisteredClasses();

// The existing window of a registered class, or nullptr.
QWidget* CurrentWindow(const QString& name);
// Opens a window of a registered class; nullptr when the class is not registered
// (its dialog does not exist yet) or it has no opener.
QWidget* OpenWindow(const QString& name, const OpenOptions& options = {});

// True when any window whose class blocks the exit exists and is visible.
bool AnySimulatedWindowVisible();

// Closes the windows of the classes with a close rule: first those only closed, then
// those destroyed (their references cleared), each group in the table's order.
void CloseOperationWindows();

// Closes and destroys one registered class's window (if any).
void DestroyWindow(const QString& name);

// Makes the labels under `root` whose caption has an "&" draw it as the underlined
// access key (as the original labels do) instead of a literal "&".
void ShowMnemonics(QWidget* root);

// The font of the simulated windows: "宋体" 13 px, falling back to a CJK font here.
QFont SongFont(int pixelSize = 13, bool bold = false);

} // namespace sim
