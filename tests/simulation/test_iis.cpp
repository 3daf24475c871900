// The IIS manager: the answer text it records, the wizard, the properties dialog and
// its sub-dialogs, and the type guard of the answer text.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "SimTestUtil.h"
#include "question/TQuestion.h"
#include "scoring/AnswerArchive.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/iis/IISSettings.h"
#include "simulation/iis/ufrmIIS.h"
#include "simulation/iis/ufrmIISAppConfig.h"
#include "simulation/iis/ufrmIISGuide.h"
#include "simulation/iis/ufrmIISProperty.h"
#include "simulation/iis/ufrmIdentityValidate.h"
#include "support/ScriptedPrompts.h"

using namespace simtest;

namespace {

const QString kDefaults = QString::fromUtf8(",,True,,,True,,纯脚本,,True,True,True,True,True");

// Fixture: each test runs with a current question of the IIS operation type and a scripted prompt
// recorder, so message boxes are captured in prompts->records instead of waiting for a student.
class IISTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The question must be current before any manager opens, because the manager reads and
        // writes the answer text of the current question, as the tests below check on q.
        q.OperationType = iis::OperationType;
        sim::SetCurrentQuestion(&q);
    }
    void TearDown() override
    {
        // Deletes a manager that a test left open; sim::Ref yields null once the manager is gone,
        // and deleting null does nothing.
        delete sim::Ref<TfrmIIS>().data();
        sim::SetCurrentQuestion(nullptr);
    }

    // Opens the manager through the simulation's window lookup by class name; a missing or hidden
    // window fails the test without stopping it, so callers may get null.
    TfrmIIS* open()
    {
        auto* w = qobject_cast<TfrmIIS*>(sim::OpenWindow("TfrmIIS"));
        EXPECT_TRUE(w && w->isVisible());
        return w;
    }
    // Closing is what writes the answer text, so the helper waits until the manager object is gone
    // before the test reads q.
    void closeManager(TfrmIIS* w)
    {
        w->close();
        EXPECT_TRUE(QTest::qWaitFor([] { return sim::Ref<TfrmIIS>().isNull(); }));
    }
    static void click(QPushButton* b)
    {
        // A disabled button would silently ignore the click, so the assertion fails early and
        // names the button's caption.
        ASSERT_TRUE(b->isEnabled()) << b->text().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Runs the wizard as a student: alias, path, rights, then "完成" (or "取消" on
    // page `cancelOnPage`).
    void runWizard(TfrmIIS* w, const QString& alias, const QString& path, bool read, bool write, bool browse,
                   int cancelOnPage = 0)
    {
        // Selects the default web site node first, as a student would before choosing the
        // new-directory action.
        w->tvIIS->setCurrentItem(w->DefaultWebNode());
        bool ran = false;
        whenVisible([] { return sim::Ref<TfrmIISGuide>().data(); },
                    [&](QWidget* g) {
                        auto* guide = static_cast<TfrmIISGuide*>(g);
                        ran = true;
                        // step clicks 取消 when the wizard is on the page chosen for cancelling and
                        // tells the caller to stop. With the default 0 no page matches, so the
                        // wizard runs to 完成; with 3, alias and path are typed and the wizard is
                        // cancelled before the rights are set.
                        auto step = [&](int page) {
                            if (cancelOnPage == page) {
                                click(guide->btCancel);
                                return false;
                            }
                            return true;
                        };
                        EXPECT_EQ(guide->Page(), 1);
                        if (!step(1))
                            return;
                        click(guide->btNext);
                        // Page two starts with an empty alias, so the next button stays disabled
                        // until text is typed.
                        EXPECT_FALSE(guide->btNext->isEnabled()); // no alias yet
                        QTest::keyClicks(guide->txtAlias, alias);
                        if (!step(2))
                            return;
                        click(guide->btNext);
                        QTest::keyClicks(guide->txtPath, path);
                        if (!step(3))
                            return;
                        click(guide->btNext);
                        guide->ckRead->setChecked(read);
                        guide->ckWrite->setChecked(write);
                        guide->ckBrowse->setChecked(browse);
                        if (!step(4))
                            return;
                        click(guide->btNext);
                        // On the last page only the finish button can be used: going back or
                        // cancelling is no longer possible.
                        EXPECT_EQ(guide->Page(), 5);
                        EXPECT_FALSE(guide->btCancel->isEnabled());
                        EXPECT_FALSE(guide->btBack->isEnabled());
                        EXPECT_EQ(guide->btNext->text(), QStringLiteral("完成"));
                        click(guide->btNext);
                    });
        // The callback above is registered before this call; by the time the call returns, the
        // callback must have run and the wizard must be gone, whether it was finished or
        // cancelled.
        w->NewVirtualDirectoryClick();
        EXPECT_TRUE(ran);
        EXPECT_TRUE(sim::Ref<TfrmIISGuide>().isNull());
    }

    // Opens the properties dialog and runs `fn` on it while it is shown.
    void withProperties(TfrmIIS* w, const std::function<void(TfrmIISProperty*)>& fn)
    {
        // Properties belong to the virtual directory node, so a directory must already exist.
        w->tvIIS->setCurrentItem(w->VirtualDirectoryNode());
        bool ran = false;
        whenVisible([] { return sim::Ref<TfrmIISProperty>().data(); },
                    [&](QWidget* p) {
                        ran = true;
                        fn(static_cast<TfrmIISProperty*>(p));
                        // fn may already have closed the dialog, for example through 确定, so only a
                        // dialog that still exists is closed.
                        if (sim::Ref<TfrmIISProperty>())
                            p->close();
                    });
        w->PropertyClick();
        EXPECT_TRUE(ran);
    }

    // Field n of the current answer text; QStringList::value gives an empty string when n is out
    // of range.
    QString value(int n) const { return iis::ParseAnswerText(q.GetAnswer()).value(n); }

    TQuestion q;
    pravik::test::ScopedPrompts prompts;
};

TEST_F(IISTest, UntouchedManagerRecordsTheDefaults)
{
    // Two rounds must give identical text: reopening reads the defaults back, and nothing is
    // appended.
    closeManager(open());
    EXPECT_EQ(q.GetAnswer(), kDefaults);
    // The same text again after a second round.
    closeManager(open());
    EXPECT_EQ(q.GetAnswer(), kDefaults);
}

TEST_F(IISTest, WizardCreatesTheDirectoryAndRecordsIt)
{
    TfrmIIS* w = open();
    runWizard(w, "test", "D:\\web", true, false, true);
    ASSERT_TRUE(w->VirtualDirectoryNode());
    EXPECT_EQ(w->VirtualDirectoryNode()->text(0), QStringLiteral("test"));
    // The new node is placed under the default web site at level 4 of the tree.
    EXPECT_EQ(TfrmIIS::Level(w->VirtualDirectoryNode()), 4);
    EXPECT_EQ(q.GetAnswer(), QString()); // recorded only when the manager closes
    closeManager(w);
    EXPECT_TRUE(q.GetAnswer().startsWith(QString::fromUtf8("test,D:\\web,True,False,,True,True,纯脚本")))
        << q.GetAnswer().toStdString();

    // Reopened: the node is back; a second directory is refused.
    w = open();
    // On reopening, the node is rebuilt from the answer text; asking for a second directory shows
    // one message box and opens no wizard.
    ASSERT_TRUE(w->VirtualDirectoryNode());
    w->tvIIS->setCurrentItem(w->DefaultWebNode());
    w->NewVirtualDirectoryClick();
    ASSERT_EQ(prompts->records.size(), 1);
    EXPECT_EQ(prompts->records[0].text, QStringLiteral("已存在一个虚拟目录，请先删除再新建。"));
    EXPECT_EQ(prompts->records[0].title, QStringLiteral("提示"));
    EXPECT_TRUE(sim::Ref<TfrmIISGuide>().isNull());
}

TEST_F(IISTest, CancelledWizardChangesNothing)
{
    // Cancelling on pages 2, 3 and 4 covers three states: only the alias entered; alias and path;
    // alias, path and rights. The answer is reset each round so every pass starts from the
    // defaults.
    for (int page : {2, 3, 4}) {
        SCOPED_TRACE(page);
        q.SetAnswer(QString());
        TfrmIIS* w = open();
        runWizard(w, "half", "D:\\half", false, true, true, page);
        EXPECT_FALSE(w->VirtualDirectoryNode());
        closeManager(w);
        EXPECT_EQ(q.GetAnswer(), kDefaults);
    }
}

TEST_F(IISTest, BlankAliasCannotLeavePageTwo)
{
    TfrmIIS* w = open();
    // The wizard is created directly and driven by hand, with no callback, so its keys can be
    // checked page by page.
    auto* guide = new TfrmIISGuide(w);
    guide->show();
    QTest::mouseClick(guide->btNext, Qt::LeftButton);
    // Blanks alone count as no alias.
    QTest::keyClicks(guide->txtAlias, "   ");
    EXPECT_FALSE(guide->btNext->isEnabled());
    QTest::keyClicks(guide->txtAlias, "a");
    EXPECT_TRUE(guide->btNext->isEnabled());
    // Escape and Return do not close the wizard.
    QTest::keyClick(guide, Qt::Key_Escape);
    QTest::keyClick(guide->txtAlias, Qt::Key_Return);
    EXPECT_TRUE(guide->isVisible());
    EXPECT_EQ(guide->Page(), 2);
    guide->close();
}

TEST_F(IISTest, EscapedPathRoundTripsThroughTheProperties)
{
    // Escaping traced: each blank becomes "@%@", the comma "@&@", "#13" "@#@" and "#10" "@$@";
    // RevertStr undoes each replacement.
    EXPECT_EQ(ReplaceStr("a b,c#13#10"), QStringLiteral("a@%@b@&@c@#@@$@"));
    EXPECT_EQ(RevertStr(ReplaceStr("a b,c#13#10")), QStringLiteral("a b,c#13#10"));

    TfrmIIS* w = open();
    runWizard(w, "my site", "D:\\my web", true, false, false);
    closeManager(w);
    // The answer text holds the escaped alias and path; the tree node and the properties dialog
    // show them unescaped.
    EXPECT_TRUE(q.GetAnswer().startsWith("my@%@site,D:\\my@%@web,")) << q.GetAnswer().toStdString();

    w = open();
    ASSERT_TRUE(w->VirtualDirectoryNode());
    EXPECT_EQ(w->VirtualDirectoryNode()->text(0), QStringLiteral("my site"));
    withProperties(w, [](TfrmIISProperty* p) {
        EXPECT_EQ(p->txtLocalPath->text(), QStringLiteral("D:\\my web"));
        EXPECT_EQ(p->txtAppName->text(), QStringLiteral("my site"));
        EXPECT_EQ(p->lblStartPos->text(), QStringLiteral("<默认网站>\\my site"));
        EXPECT_TRUE(p->ckRead->isChecked());
        EXPECT_FALSE(p->ckWrite->isChecked());
        EXPECT_TRUE(p->ckIndex->isChecked());
        EXPECT_EQ(p->cbExecute->currentText(), QStringLiteral("纯脚本"));
    });
}

TEST_F(IISTest, PropertiesAndSubDialogsStoreTheirSettings)
{
    TfrmIIS* w = open();
    runWizard(w, "site", "D:\\web", true, false, false);
    withProperties(w, [&](TfrmIISProperty* p) {
        p->ckWrite->setChecked(true);
        p->ckLog->setChecked(true);
        p->ckIndex->setChecked(false);
        p->cbExecute->setCurrentIndex(2);
        // Default documents: a cancelled box and an empty text add nothing, a
        // duplicate is not added twice.
        QStringList answers{"index.htm", "", "default.asp", "index.htm"};
        QList<bool> ok{true, false, true, true};
        int call = 0;
        // The replacement input box captures nothing, so it reaches the scripted answers through
        // this function-local static.
        static std::function<bool(QString&)> script;
        script = [&](QString& v) {
            v = answers.value(call);
            return ok.value(call++);
        };
        // The real input box is saved and put back after the clicks, so later code gets the normal
        // one.
        auto saved = TfrmIISProperty::InputBox;
        TfrmIISProperty::InputBox = [](QWidget*, const QString& caption, const QString& prompt, QString& v) {
            EXPECT_EQ(caption, QStringLiteral("添加内容页"));
            EXPECT_EQ(prompt, QStringLiteral("默认内容页"));
            return script(v);
        };
        for (int i = 0; i < 4; ++i)
            click(p->btAddDoc);
        TfrmIISProperty::InputBox = saved;
        ASSERT_EQ(p->ltbDefaultIndex->count(), 2);
        // Moving row 1 up puts default.asp first, and that order appears in the stored text as
        // default.asp#index.htm.
        p->ltbDefaultIndex->setCurrentRow(1);
        click(p->btUp);
        EXPECT_EQ(p->ltbDefaultIndex->item(0)->text(), QStringLiteral("default.asp"));
        click(p->btUp); // at the top: stays
        EXPECT_EQ(p->ltbDefaultIndex->item(0)->text(), QStringLiteral("default.asp"));

        // Session starts checked; buffering is turned off and confirmed with OK, so the change is
        // kept.
        whenVisible([] { return sim::Ref<TfrmIISAppConfig>().data(); },
                    [](QWidget* d) {
                        auto* c = static_cast<TfrmIISAppConfig*>(d);
                        EXPECT_TRUE(c->ckSession->isChecked());
                        c->ckBuffer->setChecked(false);
                        QTest::mouseClick(c->btOK, Qt::LeftButton);
                    });
        click(p->btConfig);
        // Authentication: anonymous is unchecked but the dialog is cancelled, so the stored value
        // stays True.
        whenVisible([] { return sim::Ref<TfrmIdentityValidate>().data(); },
                    [](QWidget* d) {
                        auto* c = static_cast<TfrmIdentityValidate*>(d);
                        EXPECT_TRUE(c->ckAnonymous->isChecked());
                        c->ckAnonymous->setChecked(false);
                        QTest::mouseClick(c->btCancel, Qt::LeftButton); // cancelled: stays "True"
                    });
        click(p->btEditAuth);
        // OK stores the property settings; the answer text is still written only when the manager
        // closes.
        click(p->btOK);
    });
    closeManager(w);
    EXPECT_EQ(q.GetAnswer(),
              QString::fromUtf8("site,D:\\web,False,True,True,True,False,脚本和可执行文件,default.asp#index."
                                "htm,True,True,True,False,True"));
}

// The default documents are kept as "#"-delimited text: a name with a blank, a double
// quote or "#" is quoted, and the stored text reads back into the same list.
TEST_F(IISTest, DefaultDocumentsAreHashDelimitedText)
{
    const struct {
        const char* name;
        QStringList documents;
        const char* stored; // setting 9
    } rows[] = {
        {"plain names", {"index.htm", "default.asp"}, "index.htm#default.asp"},
        {"name with a hash", {"a#b.htm"}, "\"a#b.htm\""},
        {"name with a quote", {"say\"hi\".htm"}, "\"say\"\"hi\"\".htm\""},
        {"name with a blank", {"my page.htm", "a.asp"}, "\"my page.htm\"#a.asp"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        iis::Settings stored = iis::DefaultSettings();
        stored[iis::Alias] = "site";
        stored[iis::LocalPath] = "D:\\web";
        for (int n : {iis::Write, iis::LogVisits, iis::DirectoryBrowsing})
            stored[n] = "False"; // as the properties dialog stores them
        stored[iis::DefaultDocuments] = QString::fromUtf8(row.stored);
        const QString answer = iis::BuildAnswerText(stored);
        q.SetAnswer(answer);
        TfrmIIS* w = open();
        withProperties(w, [&](TfrmIISProperty* p) {
            QStringList shown;
            for (int i = 0; i < p->ltbDefaultIndex->count(); ++i)
                shown << p->ltbDefaultIndex->item(i)->text();
            EXPECT_EQ(shown, row.documents);
            // Typed in again through the input box, the list is stored the same way.
            p->ltbDefaultIndex->clear();
            // Static for the same reason as in the test above: the replacement input box captures
            // nothing.
            static QStringList typed;
            typed = row.documents;
            auto saved = TfrmIISProperty::InputBox;
            TfrmIISProperty::InputBox = [](QWidget*, const QString&, const QString&, QString& v) {
                v = typed.takeFirst();
                return true;
            };
            for (int i = 0; i < row.documents.size(); ++i)
                click(p->btAddDoc);
            TfrmIISProperty::InputBox = saved;
            click(p->btOK);
        });
        // After OK the stored settings already hold the quoted text, before the manager closes.
        EXPECT_EQ(IISSettings().value(iis::DefaultDocuments), QString::fromUtf8(row.stored));
        closeManager(w);
        // Reopening and closing with the same list leaves the answer text unchanged.
        EXPECT_EQ(q.GetAnswer(), answer);
    }
    // The whole answer text of the last row, byte for byte.
    EXPECT_EQ(q.GetAnswer(),
              QString::fromUtf8("site,D:\\web,True,False,False,True,False,纯脚本,"
                                "\"\"\"my@%@page.htm\"\"#a.asp\",True,True,True,True,True"));
}

TEST_F(IISTest, DeleteClearsTheAnswerAtOnce)
{
    TfrmIIS* w = open();
    runWizard(w, "site", "D:\\web", true, true, true);
    closeManager(w);
    w = open();
    w->tvIIS->setCurrentItem(w->VirtualDirectoryNode());
    // Deleting clears the answer text at once instead of waiting for the close; closing afterwards
    // records the defaults, since no directory is left.
    w->DeleteClick();
    EXPECT_EQ(q.GetAnswer(), QString());
    EXPECT_FALSE(w->VirtualDirectoryNode());
    closeManager(w);
    EXPECT_EQ(q.GetAnswer(), kDefaults);
}

TEST_F(IISTest, ShortAnswerTextReadsMissingValuesAsEmpty)
{
    // Only alias and path are given: the directory node is still built, and the missing values are
    // read as empty and written back as empty. That pads the text to 14 fields: the 2 given values
    // plus 12 empty ones.
    q.SetAnswer("a,D:\\x");
    TfrmIIS* w = open();
    EXPECT_TRUE(w->VirtualDirectoryNode());
    EXPECT_EQ(IISSettings().value(iis::Read), QString());
    closeManager(w);
    EXPECT_EQ(q.GetAnswer(), QStringLiteral("a,D:\\x,,,,,,,,,,,,"));
}

// In a desktop of another type the manager works but never touches that question's
// answer text.
TEST_F(IISTest, OtherQuestionTypesKeepTheirAnswerText)
{
    // For these types the wizard and delete still change the tree, but the question's own answer
    // text must come out exactly as it went in.
    for (int type : {19, 22, 23}) {
        SCOPED_TRACE(type);
        q.OperationType = type;
        q.SetAnswer("192.168.0.20,255.255.255.0,192.168.0.1,...,...");
        TfrmIIS* w = open();
        EXPECT_FALSE(w->VirtualDirectoryNode());
        runWizard(w, "site", "D:\\web", true, false, false);
        w->tvIIS->setCurrentItem(w->VirtualDirectoryNode());
        w->DeleteClick();
        closeManager(w);
        EXPECT_EQ(q.GetAnswer(), QStringLiteral("192.168.0.20,255.255.255.0,192.168.0.1,...,..."));
    }
}

TEST_F(IISTest, RightButtonMenusByNodeLevel)
{
    TfrmIIS* w = open();
    QStringList shown;
    // Each menu records its name when it is about to show, so the list shows which menus opened
    // and in what order.
    QObject::connect(w->menuDefaultWeb, &QMenu::aboutToShow, [&] { shown << "web"; });
    QObject::connect(w->menuProperty, &QMenu::aboutToShow, [&] { shown << "dir"; });
    w->tvIIS->setCurrentItem(w->DefaultWebNode());
    // The mouse-up handler opens the menu for the selected node: the default web site gives
    // menuDefaultWeb, its parent gives no menu, and the directory gives menuProperty. Each shown
    // menu is hidden before the next call.
    w->tvIISMouseUp({});
    w->menuDefaultWeb->hide();
    w->tvIIS->setCurrentItem(w->DefaultWebNode()->parent()); // "网站": no menu
    w->tvIISMouseUp({});
    // AddVirtualDirectory adds the node directly, without the wizard.
    w->AddVirtualDirectory(w->DefaultWebNode(), "d");
    w->tvIIS->setCurrentItem(w->VirtualDirectoryNode());
    w->tvIISMouseUp({});
    w->menuProperty->hide();
    EXPECT_EQ(shown, QStringList({"web", "dir"}));
}

// The student's way to the wizard, the properties and the deletion: the left button
// selects a node, the right button opens its menu, and a click on an item runs it.
TEST_F(IISTest, RightButtonMenuItemsOpenTheWizardAndThePropertiesAndDelete)
{
    TfrmIIS* w = open();
    // A left click at the node's center selects it; the right click at the same point opens its
    // menu.
    auto rightClick = [&](QTreeWidgetItem* node) {
        const QPoint at = w->tvIIS->visualItemRect(node).center();
        QTest::mouseClick(w->tvIIS->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseClick(w->tvIIS->viewport(), Qt::RightButton, {}, at);
    };
    // The item of that caption in a shown menu, clicked where it is drawn.
    auto clickItem = [](QMenu* menu, const QString& caption) {
        // Returns the clicked item's sub-menu (null when it has none) and fails the test when no
        // item has that caption.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu)) << caption.toStdString();
        for (QAction* a : menu->actions()) {
            if (a->text() == caption) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return a->menu();
            }
        }
        ADD_FAILURE() << "no item " << caption.toStdString();
        return static_cast<QMenu*>(nullptr);
    };

    // Expanding the tree gives the nodes a visible rectangle to click on.
    w->tvIIS->expandAll();
    rightClick(w->DefaultWebNode());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->menuDefaultWeb));
    // 新建(&N) opens its sub-menu by its key.
    QTest::keyClick(w->menuDefaultWeb, Qt::Key_N);
    // The accelerator N makes 新建 the active action; its sub-menu is reached through activeAction.
    QMenu* newMenu = w->menuDefaultWeb->activeAction() ? w->menuDefaultWeb->activeAction()->menu() : nullptr;
    ASSERT_TRUE(newMenu);
    EXPECT_EQ(newMenu->title(), QStringLiteral("新建(&N)"));
    bool wizardShown = false;
    // The wizard is cancelled as soon as it shows; the wait below needs both the callback to have
    // run and the wizard to be gone.
    whenVisible([] { return sim::Ref<TfrmIISGuide>().data(); },
                [&](QWidget* g) {
                    wizardShown = true;
                    click(static_cast<TfrmIISGuide*>(g)->btCancel);
                });
    clickItem(newMenu, QStringLiteral("虚拟目录(&V)..."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return wizardShown && sim::Ref<TfrmIISGuide>().isNull(); }));

    w->AddVirtualDirectory(w->DefaultWebNode(), "d");
    w->tvIIS->expandAll();
    bool propertiesShown = false;
    whenVisible([] { return sim::Ref<TfrmIISProperty>().data(); },
                [&](QWidget* p) {
                    propertiesShown = true;
                    p->close();
                });
    rightClick(w->VirtualDirectoryNode());
    clickItem(w->menuProperty, QStringLiteral("属性(&R)"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return propertiesShown && sim::Ref<TfrmIISProperty>().isNull(); }));

    rightClick(w->VirtualDirectoryNode());
    clickItem(w->menuProperty, QStringLiteral("删除(&D)"));
    // The deletion can happen after the menu click returns, so the test waits for the node to
    // disappear.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->VirtualDirectoryNode() == nullptr; }));
    closeManager(w);
}

} // namespace
