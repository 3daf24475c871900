#include "app/TApplication.h"

#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <exception>

#include "log/unLogCtrl.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) { InstallChineseQtTexts(); }

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ReportUnhandledException(receiver, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ReportUnhandledException(receiver, QStringLiteral("unknown exception"));
    }
    return false;
}

void TApplication::SetTitle(const QString& title) { QCoreApplication::setApplicationName(title); }

bool TApplication::InstallChineseQtTexts()
{
    // One translator, owned by the application object.
    static QPointer<QTranslator> installed;
    if (installed)
        return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)
        || !QCoreApplication::installTranslator(translator)) {
        qWarning("Qt's Chinese texts (qtbase_zh_CN.qm) are not in %s; Qt's buttons and menus stay English",
                 qPrintable(folder));
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}
