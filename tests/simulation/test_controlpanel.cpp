// The control-panel dialogs: the mouse, date and time, display and taskbar properties
// and the control panel itself, recorded into the slots of the current question as a
// student sets them; the process-wide values that come back at the next opening.
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

#include "SimTestUtil.h"
#include "question/TQuestion.h"
#include "simulation/controlpanel/ufrmAddPrint.h"
#include "simulation/controlpanel/ufrmControlForm.h"
#include "simulation/controlpanel/ufrmMouseSet.h"
#include "simulation/controlpanel/ufrmTimeandDate.h"
#include "simulation/controlpanel/ufrmWindowsmenu.h"
#include "simulation/controlpanel/ufrmtoolbar.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/desktop/ufrmOperationMain.h"

using namespace simtest;

namespace {

// Each test works on its own TQuestion `q` of operation type 26, set as the current question. The
// process-wide mouse raw values are cleared, so positions stored by an earlier test do not come
// back.
class ControlPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        q.OperationType = 26;
        sim::SetCurrentQuestion(&q);
        // The tests expect six mouse values: `QStringList(mouseset::ValueCount)` gives that many
        // empty strings, which is the state a cancelled opening must leave (see the cancel test).
        mouseset::RawValues() = QStringList(mouseset::ValueCount);
    }
    // Windows are closed before the desktop is deleted, and the current question is cleared last.
    // The default locale goes back to C because the date test sets an Arabic one process-wide.
    void TearDown() override
    {
        sim::CloseOperationWindows();
        // Deleting a null pointer does nothing, so tests that never made a desktop pass through
        // here unchanged.
        delete sim::Ref<TfrmOperationMain>().data();
        sim::SetCurrentQuestion(nullptr);
        QLocale::setDefault(QLocale::c());
    }

    // Opens the dialog through the window table under the class name from its meta-object, so T's
    // class name must be registered. If the window has another class, the cast yields null; the
    // expectation fails, but null is still returned.
    template <class T> T* open(bool stayOnTop = false)
    {
        sim::OpenOptions o;
        o.stayOnTop = stayOnTop;
        auto* w = qobject_cast<T*>(sim::OpenWindow(QString::fromLatin1(T::staticMetaObject.className()), o));
        EXPECT_TRUE(w);
        return w;
    }

    // Only tests that check the desktop's clock, taskbar panel or exit button make one. TearDown
    // finds it again through `sim::Ref` and deletes it.
    TfrmOperationMain* desktop()
    {
        auto* d = new TfrmOperationMain;
        d->SetOperation(26);
        d->show();
        return d;
    }

    // Reads the question's answer at each slot number from `mouseset::Slots()`, in that order, so
    // the list lines up with `RawValues()`.
    QStringList mouseSlots() const
    {
        QStringList l;
        for (int i = 0; i < mouseset::ValueCount; ++i)
            l << q.OpAnswer(mouseset::Slots()[i]);
        return l;
    }

    TQuestion q;
};

// ---- mouse ---------------------------------------------------------------------------

TEST_F(ControlPanelTest, MouseOpenedAndCancelledSetsTheSixSlotsToZero)
{
    auto* w = open<TfrmMouseSet>();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("鼠标属性"));
    EXPECT_EQ(w->pgMouse->tabText(w->pgMouse->currentIndex()), QStringLiteral("指针"));
    EXPECT_FALSE(w->btApply->isEnabled());
    // Opening alone writes "0" into every mouse slot, before the student changes anything.
    EXPECT_EQ(mouseSlots(), QStringList(6, QStringLiteral("0")));
    studentClick(w->btCancel);
    EXPECT_TRUE(gone<TfrmMouseSet>());
    // Cancel stores no raw positions, so a later opening starts from the design state.
    EXPECT_EQ(mouseset::RawValues(), QStringList(6));
}

TEST_F(ControlPanelTest, MouseRecordsItsValuesOnOkAndShowsThemAgain)
{
    auto* w = open<TfrmMouseSet>();
    // Any change to a control enables Apply.
    w->TrackBar1->setValue(7);
    EXPECT_TRUE(w->btApply->isEnabled());
    w->led_changci1->setCurrentIndex(18);
    EXPECT_TRUE(w->imgHand->isVisible());
    EXPECT_FALSE(w->imgPointer->isVisible());
    EXPECT_TRUE(w->imgSchemes[18]->isVisible());
    EXPECT_FALSE(w->imgSchemes[0]->isVisible());
    w->TrackBar2->setValue(2);
    w->pgMouse->setCurrentIndex(2);
    EXPECT_FALSE(w->TrackBar3->isEnabled());
    studentClick(w->ckTrail);
    EXPECT_TRUE(w->TrackBar3->isEnabled());
    w->TrackBar3->setValue(4);
    studentClick(w->ckHideTyping);
    studentClick(w->btOK);
    EXPECT_TRUE(gone<TfrmMouseSet>());
    // The slots hold position texts relative to the design value (TrackBar1 at 7 gives "1",
    // TrackBar2 at 2 gives "-1"). The raw list below keeps the positions themselves.
    EXPECT_EQ(mouseSlots(), (QStringList{"1", "18", "-1", "-1", "1", "0"}));
    EXPECT_EQ(mouseset::RawValues(), (QStringList{"7", "18", "2", "4", "-1", "0"}));

    // Reopened: the positions and the scheme come back, the preview is that of scheme 0.
    w = open<TfrmMouseSet>();
    EXPECT_EQ(w->TrackBar1->value(), 7);
    EXPECT_EQ(w->led_changci1->currentIndex(), 18);
    EXPECT_TRUE(w->imgSchemes[0]->isVisible());
    EXPECT_FALSE(w->imgSchemes[18]->isVisible());
    EXPECT_EQ(w->TrackBar2->value(), 2);
    EXPECT_TRUE(w->ckTrail->isChecked());
    EXPECT_TRUE(w->TrackBar3->isEnabled());
    EXPECT_EQ(w->TrackBar3->value(), 4);
    EXPECT_TRUE(w->ckHideTyping->isChecked());
    EXPECT_FALSE(w->ckShadow->isChecked());
    // Restoring the stored values on opening is not a change, so Apply stays disabled.
    EXPECT_FALSE(w->btApply->isEnabled());
    EXPECT_EQ(mouseSlots(), (QStringList{"1", "18", "-1", "-1", "1", "0"}));
}

// The raw positions are only reused while the current question's slot 21 holds a value. A fresh
// question has none, so TrackBar1 shows its design value 5 and opening writes "0" to slot 21.
TEST_F(ControlPanelTest, MouseRawValuesComeBackOnlyWhileTheQuestionHoldsTheSlot)
{
    auto* w = open<TfrmMouseSet>();
    w->TrackBar1->setValue(9);
    // Apply records at once without closing and then disables itself until the next change.
    studentClick(w->btApply);
    EXPECT_FALSE(w->btApply->isEnabled());
    EXPECT_EQ(q.OpAnswer(21), QStringLiteral("1"));
    w->close();

    // A new question: its slots are empty, so the dialog starts from its design state.
    TQuestion next;
    sim::SetCurrentQuestion(&next);
    w = open<TfrmMouseSet>();
    EXPECT_EQ(w->TrackBar1->value(), 5);
    EXPECT_EQ(next.OpAnswer(21), QStringLiteral("0"));
    w->close();
    // `next` is destroyed at the end of this body, so `q` is made current again before TearDown
    // closes windows.
    sim::SetCurrentQuestion(&q);
}

// In each case, a ckShadow click creates a pending change (Apply enabled). The case's action must
// then record slot 28 immediately and disable Apply again.
TEST_F(ControlPanelTest, MouseClicksThatRecordAtOnce)
{
    struct Case {
        const char* name;
        int page;
        std::function<void(TfrmMouseSet*)> act;
    };
    const Case cases[] = {
        {"click lock", 0, [](TfrmMouseSet* w) { studentClick(w->ckClickLock); }},
        {"precision", 2, [](TfrmMouseSet* w) { studentClick(w->ckPrecision); }},
        {"ctrl shows pointer", 2, [](TfrmMouseSet* w) { studentClick(w->ckCtrlShow); }},
        {"wheel lines", 3, [](TfrmMouseSet* w) { w->seWheel->setValue(5); }},
        {"wheel box clicked", 3, [](TfrmMouseSet* w) { studentClick(w->seWheel); }},
        {"wheel box edit clicked", 3,
         [](TfrmMouseSet* w) { studentClick(w->seWheel->findChild<QLineEdit*>()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing slot 28 makes each case prove that its own action wrote the "1".
        q.SetOpAnswer(28, {});
        auto* w = open<TfrmMouseSet>();
        studentClick(w->ckShadow);
        EXPECT_TRUE(w->btApply->isEnabled());
        // The target widget's page must be current because studentClick asserts visibility.
        w->pgMouse->setCurrentIndex(c.page);
        c.act(w);
        EXPECT_EQ(q.OpAnswer(28), QStringLiteral("1"));
        EXPECT_FALSE(w->btApply->isEnabled());
        // The close box records nothing more.
        w->pgMouse->setCurrentIndex(1);
        studentClick(w->ckShadow);
        w->close();
        EXPECT_EQ(q.OpAnswer(28), QStringLiteral("1"));
    }
}

// `PositionText(value, design)` gives "-1" below the design value, "0" at it and "1" above it. For
// example, 4, 5 and 6 against 5 give "-1", "0" and "1".
TEST(MouseValues, PositionTexts)
{
    EXPECT_EQ(mouseset::PositionText(0, 5), QStringLiteral("-1"));
    EXPECT_EQ(mouseset::PositionText(4, 5), QStringLiteral("-1"));
    EXPECT_EQ(mouseset::PositionText(5, 5), QStringLiteral("0"));
    EXPECT_EQ(mouseset::PositionText(6, 5), QStringLiteral("1"));
    EXPECT_EQ(mouseset::SchemeNames().size(), 20);
    EXPECT_EQ(mouseset::SchemeNames()[18], QStringLiteral("手势  2 （系统方案）"));
}

// ---- date and time ---------------------------------------------------------------------

TEST_F(ControlPanelTest, DateAndTimeRecordTheFixedFormAndSetTheDesktopClock)
{
    // A desktop is needed because OK also sets the desktop clock `lbTime` to HH:mm.
    TfrmOperationMain* d = desktop();
    // Passing stayOnTop checks that the option reaches the window flags.
    auto* w = open<TfrmTimeandDate>(true);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("日期和时间 属性"));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(w->btApply->isEnabled());
    // Today is shown when the slot is empty.
    EXPECT_EQ(w->calDate->selectedDate(), QDate::currentDate());
    EXPECT_EQ(w->seYear->value(), QDate::currentDate().year());
    EXPECT_EQ(w->cbxMonth->currentIndex(), QDate::currentDate().month() - 1);

    // Year and month are changed first and the calendar day last, so the date ends at exactly 5
    // March 2012.
    w->seYear->setValue(2012);
    w->cbxMonth->setCurrentIndex(2);
    w->calDate->setSelectedDate(QDate(2012, 3, 5));
    w->dtpTime->setTime(QTime(19, 9, 0));
    EXPECT_TRUE(w->btApply->isEnabled());
    studentClick(w->btOK);
    EXPECT_TRUE(gone<TfrmTimeandDate>());
    // Slot 1 always holds "yyyy-MM-dd HH:mm:ss", whatever the display locale.
    EXPECT_EQ(q.OpAnswer(1), QStringLiteral("2012-03-05 19:09:00"));
    EXPECT_EQ(d->lbTime->text(), QStringLiteral("19:09"));

    // Reopened under a locale with other digits and date order: the same values.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    w = open<TfrmTimeandDate>(true);
    EXPECT_EQ(w->calDate->selectedDate(), QDate(2012, 3, 5));
    EXPECT_EQ(w->seYear->value(), 2012);
    EXPECT_EQ(w->cbxMonth->currentIndex(), 2);
    EXPECT_EQ(w->dtpTime->time(), QTime(19, 9, 0));
    w->dtpTime->setTime(QTime(8, 30, 15));
    // Apply records slot 1 and also updates the process-wide DateText and TimeText values.
    studentClick(w->btApply);
    EXPECT_EQ(q.OpAnswer(1), QStringLiteral("2012-03-05 08:30:15"));
    EXPECT_EQ(timedate::DateText(), QStringLiteral("2012-03-05"));
    EXPECT_EQ(timedate::TimeText(), QStringLiteral("08:30:15"));
}

// Cancel and the close box record as well. Only the date part changes; the time part 10:00:00 read
// from the slot is written back unchanged.
TEST_F(ControlPanelTest, DateAndTimeRecordOnEveryClose)
{
    q.SetOpAnswer(1, QStringLiteral("2010-06-15 10:00:00"));
    auto* w = open<TfrmTimeandDate>(true);
    w->calDate->setSelectedDate(QDate(2010, 6, 20));
    studentClick(w->btCancel);
    EXPECT_EQ(q.OpAnswer(1), QStringLiteral("2010-06-20 10:00:00"));

    w = open<TfrmTimeandDate>(true);
    w->calDate->setSelectedDate(QDate(2010, 6, 21));
    w->close(); // the close box
    EXPECT_EQ(q.OpAnswer(1), QStringLiteral("2010-06-21 10:00:00"));
}

// `monthIndex` is zero-based (1 is February). For example, 31 January 2012 moved to index 1 must
// become 29 February 2012, because February 2012 has no 31st.
TEST_F(ControlPanelTest, MonthOrYearChangeOntoAMissingDayTakesTheLastDayOfTheMonth)
{
    struct Case {
        const char* name;
        QDate from;
        int year, monthIndex;
        QDate expected;
    };
    const Case cases[] = {
        {"31 January to February of a leap year", QDate(2012, 1, 31), 2012, 1, QDate(2012, 2, 29)},
        {"31 January to February", QDate(2011, 1, 31), 2011, 1, QDate(2011, 2, 28)},
        {"31 March to April", QDate(2011, 3, 31), 2011, 3, QDate(2011, 4, 30)},
        {"29 February to a common year", QDate(2012, 2, 29), 2013, 1, QDate(2013, 2, 28)},
        {"a day every month has", QDate(2012, 1, 15), 2012, 1, QDate(2012, 2, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        q.SetOpAnswer(1, c.from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 12:00:00"));
        auto* w = open<TfrmTimeandDate>(true);
        // Only the fields that differ are set, so each case makes exactly one year or month move.
        if (c.year != c.from.year())
            w->seYear->setValue(c.year);
        if (c.monthIndex != c.from.month() - 1)
            w->cbxMonth->setCurrentIndex(c.monthIndex);
        EXPECT_EQ(w->calDate->selectedDate(), c.expected);
        studentClick(w->btOK);
        EXPECT_EQ(q.OpAnswer(1),
                  c.expected.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 12:00:00"));
    }
}

// ---- display -----------------------------------------------------------------------------

TEST_F(ControlPanelTest, DisplayRecordsTheBackgroundOnClickAndTheRestOnOk)
{
    auto* w = open<TfrmWindowsmenu>(true);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("显示  属性"));
    EXPECT_EQ(w->btOK->text(), QStringLiteral("  确定"));
    EXPECT_EQ(w->lvBackground->count(), 4);
    // Page 1 holds the background list. It must be current so the view is laid out and
    // `visualItemRect` gives a clickable area.
    w->pgDisplay->setCurrentIndex(1);
    QListWidgetItem* pic2 = w->lvBackground->item(1);
    ASSERT_EQ(pic2->text(), QStringLiteral("Pic2"));
    // Flushes the pending layout before the item's rectangle is read.
    QApplication::processEvents();
    // Item views take mouse input on their viewport, so the click goes there at the item's centre.
    QTest::mouseClick(w->lvBackground->viewport(), Qt::LeftButton, {},
                      w->lvBackground->visualItemRect(pic2).center());
    EXPECT_EQ(q.OpAnswer(4), QStringLiteral("Pic2"));
    EXPECT_TRUE(w->btApply->isEnabled());
    // The background click alone leaves the scheme slot unwritten.
    EXPECT_TRUE(q.OpAnswer(2).isEmpty());

    // Index 2 is "拉伸", which is why slot 5 reads that text after OK.
    w->cbx_position->setCurrentIndex(2);
    w->pgDisplay->setCurrentIndex(2);
    w->cbx_ptpro->setCurrentText(QStringLiteral("三维文字"));
    w->txtHistoryDay->setValue(5);
    studentClick(w->btOK);
    EXPECT_TRUE(gone<TfrmWindowsmenu>());
    EXPECT_EQ(q.OpAnswer(2), QStringLiteral("三维文字"));
    EXPECT_EQ(q.OpAnswer(3), QStringLiteral("5"));
    EXPECT_EQ(q.OpAnswer(4), QStringLiteral("Pic2"));
    EXPECT_EQ(q.OpAnswer(5), QStringLiteral("拉伸"));

    // Reopened: everything selected again; a close without changes records the same.
    w = open<TfrmWindowsmenu>(true);
    EXPECT_EQ(w->cbx_ptpro->currentText(), QStringLiteral("三维文字"));
    EXPECT_EQ(w->txtHistoryDay->value(), 5);
    ASSERT_EQ(w->lvBackground->selectedItems().size(), 1);
    EXPECT_EQ(w->lvBackground->selectedItems().first()->text(), QStringLiteral("Pic2"));
    EXPECT_EQ(w->cbx_position->currentText(), QStringLiteral("拉伸"));
    w->close();
    EXPECT_EQ(q.OpAnswer(4), QStringLiteral("Pic2"));
}

// Slot texts that match no combo entry select nothing. The combos keep "(无)" and "居中", and Cancel
// then records those defaults, the history value 10 and an empty background.
TEST_F(ControlPanelTest, DisplayWithoutBackgroundRecordsEmptyAndUnknownSlotsSelectNothing)
{
    q.SetOpAnswer(2, QStringLiteral("不存在"));
    q.SetOpAnswer(5, QStringLiteral("不存在"));
    auto* w = open<TfrmWindowsmenu>(true);
    EXPECT_EQ(w->cbx_ptpro->currentText(), QStringLiteral("(无)"));
    EXPECT_EQ(w->cbx_position->currentText(), QStringLiteral("居中"));
    studentClick(w->btCancel);
    EXPECT_EQ(q.OpAnswer(2), QStringLiteral("(无)"));
    EXPECT_EQ(q.OpAnswer(3), QStringLiteral("10"));
    EXPECT_EQ(q.OpAnswer(4), QString());
    EXPECT_EQ(q.OpAnswer(5), QStringLiteral("居中"));
}

// ---- taskbar -------------------------------------------------------------------------------

TEST_F(ControlPanelTest, TaskbarRecordsOnlyTheActivePage)
{
    TfrmOperationMain* d = desktop();
    auto* w = open<Tfrmtoolbar>(true);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("任务栏和「开始」菜单属性"));
    EXPECT_EQ(w->pgToolbar->currentWidget(), w->tsTaskbar);
    studentClick(w->ck_hideToolbar);
    w->pgToolbar->setCurrentWidget(w->tsStartMenu);
    studentClick(w->rbClassicMenu);
    EXPECT_TRUE(w->imgClassicMenu->isVisible());
    EXPECT_FALSE(w->imgStartMenu->isVisible());
    EXPECT_TRUE(w->btCustomClassic->isEnabled());
    EXPECT_FALSE(w->btCustomStart->isEnabled());
    studentClick(w->btOK);
    EXPECT_EQ(q.OpAnswer(13), QStringLiteral("2"));
    EXPECT_TRUE(q.OpAnswer(0).isEmpty());
    EXPECT_TRUE(d->Panel2->isVisible());

    w = open<Tfrmtoolbar>(true);
    EXPECT_TRUE(w->rbClassicMenu->isChecked());
    EXPECT_FALSE(w->ck_hideToolbar->isChecked());
    // Here the taskbar page is active again, so Apply writes slot 0 and hides the desktop's Panel2
    // immediately.
    studentClick(w->ck_hideToolbar);
    studentClick(w->btApply);
    EXPECT_FALSE(w->btApply->isEnabled());
    EXPECT_EQ(q.OpAnswer(0), QStringLiteral("隐藏"));
    EXPECT_FALSE(d->Panel2->isVisible());
    studentClick(w->ck_hideToolbar);
    studentClick(w->btCancel); // records nothing
    EXPECT_EQ(q.OpAnswer(0), QStringLiteral("隐藏"));

    w = open<Tfrmtoolbar>(true);
    // The hidden state is read back from slot 0 on opening.
    EXPECT_TRUE(w->ck_hideToolbar->isChecked());
    studentClick(w->ck_hideToolbar);
    studentClick(w->btOK);
    EXPECT_EQ(q.OpAnswer(0), QStringLiteral("显示"));
    EXPECT_TRUE(d->Panel2->isVisible());
    // Slot 13 keeps the earlier "2" because this OK came from the taskbar page.
    EXPECT_EQ(q.OpAnswer(13), QStringLiteral("2"));
}

// ---- control panel -------------------------------------------------------------------------

TEST_F(ControlPanelTest, ControlPanelSwitchesViewsAndOpensMouseAndPrinters)
{
    // Label2 and Label1 switch between pnl1 and pnl2. A Label3 double-click opens the mouse
    // dialog, and Label4's target depends on slot 26.
    auto* w = open<TfrmControlForm>();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("控制面板"));
    EXPECT_EQ(w->size(), QSize(1030, 723));
    EXPECT_TRUE(w->pnl2->isVisible());
    EXPECT_FALSE(w->pnl1->isVisible());
    EXPECT_EQ(w->Label2->geometry(), QRect(8, 104, 193, 41));
    EXPECT_EQ(w->Label3->geometry(), QRect(848, 308, 137, 60));
    EXPECT_EQ(w->Label4->geometry(), QRect(832, 134, 185, 73));
    EXPECT_EQ(w->Label1->geometry(), QRect(8, 128, 201, 49));
    EXPECT_EQ(w->Label3->toolTip(),
              QStringLiteral("自定义鼠标设置，例如按钮设置，双击速度，鼠标指针和移动速度。"));

    studentClick(w->Label2);
    EXPECT_TRUE(w->pnl1->isVisible());
    EXPECT_FALSE(w->pnl2->isVisible());
    studentClick(w->Label1);
    EXPECT_TRUE(w->pnl2->isVisible());

    QTest::mouseDClick(w->Label3, Qt::LeftButton);
    ASSERT_TRUE(sim::Ref<TfrmMouseSet>());
    EXPECT_TRUE(sim::Ref<TfrmMouseSet>()->isVisible());

    // The printers icon: the printers window while no printer was added, then the
    // control panel closes.
    QPointer<TfrmControlForm> guard(w);
    QTest::mouseDClick(w->Label4, Qt::LeftButton);
    ASSERT_TRUE(sim::Ref<TfrmAddPrint>());
    EXPECT_TRUE(sim::Ref<TfrmAddPrint>()->isVisible());
    EXPECT_TRUE(gone<TfrmRegPrintOK>());
    EXPECT_TRUE(!guard || !guard->isVisible());

    // The printers window is destroyed so the next double-click can show which window opens once
    // slot 26 says a printer was added.
    sim::DestroyWindow(QStringLiteral("TfrmAddPrint"));
    // With slot 26 at "1", the printers icon opens TfrmRegPrintOK (titled 打印机和传真) instead of the
    // add-printer window.
    q.SetOpAnswer(26, QStringLiteral("1"));
    w = open<TfrmControlForm>();
    QTest::mouseDClick(w->Label4, Qt::LeftButton);
    EXPECT_TRUE(gone<TfrmAddPrint>());
    ASSERT_TRUE(sim::Ref<TfrmRegPrintOK>());
    EXPECT_EQ(sim::Ref<TfrmRegPrintOK>()->windowTitle(), QStringLiteral("打印机和传真"));
}

// ---- all dialogs -----------------------------------------------------------------------------

// Return and Escape neither close a dialog nor press one of its buttons.
TEST_F(ControlPanelTest, ReturnAndEscapeDoNotCloseTheDialogs)
{
    // Every dialog is opened by class name. Each key is sent first to the focus widget, which
    // would get it in real use, and then to the window itself.
    const char* classes[] = {"TfrmMouseSet",    "TfrmTimeandDate",    "TfrmWindowsmenu", "Tfrmtoolbar",
                             "TfrmControlForm", "TfrmSystemProperty", "TfrmSystemInfo",  "TfrmAddPrint",
                             "TfrmNewRegPrint", "TfrmRegPrint4",      "TfrmRegPrint5",   "Tfrm360safe1",
                             "Tfrm360sd1"};
    TfrmOperationMain* d = desktop();
    for (const char* name : classes) {
        SCOPED_TRACE(name);
        // `before` is only printed in the failure message.
        const QString before = q.OpAnswers().join(QLatin1Char('|'));
        QWidget* w = sim::OpenWindow(QString::fromLatin1(name));
        ASSERT_TRUE(w);
        // The snapshot is taken after opening, because opening itself may write slots (the mouse
        // dialog writes zeros). Only the keys must leave the answers unchanged.
        const QString opened = q.OpAnswers().join(QLatin1Char('|'));
        for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QWidget* target = w->focusWidget() ? w->focusWidget() : w;
            QTest::keyClick(target, Qt::Key(key));
            QTest::keyClick(w, Qt::Key(key));
        }
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(q.OpAnswers().join(QLatin1Char('|')), opened) << before.toStdString();
        EXPECT_TRUE(d->isVisible());
        sim::DestroyWindow(QString::fromLatin1(name));
    }
}

// The desktop's menus and clock open the windows of this family, stay-on-top where the
// desktop says so.
TEST_F(ControlPanelTest, DesktopActionsOpenTheirWindows)
{
    // A case pairs an action with the class it must open and whether that window stays on top.
    TfrmOperationMain* d = desktop();
    struct Case {
        const char* name;
        std::function<void()> act;
        const char* cls;
        bool stayOnTop;
    };
    // `menu` builds an action that walks the menu by its item texts, accelerators included, and
    // triggers the last one.
    auto menu = [](QMenu* m, QStringList path) {
        return [m, path] { TfrmOperationMain::FindAction(m, path)->trigger(); };
    };
    const Case cases[] = {
        {"Start 控制面板", menu(d->PpStartMenu, {"设置(&S)", "控制面板(&C)"}), "TfrmControlForm", false},
        {"desktop 属性", menu(d->PPMainR, {"属性(&R)"}), "TfrmWindowsmenu", true},
        {"taskbar 属性", menu(d->PP_Toolbar, {"属性(&R)"}), "Tfrmtoolbar", true},
        {"clock menu 调整日期/时间", menu(d->PPTime, {"调整日期/时间(&A)"}), "TfrmTimeandDate", true},
        {"clock menu 属性", menu(d->PPTime, {"属性(&R)"}), "TfrmTimeandDate", true},
        {"clock double-click", [d] { QTest::mouseDClick(d->lbTime, Qt::LeftButton); }, "TfrmTimeandDate",
         true},
        {"我的电脑 属性", menu(d->ppMyCompter, {"属性(&R)"}), "TfrmSystemProperty", false},
        {"Start 系统信息", menu(d->PpStartMenu, {"程序(&P)", "附件", "系统工具", "系统信息"}),
         "TfrmSystemInfo", false},
        {"Start 360安全卫士", menu(d->PpStartMenu, {"程序(&P)", "360安全中心", "360安全卫士"}),
         "Tfrm360safe1", false},
        {"Start 360杀毒", menu(d->PpStartMenu, {"程序(&P)", "360安全中心", "360杀毒"}), "Tfrm360sd1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        QWidget* w = sim::CurrentWindow(QString::fromLatin1(c.cls));
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(bool(w->windowFlags() & Qt::WindowStaysOnTopHint), c.stayOnTop);
        // While it is shown the desktop cannot be left.
        d->tmrRefreshTimer();
        EXPECT_FALSE(d->btClose->isEnabled());
        sim::DestroyWindow(QString::fromLatin1(c.cls));
        d->tmrRefreshTimer();
        EXPECT_TRUE(d->btClose->isEnabled());
    }
}

// Every row of the window table: its class answers to its name, and a class with an
// opener opens a visible window of that class that the desktop's exit button and
// CloseOperationWindows treat as its row says.
TEST_F(ControlPanelTest, EveryWindowClassOfTheTableOpensAndClosesAsItsRowSays)
{
    // Table-driven over every registered row; rows without an opener are only checked for
    // registration.
    TfrmOperationMain* d = desktop();
    ASSERT_FALSE(sim::WindowClassTable().isEmpty());
    for (const sim::WindowClass& row : sim::WindowClassTable()) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_TRUE(sim::IsRegistered(row.name));
        if (!row.open)
            continue;
        QPointer<QWidget> w = sim::OpenWindow(row.name);
        ASSERT_TRUE(w);
        EXPECT_EQ(QString::fromLatin1(w->metaObject()->className()), row.name);
        EXPECT_EQ(sim::CurrentWindow(row.name), w.data());
        EXPECT_TRUE(w->isVisible());
        d->tmrRefreshTimer();
        EXPECT_EQ(d->btClose->isEnabled(), row.exit == sim::TExitRule::Allows);

        // Deferred deletions are flushed so that a Destroy row's QPointer is already null when
        // checked.
        sim::CloseOperationWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        switch (row.close) {
        case sim::TCloseRule::Destroy:
            EXPECT_TRUE(w.isNull());
            EXPECT_EQ(sim::CurrentWindow(row.name), nullptr);
            break;
        case sim::TCloseRule::Close:
            EXPECT_TRUE(w && !w->isVisible());
            break;
        case sim::TCloseRule::Keep:
            EXPECT_TRUE(w && w->isVisible());
            break;
        }
        // For Close and Keep rows this deletes the leftover window. For Destroy rows the pointer
        // is null and the delete does nothing. The desktop's exit button must then be usable
        // again.
        delete w.data();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        d->tmrRefreshTimer();
        EXPECT_TRUE(d->btClose->isEnabled());
    }
}

} // namespace
