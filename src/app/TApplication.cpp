/*
 * Chooses the window platform before QApplication is built, then withdraws that setting so
 * programs the client starts see the session's own environment. Exceptions escaping event handlers
 * become log reports instead of ending the program, and Qt's Chinese texts are installed once per
 * application object.
 */
#include "app/TApplication.h"

#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <exception>

#include "log/unLogCtrl.h"
#include "platform/WinDisplaySession.h"

namespace {

// Set for the making of the application object only, so that the programs the client
// starts find the session as it was.
bool platformSetForThisProcess = false;

int& PrepareWindowPlatform(int& argc, char** argv)
{
    // This runs in the base-class initialiser, before QApplication reads QT_QPA_PLATFORM, and
    // returns argc so it can be passed on as QApplication's argument.
    switch (win::ChooseWindowPlatform(win::CurrentDisplaySession(argc, argv))) {
    case win::TWindowPlatform::X11ThroughXWayland:
        qputenv("QT_QPA_PLATFORM", win::kX11ThenWaylandPlatform);
        platformSetForThisProcess = true;
        break;
    case win::TWindowPlatform::WaylandWithoutX:
        qWarning("A Wayland session without an X display: the toolbar cannot stay above other windows");
        break;
    case win::TWindowPlatform::QtChoice:
    case win::TWindowPlatform::UserChoice:
        break;
    }
    return argc;
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(PrepareWindowPlatform(argc, argv), argv)
{
    if (platformSetForThisProcess) {
        // The platform is fixed once QApplication exists, so the variable is removed again; the
        // flag limits this to a value this process set, leaving a user's own choice in place.
        qunsetenv("QT_QPA_PLATFORM");
        platformSetForThisProcess = false;
    }
    InstallChineseQtTexts();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ReportUnhandledException(receiver, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ReportUnhandledException(receiver, QStringLiteral("unknown exception"));
    }
    // Reached only after an exception was reported: the event counts as not handled.
    return false;
}

void TApplication::SetTitle(const QString& title) { QCoreApplication::setApplicationName(title); }

bool TApplication::InstallChineseQtTexts()
{
    // One translator, owned by the application object.
    static QPointer<QTranslator> installed;
    // The QPointer turns null when its translator is deleted with the application object, so a
    // later application object installs a new one.
    if (installed)
        return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)
        || !QCoreApplication::installTranslator(translator)) {
        qWarning("Qt's Chinese texts (qtbase_zh_CN.qm) are not in %s; Qt's buttons and menus stay English",
                 qPrintable(folder));
        // The translator was parented to the application and is deleted here so a failed load does
        // not linger as an unused child.
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}
