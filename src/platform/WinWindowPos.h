#pragma once
// The place of the process's top-level windows in the stacking order of the desktop.
// A topmost window stays above every window that is not topmost, also above the
// windows of other programs that appear after it (SetWindowPos with HWND_TOPMOST).
class QWindow;

namespace win {

enum WindowInsertAfter { HWND_TOPMOST, HWND_NOTOPMOST };

// Makes window topmost (or an ordinary window again) and brings it to the top. Under a
// window manager the manager keeps it there; without one the platform watches the
// desktop's top-level windows and puts the window back above any window of another
// program that is shown or raised over it (menus and tooltips, which no window manager
// stacks either, are left above it). False for a null window.
bool SetWindowPos(QWindow* window, WindowInsertAfter insertAfter);

} // namespace win
