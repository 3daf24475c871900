#pragma once
// The application object of the client. An exception that escapes an event handler
// is written to the log as one MSG_FATAL line in the sender form (the receiver of the
// event is the sender) and no dialog is shown; the program goes on. The texts that Qt
// itself supplies (the buttons of message boxes and dialogs, the context menu of edit
// fields) are Chinese, as on the Chinese Windows the windows imitate.
#include <QApplication>

class TApplication : public QApplication {
    Q_OBJECT
public:
    // On a Wayland desktop with an X display the windows go through that display (see
    // platform/WinDisplaySession.h), unless the user chose a platform.
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // The application title: it names the program, never a window. Qt appends a
    // display name to every window's caption (so the toolbar would read "Pravik —
    // <title>" to the window system); the display name therefore stays unset.
    static void SetTitle(const QString& title);

    // Installs Qt's own Chinese (simplified) translations of its standard texts from
    // Qt's translations folder, once per application object. False when they are not
    // installed there (a warning goes to standard error): the texts then stay English
    // and the program goes on.
    static bool InstallChineseQtTexts();
};
