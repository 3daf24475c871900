/*
 * Routes mouse input by how the hot spot was made. One made as a plain label passes presses and
 * releases on to QLabel. One made for a rectangle records a left press and gives clicked only on a
 * left release inside it. Double-clicks and right clicks are handled the same for both.
 */
#include "simulation/desktop/THotSpot.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

THotSpot::THotSpot(QWidget* parent) : QLabel(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

THotSpot::THotSpot(QWidget* parent, const char* name, const QRect& rect, bool handCursor) : THotSpot(parent)
{
    m_takesPress = true;
    setObjectName(QString::fromLatin1(name));
    setGeometry(rect);
    if (handCursor)
        setCursor(Qt::PointingHandCursor);
}

void THotSpot::mousePressEvent(QMouseEvent* e)
{
    if (!m_takesPress) {
        QLabel::mousePressEvent(e);
        return;
    }
    m_pressed = e->button() == Qt::LeftButton;
}

void THotSpot::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_takesPress) {
        QLabel::mouseReleaseEvent(e);
        return;
    }
    const bool inside = rect().contains(e->position().toPoint());
    // A release outside the spot, or one after a press of another button, clears the press and
    // gives no click.
    const bool click = m_pressed && e->button() == Qt::LeftButton && inside;
    m_pressed = false;
    if (click)
        emit clicked();
}

void THotSpot::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        emit doubleClicked();
}

void THotSpot::contextMenuEvent(QContextMenuEvent* e)
{
    if (PopupMenu)
        PopupMenu->popup(e->globalPos());
    else
        e->ignore();
}
