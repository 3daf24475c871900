// The Recycle Bin of the Windows Virtual desktop: the listed recycle folder, restoring
// and deleting (slots 11 and 17, with whole names), the emptied state (slot 10 and the
// desktop's icon), the folder of a run with and without a virtual drive, and the
// property sheet's slot 12.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

#include "SimTestUtil.h"
#include "environment/unDMDB.h"
#include "platform/WinPaths.h"
#include "question/TQuestion.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/desktop/ufrmOperationMain.h"
#include "simulation/explorer/ufrmRcyEandC.h"
#include "simulation/explorer/ufrmRecy.h"
#include "support/TestEnv.h"

using namespace simtest;

namespace {

// Writes a file of exactly `bytes` bytes, so the tests know every listed size: 1500 bytes shows as
// "2KB" and 2048 bytes as "2KB".
void put(const QString& hostPath, int bytes)
{
    QFile f(hostPath);
    // A failed ASSERT inside this void helper only returns from put and does not end the test, so
    // a file that could not be written shows up later as a wrong list of names.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
}

// Each test gets a question with operation type 26 and id 26002, made current, and a Recycler
// folder under a fresh question folder. That folder holds three visible files, one dot-named file
// and a folder with a file inside.
class RecycleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        q.OperationType = 26;
        q.QuestionId = 26002;
        sim::SetCurrentQuestion(&q);
        // The listed names are compared exactly and in order, so the folder must start with only
        // the entries put here.
        question = pravik::test::TestEnv::freshDir("question");
        bin = question + "/Recycler";
        QDir().mkpath(bin + "/旧照片");
        put(bin + "/ab.txt", 10);
        put(bin + "/b.txt", 1500);
        put(bin + "/报告.doc", 2048);
        // The name starts with a dot; the listing test expects the window to leave it out of both
        // the rows and the object count.
        put(bin + "/.隐藏", 5);
        // The file inside keeps the folder from being empty. The window still lists the folder as
        // "0KB", and a later test checks the file is still there after the folder is restored.
        put(bin + "/旧照片/1.bmp", 5);
    }
    // Deleting through the references does nothing for windows a test never opened. The current
    // question is cleared last, after every window that could still read it is gone.
    void TearDown() override
    {
        delete sim::Ref<TfrmRcyEandC>().data();
        delete sim::Ref<TfrmRecy>().data();
        delete sim::Ref<TfrmOperationMain>().data();
        sim::SetCurrentQuestion(nullptr);
    }
    // The window is built directly so that Folder can point at the fixture's Recycler before
    // show() fills the list. The Qt::Window flag makes it a top-level window under the shared
    // parent.
    TfrmRcyEandC* open()
    {
        auto* w = new TfrmRcyEandC(sim::WindowParent());
        w->setWindowFlag(Qt::Window, true);
        // The trailing backslash gives the same folder form that recycle::RecycleFolder returns.
        w->Folder = win::fromHost(bin) + "\\";
        w->show();
        return w;
    }
    // Column 0 of each top-level row, in display order.
    static QStringList names(TfrmRcyEandC* w)
    {
        QStringList l;
        for (int i = 0; i < w->ListView1->topLevelItemCount(); ++i)
            l << w->ListView1->topLevelItem(i)->text(0);
        return l;
    }
    // The selection is cleared first, so at most the rows of that exact name end up selected. An
    // empty or unknown name leaves nothing selected, which the "empty" action cases rely on.
    static void select(TfrmRcyEandC* w, const QString& name)
    {
        w->ListView1->clearSelection();
        for (int i = 0; i < w->ListView1->topLevelItemCount(); ++i)
            if (w->ListView1->topLevelItem(i)->text(0) == name)
                w->ListView1->topLevelItem(i)->setSelected(true);
    }
    TQuestion q;
    QString question;
    QString bin;
};

TEST_F(RecycleTest, ListsTheFolderWithIconNameTypeAndSize)
{
    TfrmRcyEandC* w = open();
    EXPECT_EQ(w->windowTitle(), QString(" 回收站"));
    ASSERT_EQ(names(w), QStringList({"ab.txt", "b.txt", "报告.doc", "旧照片"})); // ".隐藏" skipped
    const QTreeWidgetItem* b = w->ListView1->topLevelItem(1);
    EXPECT_EQ(b->text(1), QString("Z:\\abc"));
    // 1500 / 1024 is about 1.46, shown as 2KB, while 2048 is exactly 2KB; the folder row shows
    // 0KB.
    EXPECT_EQ(b->text(3), QString("2KB")); // 1500 bytes, rounded up
    EXPECT_EQ(b->text(4), QString("文本文档"));
    EXPECT_FALSE(b->icon(0).isNull());
    EXPECT_EQ(w->ListView1->topLevelItem(2)->text(3), QString("2KB"));
    EXPECT_EQ(w->ListView1->topLevelItem(2)->text(4), QString("Microsoft Word 文档"));
    EXPECT_EQ(w->ListView1->topLevelItem(3)->text(3), QString("0KB"));
    EXPECT_EQ(w->ListView1->topLevelItem(3)->text(4), QString("文件夹"));
    // Fourteen characters is the length of a date and time written as "YY-MM-DD HH:MM".
    EXPECT_EQ(w->ListView1->topLevelItem(0)->text(2).size(), 14); // "YY-MM-DD HH:MM"
    // Four objects: the dot-named file is not counted either.
    EXPECT_EQ(w->lblCount->text(), QString("4个对象"));
    // The timer finds rows: nothing is emptied.
    w->Timer1Timer();
    EXPECT_EQ(q.OpAnswer(10), QString());
    EXPECT_TRUE(w->lblEmpty->isVisible());
}

// Restored and deleted names hide only the entries of exactly that name: "ab.txt"
// does not hide "b.txt".
TEST_F(RecycleTest, RecordedNamesHideWholeNamesOnly)
{
    struct Case {
        int slot;
        const char* value;
        QStringList shown;
    };
    // "AB.TXT" hides "ab.txt" because letter case is ignored, while "b.tx" hides nothing because
    // part of a name never matches.
    const Case cases[] = {
        {11, "ab.txt", {"b.txt", "报告.doc", "旧照片"}},
        {17, "x.txt,AB.TXT", {"b.txt", "报告.doc", "旧照片"}},
        {11, "b.tx", {"ab.txt", "b.txt", "报告.doc", "旧照片"}},
        {17, "报告.doc,旧照片", {"ab.txt", "b.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Each case gets a fresh question so that slot values of one case cannot hide rows in the
        // next. The fixture's question is made current again once the loop ends.
        TQuestion fresh;
        fresh.OperationType = 26;
        fresh.SetOpAnswer(c.slot, c.value);
        sim::SetCurrentQuestion(&fresh);
        TfrmRcyEandC* w = open();
        EXPECT_EQ(names(w), c.shown);
        w->Timer1Timer();
        // Rows remain after hiding, so the tick leaves slot 10 empty.
        EXPECT_EQ(fresh.OpAnswer(10), QString());
        delete w;
    }
    sim::SetCurrentQuestion(&q);
}

// A name is listed in slot 11 or 17 when it is one or more whole comma-joined
// entries of the slot, so a name that holds a comma itself is found again.
TEST(RecycleNames, ANameIsListedAsWholeEntriesOfTheSlot)
{
    struct Case {
        const char* name;
        const char* slot;
        const char* entry;
        bool listed;
    };
    // A name containing commas is listed only when its pieces are consecutive entries: "a,x,b.txt"
    // splits "a" from "b.txt", so "a,b.txt" is not found there. An empty name is never listed,
    // even when the slot ends in an empty entry.
    const Case cases[] = {
        {"only_entry", "a.txt", "a.txt", true},
        {"later_entry", "a.txt,b.txt", "b.txt", true},
        {"letter_case_ignored", "x.txt,AB.TXT", "ab.txt", true},
        {"part_of_an_entry", "ab.txt", "b.txt", false},
        {"entry_part_of_the_name", "b.tx", "b.txt", false},
        {"name_with_a_comma", "x.txt,a,b.txt", "a,b.txt", true},
        {"name_with_a_comma_alone", "a,b.txt", "a,b.txt", true},
        {"comma_name_not_a_run_of_entries", "a,x,b.txt", "a,b.txt", false},
        {"empty_name", "a.txt,", "", false},
        {"empty_slot", "", "a.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recycle::NameListed(QString::fromUtf8(c.slot), QString::fromUtf8(c.entry)), c.listed);
    }
}

TEST_F(RecycleTest, ARestoredNameWithACommaStaysHidden)
{
    put(bin + "/a,b.txt", 3);
    TfrmRcyEandC* w = open();
    for (const char* name : {"b.txt", "a,b.txt"}) {
        select(w, name);
        w->mnuRestore->trigger();
    }
    // Restored names are joined with plain commas, with no escaping, which is why lookup must
    // match runs of whole entries.
    EXPECT_EQ(q.OpAnswer(11), QString("b.txt,a,b.txt"));
    delete w;
    w = open();
    // The reopened window hides both "b.txt" and "a,b.txt" but keeps "ab.txt".
    EXPECT_EQ(names(w), QStringList({"ab.txt", "报告.doc", "旧照片"}));
}

TEST_F(RecycleTest, RestoreAndDeleteRecordNamesAndRemoveTheRows)
{
    TfrmRcyEandC* w = open();
    select(w, "ab.txt");
    // Clicking a single selected row switches the task link to its one-item caption.
    w->ListView1Click();
    EXPECT_EQ(w->lblRestore->text(), QString("还原此项目"));
    w->mnuRestore->trigger();
    select(w, "b.txt");
    w->mnuRestore->trigger();
    // Successive restores from the context menu append to slot 11 rather than replace it.
    EXPECT_EQ(q.OpAnswer(11), QString("ab.txt,b.txt"));
    EXPECT_FALSE(QFileInfo::exists(question + "/ab.txt")); // the files stay where they are
    EXPECT_TRUE(QFileInfo::exists(bin + "/ab.txt"));

    select(w, "报告.doc");
    w->mnuDelete->trigger();
    EXPECT_EQ(q.OpAnswer(17), QString("报告.doc"));
    EXPECT_TRUE(QFileInfo::exists(bin + "/报告.doc"));
    EXPECT_EQ(names(w), QStringList({"旧照片"}));
    // One row is still shown, so slot 10 stays unset.
    EXPECT_EQ(q.OpAnswer(10), QString());

    // With nothing selected the actions do nothing.
    w->ListView1->clearSelection();
    w->mnuRestore->trigger();
    w->mnuDelete->trigger();
    // The task link and the undo item do nothing without a selection either.
    w->RestoreLinkClick();
    w->UndoDeleteClick();
    EXPECT_EQ(q.OpAnswer(11), QString("ab.txt,b.txt"));
    EXPECT_EQ(q.OpAnswer(17), QString("报告.doc"));
    EXPECT_EQ(names(w), QStringList({"旧照片"}));

    // The task link replaces slot 11; the last row gone means emptied.
    select(w, "旧照片");
    w->ListView1Click();
    QTest::mouseClick(w->lblRestore, Qt::LeftButton);
    EXPECT_EQ(q.OpAnswer(11), QString("旧照片"));
    EXPECT_TRUE(QFileInfo(bin + "/旧照片/1.bmp").isFile());
    // Removing the last shown row sets slot 10 to "1" at once, without waiting for the timer.
    EXPECT_EQ(q.OpAnswer(10), QString("1"));
    EXPECT_TRUE(w->Emptied());
    EXPECT_FALSE(w->lblEmpty->isVisible());
    EXPECT_FALSE(w->Image2->isVisible());
    // With Image2 hidden, Image3 takes its vertical place.
    EXPECT_EQ(w->Image3->y(), w->Image2->y());
    EXPECT_FALSE(w->mnuFile->isEnabled());

    // A new window shows the bin emptied.
    delete w;
    // The new window applies the recorded slots, so all four names stay hidden and the bin opens
    // already emptied.
    w = open();
    EXPECT_TRUE(w->Emptied());
    EXPECT_EQ(w->ListView1->topLevelItemCount(), 0);
}

// Every path, with its size, under a host folder, one a line.
std::string tree(const QString& root)
{
    // Hidden entries are included, so the dot-named file is compared too. Folders end in "/" and
    // files in ":" plus their size, for example "Recycler/ab.txt:10", and the list is sorted so
    // iteration order does not matter.
    QStringList l;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        l << QDir(root).relativeFilePath(fi.filePath())
                + (fi.isDir() ? "/" : ":" + QString::number(fi.size()));
    }
    l.sort();
    return l.join('\n').toStdString();
}

// The bin is an imitation: what the student does is recorded in the slots, and the
// files of the question folder and its recycle folder stay as they are.
TEST_F(RecycleTest, ActionsRecordSlotsAndLeaveTheFilesAlone)
{
    struct Case {
        const char* name;
        const char* row; // selected before the action
        const char* restored; // slot 11 before the action (undo acts only after a restore)
        std::function<void(TfrmRcyEandC*)> act;
        int slot;
        const char* recorded;
    };
    // undo_delete starts from "x.txt" in slot 11 and expects only "b.txt" afterwards, so undo
    // replaces the slot, as the task link does.
    const Case cases[] = {
        {"context_menu_restore", "ab.txt", "", [](TfrmRcyEandC* w) { w->mnuRestore->trigger(); }, 11,
         "ab.txt"},
        {"task_link_restore", "旧照片", "",
         [](TfrmRcyEandC* w) { QTest::mouseClick(w->lblRestore, Qt::LeftButton); }, 11, "旧照片"},
        {"undo_delete", "b.txt", "x.txt", [](TfrmRcyEandC* w) { w->mnuUndoDelete->trigger(); }, 11, "b.txt"},
        {"context_menu_delete", "报告.doc", "", [](TfrmRcyEandC* w) { w->mnuDelete->trigger(); }, 17,
         "报告.doc"},
        {"task_link_empty", "", "", [](TfrmRcyEandC* w) { QTest::mouseClick(w->lblEmpty, Qt::LeftButton); },
         10, "1"},
        {"file_menu_empty", "", "", [](TfrmRcyEandC* w) { w->mnuEmpty->trigger(); }, 10, "1"},
    };
    // The snapshot is taken once, before all cases. The assertion after it makes sure the snapshot
    // really lists the bin's files before every case is compared with it.
    const std::string before = tree(question);
    ASSERT_NE(before.find("Recycler/ab.txt:10"), std::string::npos);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQuestion fresh;
        fresh.OperationType = 26;
        fresh.SetOpAnswer(11, QString::fromUtf8(c.restored));
        sim::SetCurrentQuestion(&fresh);
        TfrmRcyEandC* w = open();
        select(w, QString::fromUtf8(c.row));
        c.act(w);
        EXPECT_EQ(fresh.OpAnswer(c.slot), QString::fromUtf8(c.recorded));
        EXPECT_EQ(tree(question), before);
        delete w;
    }
    sim::SetCurrentQuestion(&q);
}

TEST_F(RecycleTest, EmptyingThroughTheWindowTellsTheDesktop)
{
    auto* d = new TfrmOperationMain;
    d->SetOperation(26);
    d->show();
    ASSERT_TRUE(d->ImgRecy->isVisible());
    // The desktop's own empty item is fetched now so that the test can later check it was disabled
    // by emptying through the window.
    QAction* deskEmpty = TfrmOperationMain::FindAction(d->PPRecy, {"清空回收站(&B)"});
    // The desktop opens the window on the folder of the run.
    TDM dm;
    RunContext().folders.ExamRoot = win::fromHost(pravik::test::TestEnv::freshDir("exam")) + "\\";
    TStudents.StuNO = "20261211090000";
    q.QuestionId = 26002;
    const QString folder = recycle::CurrentRecycleFolder();
    // The run folder is the exam root, then the student number twice, then the question id, then
    // Recycler.
    EXPECT_EQ(folder, RunContext().folders.ExamRoot + "20261211090000\\20261211090000\\26002\\Recycler\\");
    QDir().mkpath(win::toHost(folder));
    // Moving b.txt into the run folder makes it the only name the desktop-opened window can list.
    QDir().rename(bin + "/b.txt", win::toHost(folder) + "/b.txt");
    d->lbRecyDblClick();
    TfrmRcyEandC* w = sim::Ref<TfrmRcyEandC>().data();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(names(w), QStringList{"b.txt"});
    // While the bin is open, a refresh tick keeps the desktop's close button disabled.
    d->tmrRefreshTimer();
    EXPECT_FALSE(d->btClose->isEnabled());

    QTest::mouseClick(w->lblEmpty, Qt::LeftButton);
    EXPECT_EQ(q.OpAnswer(10), QString("1"));
    EXPECT_FALSE(d->ImgRecy->isVisible());
    EXPECT_FALSE(deskEmpty->isEnabled());
    EXPECT_TRUE(QFileInfo::exists(win::toHost(folder) + "/b.txt")); // emptied in the slots only
    // Keys close neither the window nor the desktop.
    for (Qt::Key k : {Qt::Key_Escape, Qt::Key_Return})
        QTest::keyClick(w->ListView1, k);
    EXPECT_TRUE(w->isVisible());
    w->mnuClose->trigger();
    // The reference is polled while events are processed, because the window is not gone at the
    // moment the close item is triggered.
    EXPECT_TRUE(QTest::qWaitFor([] { return sim::Ref<TfrmRcyEandC>().isNull(); }));
    d->tmrRefreshTimer();
    EXPECT_TRUE(d->btClose->isEnabled());
    // The student number is global and is cleared so that later tests do not build run folders
    // from it.
    TStudents.StuNO.clear();
}

// The folder does not depend on the virtual drive: without one the question folder
// under the plain practice folder is used.
TEST_F(RecycleTest, RecycleFolderWithAndWithoutVirtualDrive)
{
    const QString saved = strCurDisk;
    // A drive letter, an empty value and a blank all give the same folder, since the virtual drive
    // is not used.
    for (const char* drive : {"Y", "", " "}) {
        SCOPED_TRACE(drive);
        strCurDisk = drive;
        EXPECT_EQ(recycle::RecycleFolder("D:\\StuExamData\\", "20261211090000", 26002),
                  QString("D:\\StuExamData\\20261211090000\\20261211090000\\26002\\Recycler\\"));
    }
    strCurDisk = saved;
    // A root without a trailing backslash still gets exactly one separator.
    EXPECT_EQ(recycle::RecycleFolder("D:\\StuExamData", "N1", 7),
              QString("D:\\StuExamData\\N1\\N1\\7\\Recycler\\"));
    // An empty student number yields an empty folder.
    EXPECT_EQ(recycle::RecycleFolder("D:\\StuExamData\\", "", 7), QString());
}

TEST_F(RecycleTest, AnEmptyOrMissingFolderIsEmptiedAtTheFirstTick)
{
    for (const QString& folder : {QString("empty"), QString("missing")}) {
        SCOPED_TRACE(folder.toStdString());
        TQuestion fresh;
        sim::SetCurrentQuestion(&fresh);
        const QString dir = pravik::test::TestEnv::freshDir(folder);
        auto* w = new TfrmRcyEandC(nullptr);
        w->Folder = win::fromHost(dir) + (folder == "missing" ? "\\nothing\\" : "\\");
        w->show();
        // Showing the window alone records nothing; only a tick of the one-second timer marks a
        // bin with no rows as emptied.
        EXPECT_EQ(fresh.OpAnswer(10), QString());
        EXPECT_EQ(w->Timer1->interval(), 1000);
        w->Timer1Timer();
        EXPECT_EQ(fresh.OpAnswer(10), QString("1"));
        EXPECT_FALSE(w->mnuFile->isEnabled());
        delete w;
    }
    sim::SetCurrentQuestion(&q);
}

TEST_F(RecycleTest, PropertiesRecordTheThreeTrackBars)
{
    TfrmRecy* p = qobject_cast<TfrmRecy*>(sim::OpenWindow("TfrmRecy"));
    ASSERT_TRUE(p && p->isVisible());
    EXPECT_EQ(p->windowTitle(), QString("回收站 属性"));
    EXPECT_EQ(p->PageControl1->tabText(0), QString("  全局"));
    EXPECT_TRUE(p->TB_all->isEnabled());
    // Under the global setting only the shared bar is enabled; choosing the separate setting swaps
    // which bars are enabled.
    EXPECT_FALSE(p->TB_C->isEnabled());
    p->rbSeparate->click();
    EXPECT_FALSE(p->TB_all->isEnabled());
    EXPECT_TRUE(p->TB_D->isEnabled());
    EXPECT_TRUE(p->ckCDelete->isEnabled());
    p->btnCancel->click();
    // Slot 12 holds three bar values joined by '#'; the shared bar comes first and TB_D third, as
    // the 10 and 35 below show.
    EXPECT_EQ(q.OpAnswer(12), QString("0#0#0")); // untouched and cancelled

    p = qobject_cast<TfrmRecy*>(sim::OpenWindow("TfrmRecy"));
    p->TB_all->setValue(10);
    EXPECT_EQ(p->lblAll->text(), QString("10%"));
    p->btnApply->click();
    EXPECT_EQ(q.OpAnswer(12), QString("10#0#0"));
    // Apply disables itself until a bar changes again.
    EXPECT_FALSE(p->btnApply->isEnabled());
    p->TB_D->setValue(35);
    // Escape and Return do not close the sheet, so the pending 35 is still there when OK records
    // it.
    for (Qt::Key k : {Qt::Key_Escape, Qt::Key_Return})
        QTest::keyClick(p, k);
    ASSERT_TRUE(sim::Ref<TfrmRecy>());
    p->btnOK->click();
    EXPECT_EQ(q.OpAnswer(12), QString("10#0#35"));

    // A new sheet starts from the recorded positions.
    p = qobject_cast<TfrmRecy*>(sim::OpenWindow("TfrmRecy"));
    // A new sheet sets its bars and their percentage labels from the stored text.
    EXPECT_EQ(p->TB_all->value(), 10);
    EXPECT_EQ(p->TB_D->value(), 35);
    EXPECT_EQ(p->lblD->text(), QString("35%"));
    p->close();
}

TEST_F(RecycleTest, AMalformedStoredValueIsKeptUntilTheBarsAreSet)
{
    // A wrong count of parts, a part that is not a number and a value of 200 are all rejected: the
    // bars start at 0 and Cancel leaves the stored text as it was.
    for (const char* stored : {"abc", "10#20", "10#x#30", "10#20#30#40", "10#200#30"}) {
        SCOPED_TRACE(stored);
        q.SetOpAnswer(12, stored);
        TfrmRecy* p = qobject_cast<TfrmRecy*>(sim::OpenWindow("TfrmRecy"));
        EXPECT_EQ(p->TB_all->value(), 0);
        EXPECT_EQ(p->TB_C->value(), 0);
        p->btnCancel->click();
        EXPECT_EQ(q.OpAnswer(12), QString(stored));
    }
    // OK writes the current positions and so replaces the malformed text with "0#0#0".
    TfrmRecy* p = qobject_cast<TfrmRecy*>(sim::OpenWindow("TfrmRecy"));
    p->btnOK->click();
    EXPECT_EQ(q.OpAnswer(12), QString("0#0#0"));
}

TEST_F(RecycleTest, Pictures)
{
    const QString dir = QStringLiteral(PRAVIK_SHOTS_DEFAULT);
    QDir().mkpath(dir);
    TfrmRcyEandC* w = open();
    pump(30);
    EXPECT_TRUE(w->grab().save(dir + "/recycle_bin.png"));
    // EmptyClick gives the emptied state for the second picture without any files being removed.
    w->EmptyClick();
    pump(30);
    EXPECT_TRUE(w->grab().save(dir + "/recycle_bin_emptied.png"));
    TfrmRecy* p = qobject_cast<TfrmRecy*>(sim::OpenWindow("TfrmRecy"));
    for (int i = 0; i < 3; ++i) {
        p->PageControl1->setCurrentIndex(i);
        pump(20);
        EXPECT_TRUE(p->grab().save(dir + QStringLiteral("/recycle_property%1.png").arg(i)));
    }
}

} // namespace
