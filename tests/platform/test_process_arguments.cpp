// Programs started with a list of arguments: each one reaches the program as one
// argument, whatever it holds, through CreateProcess, ShellExecute of a program and the
// open command of a document's type; and the Windows command line of such a list.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "platform/WinRegistry.h"
#include "support/TestEnv.h"

using namespace win;

namespace {

// The arguments that data may hold, one row each.
struct ArgCase {
    const char* row;
    QString argument;
    QString quoted; // its Windows command-line form
};

const ArgCase kArguments[] = {
    {"plain", QStringLiteral("report.doc"), QStringLiteral("report.doc")},
    {"chinese", QStringLiteral("练习.doc"), QStringLiteral("练习.doc")},
    {"blanks", QStringLiteral("C:\\my docs\\a b.doc"), QStringLiteral("\"C:\\my docs\\a b.doc\"")},
    {"tab_and_option", QStringLiteral("x.doc\t--accept=socket,port=2002;urp;"),
     QStringLiteral("\"x.doc\t--accept=socket,port=2002;urp;\"")},
    {"quote_and_option", QStringLiteral("x\" --accept=socket \"y.doc"),
     QStringLiteral("\"x\\\" --accept=socket \\\"y.doc\"")},
    {"leading_dash", QStringLiteral("-x.doc"), QStringLiteral("-x.doc")},
    {"newline", QStringLiteral("a\nb"), QStringLiteral("\"a\nb\"")},
    {"empty", QString(), QStringLiteral("\"\"")},
    {"backslashes_inside", QStringLiteral("C:\\a\\\\b"), QStringLiteral("C:\\a\\\\b")},
    {"trailing_backslash_with_blank", QStringLiteral("C:\\a b\\"), QStringLiteral("\"C:\\a b\\\\\"")},
    {"backslash_before_quote", QStringLiteral("a\\\"b"), QStringLiteral("\"a\\\\\\\"b\"")},
    {"only_a_quote", QStringLiteral("\""), QStringLiteral("\"\\\"\"")},
    {"two_quotes", QStringLiteral("\"\""), QStringLiteral("\"\\\"\\\"\"")},
};

// A program at a Windows path that writes its arguments, each ended by a NUL, to
// <program>.argv.
void writeRecorder(const QString& winPath)
{
    const QString host = toHost(winPath);
    ASSERT_FALSE(host.isEmpty());
    QDir().mkpath(QFileInfo(host).absolutePath());
    QFile f(host);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("#!/bin/sh\nprintf '%s\\000' \"$@\" > \"$0.tmp\"; mv \"$0.tmp\" \"$0.argv\"\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::remove(host + ".argv");
}

// What the recorder at the Windows path got (waits for it); {"<none>"} when nothing.
QStringList recorded(const QString& winPath)
{
    const QString file = toHost(winPath) + ".argv";
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(file); }, 5000))
        return {QStringLiteral("<none>")};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<none>")};
    QStringList out;
    for (const QByteArray& a : f.readAll().split('\0'))
        out << QString::fromUtf8(a);
    out.removeLast(); // after the last NUL
    return out;
}

} // namespace

TEST(ProcessArguments, AListIsWrittenAsACommandLineThatSplitsBackToTheSameList)
{
    const QString program = QStringLiteral("C:\\Program Files\\office\\WINWORD.EXE");
    QStringList all;
    for (const ArgCase& c : kArguments) {
        EXPECT_EQ(QuoteCommandLineArgument(c.argument), c.quoted) << c.row;
        EXPECT_EQ(SplitCommandLine(BuildCommandLine(program, {c.argument})),
                  (QStringList{program, c.argument}))
            << c.row;
        all << c.argument;
    }
    EXPECT_EQ(SplitCommandLine(BuildCommandLine(program, all)), QStringList{program} + all);
    // A program that no command line can name.
    EXPECT_EQ(BuildCommandLine(QStringLiteral("C:\\a\"b.exe"), {}), QString());
    EXPECT_EQ(BuildCommandLine(QString(), {QStringLiteral("a")}), QString());
}

TEST(ProcessArguments, EachArgumentOfAListReachesTheProgramAsOne)
{
    writeRecorder(QStringLiteral("C:\\bin\\recorder"));
    for (const ArgCase& c : kArguments) {
        QFile::remove(toHost(QStringLiteral("C:\\bin\\recorder.argv")));
        const QStringList args{QStringLiteral("first"), c.argument, QStringLiteral("last")};
        const qint64 pid = CreateProcessWithArguments(QStringLiteral("C:\\bin\\recorder"), args);
        ASSERT_GT(pid, 0) << c.row;
        EXPECT_EQ(WaitForProcess(pid, 5000), WAIT_OBJECT_0) << c.row;
        EXPECT_EQ(recorded(QStringLiteral("C:\\bin\\recorder")), args) << c.row;
    }
    // An argument that would reach the program cut short at its NUL is not started.
    EXPECT_EQ(CreateProcessWithArguments(QStringLiteral("C:\\bin\\recorder"),
                                         {QStringLiteral("a") + QChar(0) + QStringLiteral("--b")}),
              0);
}

TEST(ProcessArguments, TheDocumentOfAnOpenCommandIsOneArgument)
{
    const QString doc = QStringLiteral("C:\\docs\\x\" --accept=socket \"y.doc");
    struct Case {
        const char* row;
        QString command;
        QStringList expected;
    } cases[] = {
        {"quoted_placeholder",
         QStringLiteral("\"C:\\Office\\WINWORD.EXE\" \"%1\""),
         {QStringLiteral("C:\\Office\\WINWORD.EXE"), doc}},
        {"bare_placeholder",
         QStringLiteral("C:\\Office\\WINWORD.EXE %1"),
         {QStringLiteral("C:\\Office\\WINWORD.EXE"), doc}},
        {"long_name_placeholder",
         QStringLiteral("\"C:\\Office\\WINWORD.EXE\" /n \"%L\""),
         {QStringLiteral("C:\\Office\\WINWORD.EXE"), QStringLiteral("/n"), doc}},
        {"placeholder_inside_a_word",
         QStringLiteral("\"C:\\Office\\viewer.exe\" /open:%1"),
         {QStringLiteral("C:\\Office\\viewer.exe"), QStringLiteral("/open:") + doc}},
        {"no_placeholder",
         QStringLiteral("\"C:\\Office\\WINWORD.EXE\" /n"),
         {QStringLiteral("C:\\Office\\WINWORD.EXE"), QStringLiteral("/n"), doc}},
        {"empty_command", QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandOpenCommand(c.command, doc), c.expected) << c.row;
}

// Through the shell: a program found by its App Paths entry and a document opened by the
// open command of its type, with names that hold blanks, tabs, quotes and option text.
TEST(ProcessArguments, ShellExecuteHandsEachArgumentOnAsOne)
{
    pravik::test::TestEnv::resetPrefix();
    writeRecorder(QStringLiteral("C:\\Office\\fakeword"));
    ASSERT_TRUE(RegWriteString(Hive::HKLM,
                               "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\WINWORD.EXE", "",
                               "C:\\Office\\fakeword"));
    writeRecorder(QStringLiteral("C:\\Office\\opener.EXE"));
    ASSERT_TRUE(RegWriteString(Hive::HKCR, ".pvk", "", "pvkfile"));
    ASSERT_TRUE(
        RegWriteString(Hive::HKCR, "pvkfile\\shell\\open\\command", "", "\"C:\\Office\\opener.EXE\" \"%1\""));
    QDir().mkpath(toHost("C:\\docs"));
    for (const ArgCase& c : kArguments) {
        if (c.argument.isEmpty() || c.argument.contains('\\') || c.argument.contains('\n'))
            continue; // no file name of a folder
        QFile::remove(toHost(QStringLiteral("C:\\Office\\fakeword.argv")));
        qint64 pid = 0;
        ASSERT_TRUE(ShellExecuteWithArguments("open", "WINWORD.EXE", {c.argument}, "", SW_SHOWNORMAL, &pid))
            << c.row;
        EXPECT_EQ(WaitForProcess(pid, 5000), WAIT_OBJECT_0) << c.row;
        EXPECT_EQ(recorded(QStringLiteral("C:\\Office\\fakeword")), QStringList{c.argument}) << c.row;

        // A document of that name: its path is the open command's one argument.
        const QString doc = QStringLiteral("C:\\docs\\") + c.argument + QStringLiteral(".pvk");
        QFile file(toHost(doc));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.row;
        file.close();
        QFile::remove(toHost(QStringLiteral("C:\\Office\\opener.EXE.argv")));
        ASSERT_TRUE(ShellExecuteEx("open", doc, "", "", SW_SHOWNORMAL, &pid)) << c.row;
        EXPECT_EQ(WaitForProcess(pid, 5000), WAIT_OBJECT_0) << c.row;
        EXPECT_EQ(recorded(QStringLiteral("C:\\Office\\opener.EXE")), QStringList{doc}) << c.row;
    }
}
