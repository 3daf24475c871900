/*
 * Takes a snapshot of the session's display variables and any Qt platform argument, then maps that
 * snapshot to a window platform. An explicit user choice always wins, a session without Wayland is
 * left to Qt, and a Wayland session is split by whether DISPLAY is set.
 */
#include "platform/WinDisplaySession.h"

#include <QtGlobal>

#include <cstring>

namespace win {

TDisplaySession CurrentDisplaySession(int argc, const char* const* argv)
{
    TDisplaySession s;
    s.waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    s.sessionType = qgetenv("XDG_SESSION_TYPE");
    s.x11Display = qgetenv("DISPLAY");
    s.chosenPlatform = qgetenv("QT_QPA_PLATFORM");
    // Qt takes its options with one or two dashes, the value as the next argument.
    for (int i = 1; i < argc && argv[i]; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            s.platformArgument = true;
    }
    return s;
}

TWindowPlatform ChooseWindowPlatform(const TDisplaySession& session)
{
    // A QT_QPA_PLATFORM holding only spaces counts as no choice, but a bare -platform argument
    // counts as one even without a value.
    if (session.platformArgument || !session.chosenPlatform.trimmed().isEmpty())
        return TWindowPlatform::UserChoice;
    const bool wayland = !session.waylandDisplay.isEmpty()
        || session.sessionType.trimmed().toLower() == QByteArrayLiteral("wayland");
    if (!wayland)
        return TWindowPlatform::QtChoice;
    return session.x11Display.isEmpty() ? TWindowPlatform::WaylandWithoutX
                                        : TWindowPlatform::X11ThroughXWayland;
}

} // namespace win
