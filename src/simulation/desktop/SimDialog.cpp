/*
 * Gives every simulated dialog the same frame and key handling: FrameSheet sets the window's name,
 * flags, font and size, the button helpers make named push buttons that never become default by
 * themselves, and the layout helpers place those buttons. UseDialogKeys must run after the
 * window's push buttons exist, because it adjusts only the buttons present at that moment before
 * installing a key filter owned by the window.
 */
#include "simulation/desktop/SimDialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "simulation/desktop/SimWindows.h"

namespace sim {

namespace {

// The key rule of one window, watching the keys that reach the window itself (those
// that its focused child leaves alone).
class DialogKeys : public QObject {
public:
    // Parenting the filter to the window makes it die with the window, and parent() later tells
    // the filter which object's events count.
    DialogKeys(QWidget* window, QPushButton* returnButton) : QObject(window), m_returnButton(returnButton)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Only key presses addressed to the window itself are handled; a press that a focused
        // child consumes never reaches this point.
        if (watched != parent() || e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // Any modifier other than the keypad flag lets the key through unhandled, so keypad Enter
        // counts but Ctrl+Return and Shift+Escape do not.
        if (k->modifiers() & ~Qt::KeypadModifier)
            return false;
        if (k->key() == Qt::Key_Escape)
            return true;
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            return false;
        // QPointer turns null if the button is deleted; with a missing, hidden or disabled button,
        // Return is swallowed with no click.
        if (m_returnButton && m_returnButton->isVisible() && m_returnButton->isEnabled())
            m_returnButton->click();
        return true;
    }

private:
    QPointer<QPushButton> m_returnButton;
};

} // namespace

void FrameSheet(QWidget* window, const SheetFrame& frame)
{
    window->setObjectName(QString::fromLatin1(frame.objectName));
    window->setWindowTitle(frame.title);
    Qt::WindowFlags flags = kDialogFlags;
    if (frame.helpButton)
        flags |= Qt::WindowContextHelpButtonHint;
    // A non-zero frame.flags replaces the computed flags entirely, so helpButton then has no
    // effect.
    window->setWindowFlags(!frame.flags ? flags : frame.flags);
    window->setAttribute(Qt::WA_DeleteOnClose, !frame.keepWhenClosed);
    window->setFont(SongFont(frame.fontPixels));
    // An empty size leaves the window at the size its layout gives.
    if (frame.size.isEmpty())
        return;
    if (frame.resizable)
        window->resize(frame.size);
    else
        window->setFixedSize(frame.size);
}

QTabWidget* SheetTabs(const char* name)
{
    auto* tabs = new QTabWidget;
    if (name)
        tabs->setObjectName(QString::fromLatin1(name));
    return tabs;
}

QPushButton* Button(const QString& caption, const char* name, bool enabled)
{
    auto* b = new QPushButton(caption);
    if (name)
        b->setObjectName(QString::fromLatin1(name));
    // Clearing auto-default stops a QDialog from making whichever button has focus the target of
    // Return.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setEnabled(enabled);
    return b;
}

std::pair<QPushButton*, QPushButton*> OkCancel(const char* okName, const char* cancelName)
{
    QPushButton* ok = Button(QStringLiteral("确定"), okName);
    return {ok, Button(QStringLiteral("取消"), cancelName)};
}

std::tuple<QPushButton*, QPushButton*, QPushButton*> OkCancelApply(const char* okName, const char* cancelName,
                                                                   const char* applyName, bool applyEnabled)
{
    const auto [ok, cancel] = OkCancel(okName, cancelName);
    return {ok, cancel, Button(QStringLiteral("应用(&A)"), applyName, applyEnabled)};
}

QPushButton* ThemedButton(const QString& caption, const char* name)
{
    QPushButton* b = Button(caption, name);
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid rgb(0, 60, 116); border-radius: 3px;"
                                    " background: rgb(250, 250, 246); padding: 3px 10px; }"
                                    "QPushButton:disabled { color: rgb(160, 160, 150); }"));
    return b;
}

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    // The leading stretch pushes the buttons to the right edge.
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

void PlaceButtons(QWidget* parent, QPoint topLeft, int pitch, std::initializer_list<QPushButton*> buttons)
{
    for (QPushButton* b : buttons) {
        b->setParent(parent);
        b->setGeometry(QRect(topLeft, QSize(75, 23)));
        // pitch is measured from left edge to left edge: from (100, 200) with pitch 81, the
        // buttons start at x 100, 181 and 262, leaving 6-pixel gaps.
        topLeft.rx() += pitch;
    }
}

QBoxLayout* SheetLayout(QWidget* window, QWidget* body, QHBoxLayout* buttons,
                        const std::optional<QMargins>& margins)
{
    auto* v = new QVBoxLayout(window);
    if (margins)
        v->setContentsMargins(*margins);
    // Stretch 1 gives the body all the spare height, while the button row keeps its natural
    // height.
    v->addWidget(body, 1);
    v->addLayout(buttons);
    return v;
}

void UseDialogKeys(QWidget* window, QPushButton* returnButton)
{
    const bool dialog = qobject_cast<QDialog*>(window) != nullptr;
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        // The return button is marked default only in a QDialog; in other windows no button is
        // default, and DialogKeys alone handles Return.
        b->setDefault(dialog && b == returnButton);
    }
    new DialogKeys(window, returnButton);
}

} // namespace sim
