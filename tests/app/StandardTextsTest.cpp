// The texts that Qt supplies itself are Chinese in the client: the buttons of the
// message boxes that the simulated windows and the prompts show, and the context menu
// of an edit field.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>
#include <functional>

#include "AppTestSupport.h"
#include "app/GuiPrompts.h"
#include "app/TApplication.h"
#include "question/TQuestion.h"
#include "simulation/controlpanel/ufrmAddPrint.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/desktop/ufrmOperationMain.h"

namespace {

QString shotsDir()
{
    // Creates the folder on every call, so the box and menu pictures always have somewhere to go.
    const QString d = QString::fromUtf8(PRAVIK_SHOTS_DIR);
    QDir().mkpath(d);
    return d;
}

// A Chinese text: it holds a Han character.
bool chinese(const QString& text)
{
    // Compiled once; \p{Han} matches any character of the Han script.
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return text.contains(han);
}

class StandardTexts : public ::testing::Test {
protected:
    // The current question is set before any simulated window opens, and cleared in TearDown only
    // after those windows are closed and deleted.
    void SetUp() override
    {
        q.OperationType = 26;
        sim::SetCurrentQuestion(&q);
    }
    void TearDown() override
    {
        // Closing the windows comes first; clearing the question last keeps it set while they shut
        // down.
        sim::CloseOperationWindows();
        delete sim::Ref<TfrmOperationMain>().data();
        sim::SetCurrentQuestion(nullptr);
    }
    // The specify page of the add-printer wizard, reached as the student reaches it.
    static TfrmRegPrint4* specifyPage()
    {
        // A null result is returned when the window does not open as a TfrmAddPrint.
        auto* printers = qobject_cast<TfrmAddPrint*>(sim::OpenWindow(QStringLiteral("TfrmAddPrint")));
        if (!printers)
            return nullptr;
        // The clicks go through the wizard's pages in order; each Ref looks up the page the
        // previous click opened.
        QTest::mouseClick(printers->lblAddPrinter, Qt::LeftButton);
        QTest::mouseClick(sim::Ref<TfrmNewRegPrint>()->lblNext, Qt::LeftButton);
        QTest::mouseClick(sim::Ref<TfrmRegPrint2>()->lblNetwork, Qt::LeftButton);
        QTest::mouseClick(sim::Ref<TfrmRegPrint2>()->lblNext, Qt::LeftButton);
        return sim::Ref<TfrmRegPrint4>().data();
    }
    TQuestion q;
};

TEST_F(StandardTexts, TheApplicationObjectInstallsQtsChineseTexts)
{
    // Looked up in the context Qt's standard buttons use, so this is the text a QMessageBox OK
    // button gets.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "Select All"), QStringLiteral("全选"));
    // Asking again keeps the one translator in place.
    EXPECT_TRUE(TApplication::InstallChineseQtTexts());
}

TEST_F(StandardTexts, MessageBoxButtonsAreChinese)
{
    struct Case {
        const char* name;
        std::function<void()> show; // brings the box up and returns when it is closed
        QStringList buttons;
        const char* shot;
    };
    // Lives across all cases; the third case's lambda captures it by reference.
    TGuiPrompts prompts;
    const Case cases[] = {
        {"the add-printer wizard's address error",
         [] {
             TfrmRegPrint4* page = specifyPage();
             // A failing ASSERT here only returns from the lambda; the loop then fails on the 5000
             // ms wait for the box.
             ASSERT_TRUE(page);
             QTest::mouseClick(page->rb3, Qt::LeftButton, {}, QPoint(6, 9));
             QTest::mouseClick(page->lblNext, Qt::LeftButton);
         },
         {QStringLiteral("确定")},
         "addprint_message.png"},
        {"the desktop's question before emptying the Recycle Bin",
         [] {
             auto* d = new TfrmOperationMain;
             d->SetOperation(26);
             d->show();
             // Asks before emptying the Recycle Bin and returns once the box is closed.
             d->EmptyRecycleBinClick();
         },
         {QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")},
         "recycle_question.png"},
        {"a prompt's message box",
         [&prompts] { prompts.MessageBox(QStringLiteral("考生文件夹已打开"), QStringLiteral("提示信息")); },
         {QStringLiteral("确定")},
         "prompt_message.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList shown;
        bool seen = false;
        // Registered before the box is brought up, since showing it blocks. A widget that is not a
        // QMessageBox is just closed, so the call returns and the button comparison fails.
        apptest::OnNextModal([&](QWidget* w) {
            seen = true;
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                for (QAbstractButton* b : box->buttons())
                    shown << b->text();
                box->grab().save(shotsDir() + QStringLiteral("/") + QString::fromLatin1(c.shot));
                // Rejecting closes the box the way Escape would.
                box->reject();
            } else {
                w->close();
            }
        });
        c.show();
        ASSERT_TRUE(apptest::WaitFor([&] { return seen; }, 5000));
        // Both lists are sorted, so the order in which the style lays out the buttons does not
        // matter.
        shown.sort();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(shown, expected);
    }
}

// A right click into an edit field of the wizard opens Qt's edit menu: every item reads
// Chinese.
TEST_F(StandardTexts, EditFieldContextMenuIsChinese)
{
    TfrmRegPrint4* page = specifyPage();
    ASSERT_TRUE(page);
    // Choosing this radio button enables edt1, which the next line requires.
    QTest::mouseClick(page->rb2, Qt::LeftButton, {}, QPoint(6, 9));
    ASSERT_TRUE(page->edt1->isEnabled());
    page->edt1->setText(QStringLiteral("打印机"));
    QWindow* win = page->windowHandle();
    ASSERT_TRUE(win);
    // The right click goes to the native window at the point of edt1 mapped through global
    // coordinates, which makes Qt open the field's context menu.
    QTest::mouseClick(win, Qt::RightButton, {}, win->mapFromGlobal(page->edt1->mapToGlobal(QPoint(20, 8))));
    ASSERT_TRUE(
        apptest::WaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 2000));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QStringList items;
    // Separators are skipped because they carry no text.
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            items << a->text();
    // At least five text items are required, so an almost empty menu cannot pass the Chinese
    // check.
    EXPECT_GE(items.size(), 5);
    for (const QString& item : items)
        EXPECT_TRUE(chinese(item)) << item.toStdString();
    EXPECT_TRUE(menu->grab().save(shotsDir() + QStringLiteral("/edit_context_menu.png")));
    // Closed so the popup does not take input in the tests that follow.
    menu->close();
}

} // namespace
