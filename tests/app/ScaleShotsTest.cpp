// The toolbar and a prompt on the screens schools have (1366 x 768 at 100 % and 125 %,
// 1920 x 1080 at 125 % and 150 %, 2560 x 1440 at 200 %), each screen in a child process of its own
// on the offscreen platform with a screen of that size and Qt's scale factor: the
// toolbar sits whole in the bottom-right corner, its picture is drawn at the screen's
// pixel density, and the prompt is whole on the screen. The pictures are kept in the
// build folder's shots/ as scale-<screen>-toolbar.png and scale-<screen>-prompt.png.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <cstdio>

#include "AppTestSupport.h"
#include "app/GuiPrompts.h"
#include "app/TApplication.h"
#include "app/ufrmTamryShowMessage.h"
#include "app/ufrmTool.h"
#include "common/Prompts.h"
#include "environment/unDMDB.h"
#include "support/ChildProcess.h"
#include "support/TestEnv.h"

namespace {

// Creates the folder on every call (mkpath does nothing when it already exists), so each save
// below has a folder to write into.
QString shotsDir()
{
    const QString d = QString::fromUtf8(PRAVIK_SHOTS_DIR);
    QDir().mkpath(d);
    return d;
}

// Replaces the start step with one that only reports success, so showing the toolbar in the child
// runs nothing more.
class ShotTool : public TfrmTool {
public:
    bool StartExercise() override { return true; }
};

// The child: args are the screen's name and its scale in per cent; prints what failed,
// the exit code is the number of failures.
int scaledToolbar(const QStringList& args)
{
    // TApplication is given an argv that lives on this function's stack; the application object is
    // destroyed before the function returns, so the array outlives it.
    int argc = 1;
    char arg0[] = "scaled-toolbar";
    char* argv[] = {arg0, nullptr};
    TApplication app(argc, argv);
    const QString name = args.value(0);
    // The per-cent argument becomes the expected pixel ratio; for example, "125" gives 1.25.
    const qreal ratio = args.value(1).toInt() / 100.0;
    QStringList failures;
    // Failures are collected rather than stopping the child, so every check runs and each failure
    // is printed.
    auto check = [&](bool ok, const QString& what) {
        if (!ok)
            failures << what;
    };
    // Read once before any window is made; with QT_SCALE_FACTOR set, this rectangle is in logical
    // units, the same units as frameGeometry.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    TDM dm;
    // The previous prompts object is put back only after the block closes, so the tool and the
    // prompt are gone before it returns.
    auto previous = SetPrompts(std::make_unique<TGuiPrompts>());
    {
        ShotTool tool;
        tool.show();
        // The label gets its folder after the window is shown, so this polls for up to 3000 ms for
        // a text holding ":\".
        check(apptest::WaitFor([&] { return tool.labOpPath->text().contains(QStringLiteral(":\\")); }, 3000),
              QStringLiteral("the toolbar did not show its folder"));
        const QRect at = tool.frameGeometry();
        // Equal bottom-right corners mean flush in the corner; containment means no part is off
        // the work area.
        check(available.contains(at) && at.bottomRight() == available.bottomRight(),
              QStringLiteral("toolbar at %1,%2 %3x%4 on %5x%6")
                  .arg(at.x())
                  .arg(at.y())
                  .arg(at.width())
                  .arg(at.height())
                  .arg(available.width())
                  .arg(available.height()));
        check(qFuzzyCompare(tool.TntImage1->pixmap().devicePixelRatio(), ratio),
              QStringLiteral("toolbar picture drawn at ratio %1")
                  .arg(tool.TntImage1->pixmap().devicePixelRatio()));
        // grab returns device pixels. At 125 %, 381 x 535 becomes 476.25 x 668.75, which toSize
        // rounds to 476 x 669.
        const QPixmap shot = tool.grab();
        check(shot.size() == (QSizeF(381, 535) * ratio).toSize(),
              QStringLiteral("toolbar picture of %1x%2 pixels").arg(shot.width()).arg(shot.height()));
        shot.save(shotsDir() + QStringLiteral("/scale-%1-toolbar.png").arg(name));

        QRect prompt;
        // This must be registered before AskPrompt, which blocks until the prompt closes. The
        // handler records where the prompt sits, saves its picture and clicks OK to end it.
        apptest::OnNextModal([&](QWidget* w) {
            prompt = w->frameGeometry();
            w->grab().save(shotsDir() + QStringLiteral("/scale-%1-prompt.png").arg(name));
            QTest::mouseClick(static_cast<TfrmTamryShowMessage*>(w)->btnOK, Qt::LeftButton);
        });
        AskPrompt(QStringLiteral("请确保已做好保存，否则会影响评分。\r\n确认提交？"), 2, kPromptTitle);
        check(available.contains(prompt),
              QStringLiteral("prompt at %1,%2 %3x%4")
                  .arg(prompt.x())
                  .arg(prompt.y())
                  .arg(prompt.width())
                  .arg(prompt.height()));
    }
    SetPrompts(std::move(previous));
    for (const QString& f : failures)
        printf("%s: %s\n", qPrintable(name), qPrintable(f));
    fflush(stdout);
    // The exit code is the number of failures; the parent test expects 0.
    return int(failures.size());
}

// The name must match the one the parent passes to ChildArguments, or the child does not run this
// function.
PRAVIK_CHILD_MODE("scaled-toolbar", scaledToolbar);

struct ScreenCase {
    const char* name;
    int width, height, percent;
};

// gtest prints the screen's name for a failing case instead of the struct's raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

// Each name becomes a test-name suffix through the instantiation's lambda, so it uses only
// letters, digits and underscores.
const ScreenCase kScreens[] = {
    {"1366x768_100", 1366, 768, 100},   {"1366x768_125", 1366, 768, 125},
    {"1920x1080_125", 1920, 1080, 125}, {"1920x1080_150", 1920, 1080, 150},
    {"2560x1440_200", 2560, 1440, 200},
};

class ScaledToolbar : public ::testing::TestWithParam<ScreenCase> { };

TEST_P(ScaledToolbar, WholeInTheCornerSharpAndThePromptOnTheScreen)
{
    const ScreenCase& c = GetParam();
    const QString config = pravik::test::TestEnv::freshDir(QStringLiteral("screen"))
        + QStringLiteral("/screen.json");
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The offscreen platform reads this file: one screen at 0,0 with a logical DPI of 96, so
    // QT_SCALE_FACTOR is the only thing that scales.
    f.write(QStringLiteral(
                "{\"screens\": [{\"name\": \"school\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                "\"logicalDpi\": 96}]}")
                .arg(c.width)
                .arg(c.height)
                .toUtf8());
    f.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    // For example, 150 becomes "1.5".
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(c.percent / 100.0));
    child.setProcessEnvironment(env);
    child.start(pravik::test::SelfExecutable(),
                pravik::test::ChildArguments(QStringLiteral("scaled-toolbar"),
                                             {QString::fromLatin1(c.name), QString::number(c.percent)}));
    // ASSERT stops the test if the child has not finished within 60 s.
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    // The child's stdout holds its failure lines, which are shown when the exit code is not 0.
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString()
                                   << child.readAllStandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Screens, ScaledToolbar, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
