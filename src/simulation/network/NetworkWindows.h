#pragma once
// What the network and FTP windows share: the operation types whose answer text they
// record, and the opener of a window class whose every opening creates one more window
// that the desktop keeps (OwnedWindows) and destroys when it closes.
#include <QWidget>

#include "simulation/desktop/SimDialog.h"
#include "simulation/desktop/SimWindows.h"

namespace net {

constexpr int IPOperationType = 19;
constexpr int FTPOperationType = 22;

// Hands `w` to the desktop's OwnedWindows (when a desktop exists).
void AddToDesktop(QWidget* w);

// Creates a new window of class T (older ones stay), makes it the class's current
// window, hands it to the desktop and shows it centred as `options` ask.
template <class T> T* OpenOwned(const sim::OpenOptions& options)
{
    T* w = new T(sim::WindowParent());
    w->setWindowFlag(Qt::Window, true);
    sim::Ref<T>() = w;
    AddToDesktop(w);
    sim::ShowWindow(w, options, true);
    return w;
}

// The frame of the network connection's windows: plain windows (with minimise and
// maximise buttons) of a fixed size that stay on top and are only hidden when closed
// (the desktop destroys them).
sim::SheetFrame WindowFrame(const char* objectName, const QString& title, QSize size);

} // namespace net
