// The toolbar's caption as the window system sees it: exactly "Pravik" in both the
// old and the EWMH title property, also with the application title set, since
// other programs find the toolbar by that caption.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include "app/AppEntry.h"
#include "app/TApplication.h"
#include "app/ufrmTool.h"
#include "environment/unDMDB.h"

namespace {

// The outer test sets this variable in the child's environment; without it the X-only test skips.
const char kOnXVariable[] = "PRAVIK_TITLE_TEST_ON_X";

class QuietTool : public TfrmTool {
public:
    bool StartExercise() override { return true; }
};

// A bounded wait for a process and its whole output.
QString runProgram(const QString& program, const QStringList& args, int ms = 5000)
{
    QProcess p;
    // Merged channels let readAll return both stdout and stderr.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // On timeout the process is killed, then given a short wait so what it wrote can still be
    // read.
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished(1000);
    }
    return QString::fromUtf8(p.readAll());
}

} // namespace

// Runs inside the process that WindowTitle.IsPravikToTheWindowSystem starts on a
// display of its own; in the ordinary run there is no such display.
TEST(WindowTitleOnX, ToolbarProperties)
{
    if (qEnvironmentVariableIsEmpty(kOnXVariable))
        GTEST_SKIP() << "runs on the display of WindowTitle.IsPravikToTheWindowSystem";
    std::unique_ptr<TDM> dm;
    if (!DM)
        dm = std::make_unique<TDM>();
    // Sets the application title first, so the check also covers the case where a title is set.
    TApplication::SetTitle(kApplicationTitle);
    QuietTool tool;
    tool.show();
    // The native X window must exist and be mapped before xprop can read its properties.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool, 5000));
    ASSERT_NE(tool.windowHandle(), nullptr);
    EXPECT_EQ(tool.windowHandle()->title(), QStringLiteral("Pravik"));
    // Lets pending events run before another program reads the window.
    QCoreApplication::processEvents();
    // -notype drops the type from each line, giving NAME = "value" lines in the order the
    // properties are asked for.
    const QString props = runProgram(QStringLiteral("xprop"),
                                     {QStringLiteral("-id"), QString::number(tool.winId()),
                                      QStringLiteral("-notype"), QStringLiteral("_NET_WM_NAME"),
                                      QStringLiteral("WM_NAME")});
    EXPECT_EQ(props.trimmed().toStdString(), "_NET_WM_NAME = \"Pravik\"\nWM_NAME = \"Pravik\"");
}

TEST(WindowTitle, IsPravikToTheWindowSystem)
{
    QProcess xvfb;
    // -displayfd 1 makes Xvfb write the display number it picked to its stdout, ended by a
    // newline.
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1024x768x24")});
    ASSERT_TRUE(xvfb.waitForStarted(5000)) << "Xvfb is needed (package xvfb)";
    QByteArray number;
    // Polls at most 50 times for 100 ms each, about 5 s, until the newline has arrived.
    for (int i = 0; i < 50 && !number.contains('\n'); ++i) {
        xvfb.waitForReadyRead(100);
        number += xvfb.readAllStandardOutput();
    }
    // For example, "99\n" becomes ":99"; no output gives ":" of size 1, which fails the next
    // check.
    const QString display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    ASSERT_GT(display.size(), 1) << "Xvfb gave no display";

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QString::fromLatin1(kOnXVariable), QStringLiteral("1"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child runs this same test binary, limited to the X-only test.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=WindowTitleOnX.*")});
    const bool ended = child.waitForFinished(30000);
    if (!ended)
        child.kill();
    const QString out = QString::fromUtf8(child.readAll());
    // Xvfb is stopped before the assertions, so a failing ASSERT does not leave it running.
    xvfb.terminate();
    xvfb.waitForFinished(3000);
    ASSERT_TRUE(ended) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // A skipped test still exits with 0, so the output must show one pass and no skip.
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("SKIPPED"))) << out.toStdString();
}
