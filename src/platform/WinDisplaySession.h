#pragma once
// The desktop session the process's windows appear in, and the window system the client
// asks Qt for. A window that stays above the other programs' windows (the toolbar) and
// windows shown at a place of their own (the prompts) need the X11 protocol: on Wayland a
// program can neither keep a window on top nor place it, the compositor decides. On a
// Wayland desktop that also offers an X display (XWayland, as GNOME and KDE Plasma do)
// the client therefore runs through that display, unless the user chose a platform.
#include <QByteArray>

namespace win {

// What the process finds of its session: its environment and its command line.
struct TDisplaySession {
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    QByteArray sessionType; // XDG_SESSION_TYPE
    QByteArray x11Display; // DISPLAY
    QByteArray chosenPlatform; // QT_QPA_PLATFORM
    bool platformArgument = false; // -platform (or --platform) on the command line
};

enum class TWindowPlatform {
    QtChoice, // no Wayland session: Qt picks the window system as it always does
    UserChoice, // the user chose a platform: kept as chosen
    X11ThroughXWayland, // a Wayland session with an X display: the client runs through it
    WaylandWithoutX, // a Wayland session without an X display: nothing can stay on top
};

// The session of this process (argv as given to main, before the application object).
TDisplaySession CurrentDisplaySession(int argc, const char* const* argv);

// The window system the client's windows need in that session.
TWindowPlatform ChooseWindowPlatform(const TDisplaySession& session);

// The value of QT_QPA_PLATFORM that runs the client through the X display, and natively
// on Wayland when that display cannot be reached (Qt tries the platforms in turn).
inline constexpr const char* kX11ThenWaylandPlatform = "xcb;wayland";

} // namespace win
