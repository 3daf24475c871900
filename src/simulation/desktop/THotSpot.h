#pragma once
// The hot spot of the simulated windows: a transparent label over a picture where the
// picture shows something to click (a desktop icon, a button drawn in a screen).
//
// A double-click with the left button gives doubleClicked; a right click opens
// PopupMenu (only while enabled, like the original labels), and one without a menu
// leaves the right click to the window under it. A hot spot made for a rectangle of a
// picture window (the second constructor) also takes the press itself and gives
// clicked when the left button is released over it; one made as a plain label (the
// desktop's icons and clock) leaves the press to the window under it.
#include <QLabel>
#include <QRect>

class QMenu;

class THotSpot : public QLabel {
    Q_OBJECT
public:
    explicit THotSpot(QWidget* parent = nullptr);
    THotSpot(QWidget* parent, const char* name, const QRect& rect, bool handCursor = false);

    QMenu* PopupMenu = nullptr;

signals:
    void clicked();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    bool m_takesPress = false;
    bool m_pressed = false;
};
