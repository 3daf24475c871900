/*
 * Implements the desktop hand-off and the frame shared by the network windows. AddToDesktop does
 * nothing when no desktop exists, and WindowFrame sets only the named frame fields.
 */
#include "simulation/network/NetworkWindows.h"

#include "simulation/desktop/ufrmOperationMain.h"

namespace net {

void AddToDesktop(QWidget* w)
{
    if (TfrmOperationMain* desk = sim::Ref<TfrmOperationMain>().data())
        desk->AddOwnedWindow(w);
}

sim::SheetFrame WindowFrame(const char* objectName, const QString& title, QSize size)
{
    return {.objectName = objectName,
            .title = title,
            .size = size,
            .flags = Qt::Window | Qt::WindowStaysOnTopHint,
            .keepWhenClosed = true};
}

} // namespace net
