/*
 * A top-level widget that paints one picture at its top-left corner over a fixed background colour
 * and takes hot spots placed over it. When Draggable is set, it moves itself while the left button
 * is held on it.
 */
#include "simulation/controlpanel/PicturePage.h"

#include <QMouseEvent>
#include <QPainter>

#include "simulation/desktop/SimWindows.h"

TPictureWindow::TPictureWindow(QWidget* parent, const QSize& size, bool frameless) : QWidget(parent)
{
    setWindowFlag(Qt::Window, true);
    if (frameless)
        setWindowFlag(Qt::FramelessWindowHint, true);
    resize(size);
}

void TPictureWindow::SetPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

THotSpot* TPictureWindow::AddHotSpot(const char* name, const QRect& rect, bool handCursor)
{
    return new THotSpot(this, name, rect, handCursor);
}

void TPictureWindow::CentreOnScreen() { sim::CentreOnScreen(this); }

void TPictureWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(236, 233, 216));
    if (!m_picture.isNull())
        p.drawPixmap(0, 0, m_picture);
}

void TPictureWindow::mousePressEvent(QMouseEvent* e)
{
    if (Draggable && e->button() == Qt::LeftButton) {
        m_dragging = true;
        // The offset from the frame's corner to the cursor is kept, so the window follows the
        // cursor instead of jumping its corner to it.
        m_dragOffset = e->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QWidget::mousePressEvent(e);
}

void TPictureWindow::mouseMoveEvent(QMouseEvent* e)
{
    if (m_dragging)
        move(e->globalPosition().toPoint() - m_dragOffset);
    QWidget::mouseMoveEvent(e);
}

void TPictureWindow::mouseReleaseEvent(QMouseEvent* e)
{
    // A release of any button ends a drag.
    m_dragging = false;
    QWidget::mouseReleaseEvent(e);
}
