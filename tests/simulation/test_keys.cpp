// Keys in the simulated windows: Return and Escape never close the desktop, and a
// simulated dialog closes on a key only through the default button its layout names.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "SimTestUtil.h"
#include "question/TQuestion.h"
#include "simulation/controlpanel/ufrmMouseSet.h"
#include "simulation/controlpanel/ufrmTimeandDate.h"
#include "simulation/controlpanel/ufrmWindowsmenu.h"
#include "simulation/controlpanel/ufrmtoolbar.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/desktop/ufrmOperationMain.h"
#include "simulation/explorer/ufrmMydocumentProperty.h"
#include "simulation/explorer/ufrmRecy.h"
#include "simulation/explorer/ufrmproperty.h"
#include "simulation/ieset/ufrmAddSafeWeb.h"
#include "simulation/ieset/ufrmAddUnSafeWeb.h"
#include "simulation/ieset/ufrmIESet.h"
#include "simulation/ieset/ufrmLanSet.h"
#include "simulation/iis/ufrmIIS.h"
#include "simulation/iis/ufrmIISAppConfig.h"
#include "simulation/iis/ufrmIISGuide.h"
#include "simulation/iis/ufrmIISProperty.h"
#include "simulation/iis/ufrmIdentityValidate.h"
#include "simulation/network/ufrmFTP.h"
#include "simulation/network/ufrmIP.h"
#include "simulation/network/ufrmIPProperty.h"
#include "simulation/network/ufrmIPSet.h"
#include "simulation/system/ufrmSystemProperty.h"
#include "support/ScriptedPrompts.h"

using namespace simtest;

namespace {

// A key as the student gives it: to the focused widget of the window, or the window.
void press(QWidget* window, Qt::Key key)
{
    // A key goes where a real key press would: to the focused widget if there is one.
    // processEvents lets any close or default-button action caused by the key finish before the
    // caller checks visibility.
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key);
    QApplication::processEvents();
}

// Both return null while the window does not exist.
QWidget* desktop() { return sim::Ref<TfrmOperationMain>().data(); }
QWidget* ieOptions() { return sim::Ref<TfrmIESet>().data(); }

} // namespace

TEST(SimulatedKeys, ReturnAndEscapeNeverCloseTheDesktop)
{
    TQuestion q;
    q.OperationType = 23;
    pravik::test::ScopedPrompts prompts;
    // A prompt that appears before the exit button is answered no, so it cannot close anything; it
    // is still counted in records.
    prompts->defaultAnswer = false; // a stray question is declined (and recorded)
    // The log is compared as a whole at the end, so a mismatch shows the full sequence of events.
    QStringList seen; // what happened, step by step
    // The callback is registered before ShowOperationDesktop and drives the whole run. If the
    // Internet options do not open, the log records that, and the comparison at the end fails.
    whenVisible(desktop, [&](QWidget* w) {
        auto* d = static_cast<TfrmOperationMain*>(w);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            press(d, key);
            seen << QStringLiteral("desktop key %1: %2").arg(key).arg(d->isVisible() ? "open" : "closed");
        }
        d->lblOperationIEDblClick();
        QWidget* ie = ieOptions();
        if (!ie) {
            seen << QStringLiteral("no Internet options");
            return;
        }
        press(ie, Qt::Key_Escape);
        seen << QStringLiteral("options after Escape: %1").arg(ie->isVisible() ? "open" : "closed");
        // The LAN settings over it (modal): Escape keeps it, Return is its 确定.
        if (!ie->isVisible()) {
            d->close();
            return;
        }
        auto* options = static_cast<TfrmIESet*>(ie);
        // The LAN callback is registered before btLanSetClick opens the dialog: Escape must leave
        // it open, and Return must close it through 确定.
        whenVisible(
            [] { return static_cast<QWidget*>(sim::Ref<TfrmLanSet>().data()); },
            [&](QWidget* lan) {
                press(lan, Qt::Key_Escape);
                seen << QStringLiteral("LAN after Escape: %1").arg(lan->isVisible() ? "open" : "closed");
                press(lan, Qt::Key_Return);
                seen << QStringLiteral("LAN after Return: %1").arg(lan->isVisible() ? "open" : "closed");
                if (lan->isVisible())
                    lan->close();
            });
        options->btLanSetClick();
        seen << QStringLiteral("options after LAN: %1").arg(ie->isVisible() ? "open" : "closed");
        // The trusted sites (modal): Escape keeps it, Return is its 添加.
        whenVisible(
            [] { return static_cast<QWidget*>(sim::Ref<TfrmAddSafeWeb>().data()); },
            [&](QWidget* w) {
                auto* sites = static_cast<TfrmAddSafeWeb*>(w);
                // Focus is put on the text field so the keys reach it; Return triggers 添加, which
                // lists the site while the dialog stays open, giving "1 listed".
                sites->txtWeb->setFocus();
                sites->txtWeb->setText(QStringLiteral("http://www.example.org"));
                press(sites, Qt::Key_Escape);
                seen << QStringLiteral("sites after Escape: %1").arg(sites->isVisible() ? "open" : "closed");
                press(sites, Qt::Key_Return);
                seen << QStringLiteral("sites after Return: %1, %2 listed")
                            .arg(sites->isVisible() ? "open" : "closed")
                            .arg(sites->lbWebList->count());
                sites->close();
            });
        // Set before btSetWebClick, whose dialog the callback above expects to be the trusted
        // sites one.
        options->TrustedZoneSelected = true;
        options->btSetWebClick();
        // The desktop under the open options dialog.
        press(d, Qt::Key_Return);
        seen << QStringLiteral("desktop Return with options: %1, options %2")
                    .arg(d->isVisible() ? "open" : "closed",
                         ieOptions() && ieOptions()->isVisible() ? "open" : "closed");
        // QPointer is used because 确定 destroys the dialog; the pointer then becomes null instead
        // of dangling.
        if (QPointer<QWidget> ie2 = ieOptions()) {
            press(ie2, Qt::Key_Return); // the default button 确定 (which also destroys the dialog)
            seen << QStringLiteral("options after Return: %1")
                        .arg(ie2 && ie2->isVisible() ? "open" : "closed");
        }
        press(d, Qt::Key_Return);
        seen << QStringLiteral("desktop after options: %1").arg(d->isVisible() ? "open" : "closed");
        // Up to here no key caused a prompt.
        seen << QStringLiteral("prompts: %1").arg(prompts->records.size());
        if (d->isVisible()) {
            // The exit question is answered yes so the desktop can close and the run can finish.
            // The refresh timer is stopped and the button enabled first, so the click is not
            // ignored.
            prompts->answers = {true};
            d->tmrRefresh->stop();
            d->btClose->setEnabled(true);
            d->btClose->click();
        }
    });
    ShowOperationDesktop(&q, 23, QStringLiteral("当前操作题为：IE设置题"), QString());
    // Windows scheduled for deletion are destroyed now, before the checks and the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(
        seen.join(QLatin1Char('\n')).toStdString(),
        QStringList({QStringLiteral("desktop key %1: open").arg(Qt::Key_Return),
                     QStringLiteral("desktop key %1: open").arg(Qt::Key_Enter),
                     QStringLiteral("desktop key %1: open").arg(Qt::Key_Escape),
                     QStringLiteral("options after Escape: open"), QStringLiteral("LAN after Escape: open"),
                     QStringLiteral("LAN after Return: closed"), QStringLiteral("options after LAN: open"),
                     QStringLiteral("sites after Escape: open"),
                     QStringLiteral("sites after Return: open, 1 listed"),
                     QStringLiteral("desktop Return with options: open, options open"),
                     QStringLiteral("options after Return: closed"),
                     QStringLiteral("desktop after options: open"), QStringLiteral("prompts: 0")})
            .join(QLatin1Char('\n'))
            .toStdString());
    // Only the exit button asked, once.
    EXPECT_EQ(prompts->texts().join(QLatin1Char('|')).toStdString(), "确定退出吗？");
}

// Every simulated dialog and property sheet, shown on its own: Escape closes none of
// them, and Return closes only those whose description names a default button (by
// pressing it); in the others it presses nothing.
TEST(SimulatedKeys, EscapeClosesNoDialogAndReturnClosesOnlyThoseWithADefaultButton)
{
    // A current question is set for the windows created below and is cleared at the end.
    TQuestion q;
    q.OperationType = 26;
    sim::SetCurrentQuestion(&q);
    pravik::test::ScopedPrompts prompts;
    prompts->defaultAnswer = false;
    struct Row {
        const char* name;
        std::function<QWidget*()> make;
        bool returnCloses;
    };
    const Row rows[] = {
        {"IIS manager", [] { return new TfrmIIS; }, false},
        {"IIS virtual directory wizard", [] { return new TfrmIISGuide; }, false},
        {"IIS properties (确定 default)", [] { return new TfrmIISProperty; }, true},
        {"IIS application configuration", [] { return new TfrmIISAppConfig; }, false},
        {"IIS authentication methods", [] { return new TfrmIdentityValidate; }, false},
        {"Internet options (确定 default)", [] { return new TfrmIESet; }, true},
        {"LAN settings (确定 default)", [] { return new TfrmLanSet; }, true},
        {"trusted sites (添加 default)", [] { return new TfrmAddSafeWeb; }, false},
        {"restricted sites (添加 default)", [] { return new TfrmAddUnSafeWeb; }, false},
        {"network connections", [] { return new TfrmIP; }, false},
        {"connection properties (确定 default)", [] { return new TfrmIPProperty; }, true},
        {"TCP/IP properties (确定 default)", [] { return new TfrmIPSet; }, true},
        {"FTP window", [] { return new TfrmFTP; }, false},
        {"display properties", [] { return new TfrmWindowsmenu; }, false},
        {"date and time properties", [] { return new TfrmTimeandDate; }, false},
        {"taskbar properties", [] { return new Tfrmtoolbar; }, false},
        {"mouse properties", [] { return new TfrmMouseSet; }, false},
        {"system properties", [] { return new TfrmSystemProperty; }, false},
        {"recycle bin properties", [] { return new TfrmRecy; }, false},
        {"drive properties", [] { return new Tfrmproperty; }, false},
        {"My Documents properties", [] { return new TfrmMydocumentProperty; }, false},
    };
    for (const Row& row : rows) {
        // QPointer because a default button pressed by Return may delete the window, in which case
        // w becomes null.
        QPointer<QWidget> w = row.make();
        w->show();
        // Events are processed after show, before the first key.
        pump(20);
        press(w, Qt::Key_Escape);
        // Deletions posted by a close are run now, so w reflects them before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(w && w->isVisible()) << row.name << ": closed by Escape";
        press(w, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A window counts as closed when it is either destroyed or hidden.
        EXPECT_EQ(!w || !w->isVisible(), row.returnCloses) << row.name << ": Return";
        // Deleting a window that is already gone is a no-op, since w is then null.
        delete w.data();
    }
    // None of the windows may raise a message box for these keys.
    EXPECT_TRUE(prompts->records.empty()) << prompts->texts().join(QLatin1Char('|')).toStdString();
    // Closes any windows the test opened along the way and clears the current question, so later
    // tests start without them.
    sim::CloseOperationWindows();
    sim::SetCurrentQuestion(nullptr);
}
