#include "simulation/desktop/SimWindows.h"

#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVector>

#include "question/OperationTypes.h"
#include "question/TQuestion.h"

namespace sim {

namespace {

TQuestion* g_question = nullptr;
int g_opType = 0;

// The table's rows, with the stand-ins that tests register in place of some.
QVector<WindowClass>& registry()
{
    static QVector<WindowClass> r = WindowClassTable();
    return r;
}

const WindowClass* find(const QString& name)
{
    for (const WindowClass& c : registry())
        if (c.name == name)
            return &c;
    return nullptr;
}

const WindowClass* tableRow(const QString& name)
{
    for (const WindowClass& c : WindowClassTable())
        if (c.name == name)
            return &c;
    return nullptr;
}

} // namespace

TQuestion* CurrentQuestion() { return g_question; }
void SetCurrentQuestion(TQuestion* question) { g_question = question; }
int OpType() { return g_opType; }
void SetOpType(int opType) { g_opType = opType; }

QString Slot(int index) { return g_question ? g_question->OpAnswer(index) : QString(); }
void SetSlot(int index, const QString& value)
{
    if (g_question)
        g_question->SetOpAnswer(index, value);
}

bool AnswerTextIsFor(int dialogType)
{
    return g_question && g_question->OperationType == dialogType
        && OperationStartMode(dialogType) == TStartMode::SimulatedDesktop;
}

QWidget* WindowParent() { return CurrentWindow(QStringLiteral("TfrmOperationMain")); }

namespace {

// The top-left corner for a window at this place, moved onto the screen's available
// area as far as the window's size allows. A window larger than the area (a fixed-size
// window on a small screen at a large scale: 854 x 642 on 1366 x 768 at 125 %) keeps its
// title bar and menus on the screen, where they can be read and the window moved.
QPoint keptOnScreen(const QRect& a, QPoint at, const QSize& size)
{
    at.setX(qBound(a.left(), at.x(), qMax(a.left(), a.x() + a.width() - size.width())));
    at.setY(qBound(a.top(), at.y(), qMax(a.top(), a.y() + a.height() - size.height())));
    return at;
}

} // namespace

void CentreOnScreen(QWidget* w)
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect a = screen->availableGeometry();
        w->move(keptOnScreen(a, a.center() - QPoint(w->width() / 2, w->height() / 2), w->size()));
    }
}

void ShowWindow(QWidget* w, const OpenOptions& options, bool centre)
{
    if (!w)
        return;
    if (options.stayOnTop)
        w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (centre) {
        w->adjustSize();
        CentreOnScreen(w);
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Placed by the window system as always when it fits on the screen; a window
        // larger than the screen is placed as centred, its top-left kept on the screen,
        // or stays where it was moved while its top-left is on the screen.
        const QRect a = screen->availableGeometry();
        if (w->isWindow() && (w->width() > a.width() || w->height() > a.height())) {
            if (!w->testAttribute(Qt::WA_Moved))
                w->move(keptOnScreen(a, a.center() - QPoint(w->width() / 2, w->height() / 2), w->size()));
            else if (!a.contains(w->pos()))
                w->move(keptOnScreen(a, w->pos(), w->size()));
        }
    }
    if (!options.modal) {
        w->show();
        w->raise();
        w->activateWindow();
        return;
    }
    if (auto* dlg = qobject_cast<QDialog*>(w)) {
        dlg->exec();
        return;
    }
    QPointer<QWidget> guard(w);
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    QEventLoop loop;
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    while (guard && guard->isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

void RegisterWindowClass(const WindowClass& cls)
{
    for (WindowClass& c : registry()) {
        if (c.name == cls.name) {
            c.current = cls.current;
            c.open = cls.open;
            if (!tableRow(cls.name)) {
                c.exit = cls.exit;
                c.close = cls.close;
            }
            return;
        }
    }
    registry().append(cls);
}

void UnregisterWindowClass(const QString& name)
{
    auto& r = registry();
    for (qsizetype i = 0; i < r.size(); ++i) {
        if (r[i].name == name) {
            if (const WindowClass* row = tableRow(name))
                r[i] = *row;
            else
                r.removeAt(i);
            return;
        }
    }
}

bool IsRegistered(const QString& name) { return find(name) != nullptr; }

QStringList RegisteredClasses()
{
    QStringList l;
    for (const WindowClass& c : registry())
        l << c.name;
    return l;
}

QWidget* CurrentWindow(const QString& name)
{
    const WindowClass* c = find(name);
    return (c && c->current) ? c->current() : nullptr;
}

QWidget* OpenWindow(const QString& name, const OpenOptions& options)
{
    const WindowClass* c = find(name);
    if (!c || !c->open)
        return nullptr;
    // The opener may register further classes; work on a copy.
    const auto open = c->open;
    return open(options);
}

bool AnySimulatedWindowVisible()
{
    const QVector<WindowClass> classes = registry();
    for (const WindowClass& c : classes) {
        if (c.exit != TExitRule::Blocks || !c.current)
            continue;
        QWidget* w = c.current();
        if (w && w->isVisible())
            return true;
    }
    return false;
}

void DestroyWindow(const QString& name)
{
    QPointer<QWidget> w = CurrentWindow(name);
    if (!w)
        return;
    w->close();
    delete w.data(); // the class's QPointer empties itself
}

void CloseOperationWindows()
{
    const QVector<WindowClass> classes = registry();
    for (const WindowClass& c : classes)
        if (c.close == TCloseRule::Close && c.current)
            if (QWidget* w = c.current())
                w->close();
    for (const WindowClass& c : classes)
        if (c.close == TCloseRule::Destroy)
            DestroyWindow(c.name);
}

void ShowMnemonics(QWidget* root)
{
    for (QLabel* l : root->findChildren<QLabel*>())
        if (!l->buddy() && l->text().contains(QLatin1Char('&')))
            l->setBuddy(root);
}

QFont SongFont(int pixelSize, bool bold)
{
    QFont f;
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

} // namespace sim
