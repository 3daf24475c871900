// Pictures of the control-panel dialogs, the add-printer wizard, the security-suite
// screens, the system dialogs, and the IIS, browser-options and network dialogs, every
// page of each, for looking at and comparing: written to the build folder's shots/ (or
// $PRAVIK_SHOTS_DIR).
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QTabWidget>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

#include "SimTestUtil.h"
#include "question/TQuestion.h"
#include "simulation/controlpanel/ufrmControlForm.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/ieset/WebZoneSites.h"
#include "simulation/ieset/ufrmAddSafeWeb.h"
#include "simulation/ieset/ufrmAddUnSafeWeb.h"
#include "simulation/ieset/ufrmLanSet.h"
#include "simulation/iis/ufrmIIS.h"
#include "simulation/iis/ufrmIISAppConfig.h"
#include "simulation/iis/ufrmIISGuide.h"
#include "simulation/iis/ufrmIISProperty.h"
#include "simulation/iis/ufrmIdentityValidate.h"
#include "simulation/network/ufrmIP.h"
#include "simulation/network/ufrmIPProperty.h"
#include "simulation/network/ufrmIPSet.h"

namespace {

// PRAVIK_SHOTS_DIR overrides the compile-time PRAVIK_SHOTS_DEFAULT. `mkpath` creates the folder on
// each call if it is missing and does nothing if it exists.
QString shotsDir()
{
    QString dir = qEnvironmentVariable("PRAVIK_SHOTS_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(PRAVIK_SHOTS_DEFAULT);
    QDir().mkpath(dir);
    return dir;
}

// Saves the window, and each page of its first tab widget, as <name>[-<page>].png.
void shoot(QWidget* w, const QString& name)
{
    // ASSERT in a void function returns from `shoot` only, so a missing window skips its pictures
    // and the loop goes on.
    ASSERT_TRUE(w) << name.toStdString();
    w->show();
    // Pumping the event loop lets layout and painting finish before the first grab.
    simtest::pump(30);
    // `findChild` returns one tab widget only; any other tab widgets in the window are
    // photographed on whatever page they show.
    auto* tabs = w->findChild<QTabWidget*>();
    if (!tabs) {
        EXPECT_TRUE(w->grab().save(shotsDir() + "/" + name + ".png")) << name.toStdString();
        return;
    }
    for (int i = 0; i < tabs->count(); ++i) {
        // Each page is made current and given a short pump before its grab is saved as
        // name-index.png.
        tabs->setCurrentIndex(i);
        simtest::pump(10);
        EXPECT_TRUE(w->grab().save(shotsDir() + QStringLiteral("/%1-%2.png").arg(name).arg(i)))
            << name.toStdString();
    }
}

// Each class is opened through the window table and destroyed before the next one, so only one
// dialog of the list exists at a time.
TEST(Shots, ControlPanelWizardSecurityAndSystemWindows)
{
    TQuestion q;
    q.OperationType = 26;
    sim::SetCurrentQuestion(&q);
    const char* classes[] = {"TfrmMouseSet",
                             "TfrmTimeandDate",
                             "TfrmWindowsmenu",
                             "Tfrmtoolbar",
                             "TfrmAddPrint",
                             "TfrmNewRegPrint",
                             "TfrmRegPrint2",
                             "TfrmRegPrint3",
                             "TfrmRegPrint4",
                             "TfrmRegPrint5",
                             "TfrmRegPrint6",
                             "TfrmRegPrintSuccess",
                             "TfrmRegPrintOK",
                             "Tfrm360safe1",
                             "Tfrm360safe2",
                             "Tfrm360safe3",
                             "Tfrm360safe4",
                             "Tfrm360safe5",
                             "Tfrm360safe6",
                             "Tfrm360safe7",
                             "Tfrm360sd1",
                             "Tfrm360sd2",
                             "Tfrm360sd3",
                             "TfrmSystemProperty",
                             "TfrmManagementConsole",
                             "TfrmSystemInfo"};
    for (const char* c : classes) {
        QWidget* w = sim::OpenWindow(QString::fromLatin1(c));
        shoot(w, QString::fromLatin1(c));
        sim::DestroyWindow(QString::fromLatin1(c));
    }
    auto* cp = qobject_cast<TfrmControlForm*>(sim::OpenWindow(QStringLiteral("TfrmControlForm")));
    shoot(cp, QStringLiteral("TfrmControlForm-classic"));
    // Label2Click switches the control panel to its other view, which is saved under a second
    // name.
    cp->Label2Click();
    shoot(cp, QStringLiteral("TfrmControlForm-categories"));
    // CloseOperationWindows takes the control panel down before the question is cleared.
    sim::CloseOperationWindows();
    sim::SetCurrentQuestion(nullptr);
}

// The dialogs of the other families that their owners open (the IIS manager's and the
// browser options' sub-dialogs, the network connection's property sheets), each shown
// on its own.
TEST(Shots, IisInternetOptionsAndNetworkDialogs)
{
    TQuestion q;
    q.OperationType = 26;
    sim::SetCurrentQuestion(&q);
    // These dialogs are built directly with `new` rather than through the window table.
    // TWebZoneSites takes the argument 4 and a null parent.
    const std::pair<const char*, std::function<QWidget*()>> dialogs[] = {
        {"TfrmIIS", [] { return new TfrmIIS; }},
        {"TfrmIISGuide", [] { return new TfrmIISGuide; }},
        {"TfrmIISProperty", [] { return new TfrmIISProperty; }},
        {"TfrmIISAppConfig", [] { return new TfrmIISAppConfig; }},
        {"TfrmIdentityValidate", [] { return new TfrmIdentityValidate; }},
        {"TfrmLanSet", [] { return new TfrmLanSet; }},
        {"TfrmAddSafeWeb", [] { return new TfrmAddSafeWeb; }},
        {"TfrmAddUnSafeWeb", [] { return new TfrmAddUnSafeWeb; }},
        {"TWebZoneSites", [] { return new TWebZoneSites(4, nullptr); }},
        {"TfrmIP", [] { return new TfrmIP; }},
        {"TfrmIPProperty", [] { return new TfrmIPProperty; }},
        {"TfrmIPSet", [] { return new TfrmIPSet; }},
    };
    for (const auto& [name, make] : dialogs) {
        // Held in a QPointer so that, if the dialog has already been deleted during the shot, the
        // delete below does nothing.
        QPointer<QWidget> w = make();
        shoot(w, QString::fromLatin1(name));
        delete w.data();
    }
    sim::SetCurrentQuestion(nullptr);
}

} // namespace
