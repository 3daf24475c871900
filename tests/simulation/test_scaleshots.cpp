// The simulated desktop and its dialogs on the screens schools have: 1366 x 768 at 100 %
// and 125 %, 1920 x 1080 at 125 % and 150 %, 2560 x 1440 at 200 %. Each screen is its own process
// (a child of this test: the scale is fixed when the application object is made), on
// the offscreen platform with a screen of that size and Qt's scale factor. On each the
// windows are whole on the screen, their pictures are drawn at the screen's pixel
// density (sharp, not stretched), and a click where a picture shows something to click
// (the Internet Explorer icon of the desktop, the restricted zone of "Internet 属性")
// gets its reaction. The pictures are kept in the build folder's shots/ (or
// $PRAVIK_SHOTS_DIR) as scale-<screen>-<window>.png, for looking at.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

#include "platform/WinPaths.h"

#include "SimTestUtil.h"
#include "question/TQuestion.h"
#include "simulation/desktop/SimArt.h"
#include "simulation/desktop/ufrmOperationMain.h"
#include "simulation/ieset/ufrmIESet.h"
#include "support/ChildProcess.h"
#include "support/TestEnv.h"

namespace {

QString shotsDir()
{
    QString dir = qEnvironmentVariable("PRAVIK_SHOTS_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(PRAVIK_SHOTS_DEFAULT);
    QDir().mkpath(dir);
    return dir;
}

// The centre, in window units, of the pixels of a picture of a window that have this
// colour (within a few steps, for the edges a painter smooths), inside a region given in
// window units; (-1, -1) when there are none.
QPoint centreOfColour(const QImage& shot, qreal ratio, const QRect& region, QColor colour)
{
    QRect found;
    const QRect pixels(QPoint(qRound(region.left() * ratio), qRound(region.top() * ratio)),
                       QPoint(qRound(region.right() * ratio), qRound(region.bottom() * ratio)));
    for (int y = qMax(0, pixels.top()); y <= qMin(shot.height() - 1, pixels.bottom()); ++y) {
        for (int x = qMax(0, pixels.left()); x <= qMin(shot.width() - 1, pixels.right()); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= 6 && qAbs(c.green() - colour.green()) <= 6
                && qAbs(c.blue() - colour.blue()) <= 6)
                found |= QRect(x, y, 1, 1);
        }
    }
    if (found.isEmpty())
        return {-1, -1};
    return (QPointF(found.center()) / ratio).toPoint();
}

// The screen's picture of a window (its device pixels), saved as a shot.
QImage shoot(QWidget* w, const QString& screen, const QString& name)
{
    const QImage image = w->grab().toImage();
    image.save(shotsDir() + QStringLiteral("/scale-%1-%2.png").arg(screen, name));
    return image;
}

// The child: one screen. args: the screen's name, its expected scale (in per cent).
// Writes what failed to standard output; the exit code is the number of failures.
int scaledScreen(const QStringList& args)
{
    int argc = 1;
    char arg0[] = "scaled-screen";
    char* argv[] = {arg0, nullptr};
    QApplication app(argc, argv);
    const QString name = args.value(0);
    const qreal ratio = args.value(1).toInt() / 100.0;
    QStringList failures;
    auto check = [&](bool ok, const QString& what) {
        if (!ok)
            failures << what;
    };
    QScreen* screen = QGuiApplication::primaryScreen();
    check(qFuzzyCompare(screen->devicePixelRatio(), ratio),
          QStringLiteral("screen ratio %1").arg(screen->devicePixelRatio()));
    const QRect available = screen->availableGeometry();

    TQuestion q;
    q.OperationType = 26;
    sim::SetCurrentQuestion(&q);
    const QString pic = pravik::test::TestEnv::freshDir(QStringLiteral("scale"))
        + QStringLiteral("/desc.png");
    QImage desc(300, 200, QImage::Format_RGB32);
    desc.fill(Qt::white);
    {
        QPainter p(&desc);
        p.setFont(sim::SongFont(14));
        p.drawText(QRect(10, 10, 280, 180), Qt::TextWordWrap,
                   QStringLiteral("题目：清空回收站，并把任务栏设置为自动隐藏。"));
    }
    desc.save(pic);

    // The desktop, as the exercise shows it: the available screen.
    auto* desk = new TfrmOperationMain;
    desk->lblCurrOpTitle->setText(QStringLiteral("当前操作题为：Windows Virtual"));
    desk->SetOperation(26);
    desk->DescPicturePath = win::fromHost(pic);
    desk->setGeometry(available);
    desk->show();
    simtest::pump(100);
    check(desk->geometry() == available,
          QStringLiteral("desktop at %1,%2 %3x%4 on %5x%6")
              .arg(desk->x())
              .arg(desk->y())
              .arg(desk->width())
              .arg(desk->height())
              .arg(available.width())
              .arg(available.height()));
    const QRect inside = desk->rect();
    const std::pair<const char*, QWidget*> parts[] = {
        {"taskbar", desk->Panel2},
        {"clock", desk->lbTime},
        {"start button", desk->ToolBtnStart},
        {"question picture", desk->PanelMove},
        {"exit button", desk->btClose},
        {"icon column", desk->Image1},
    };
    for (const auto& [part, w] : parts) {
        const QRect r(w->mapTo(desk, QPoint()), w->size());
        check(w->isVisible() && inside.contains(r),
              QStringLiteral("%1 not whole: %2,%3 %4x%5")
                  .arg(QString::fromLatin1(part))
                  .arg(r.x())
                  .arg(r.y())
                  .arg(r.width())
                  .arg(r.height()));
    }
    check(desk->Panel2->geometry().bottom() == desk->height() - 1,
          QStringLiteral("taskbar not at the bottom"));
    // The pictures are drawn for the screen's pixels.
    check(qFuzzyCompare(desk->Image1->pixmap().devicePixelRatio(), ratio),
          QStringLiteral("icon column drawn at ratio %1").arg(desk->Image1->pixmap().devicePixelRatio()));
    const QImage deskShot = shoot(desk, name, QStringLiteral("desktop"));
    check(qFuzzyCompare(deskShot.devicePixelRatio(), ratio), QStringLiteral("desktop picture ratio"));
    // The upper icons (我的电脑, 网上邻居; the full recycle bin lies over the column below
    // them) are on the screen pixel for pixel as their picture has them.
    const QRect upper(0, 0, desk->Image1->pixmap().width(), qRound(140 * ratio));
    const QImage column = desk->Image1->pixmap().toImage().copy(upper).convertToFormat(QImage::Format_RGB32);
    const QImage columnOnScreen = deskShot.copy(upper).convertToFormat(QImage::Format_RGB32);
    check(columnOnScreen == column,
          QStringLiteral("the icon column on the screen is not its picture pixel for pixel"));

    // A double-click on the Internet Explorer icon where the picture shows it opens "My
    // Computer" (as the desktop of this type does).
    const QPoint ie = centreOfColour(deskShot, ratio, QRect(0, 0, 97, 400), QColor(250, 190, 40));
    check(ie.x() >= 0, QStringLiteral("no Internet Explorer icon in the picture"));
    if (ie.x() >= 0) {
        QTest::mouseDClick(desk->windowHandle(), Qt::LeftButton, {}, ie);
        simtest::pump(100);
        QWidget* mycp = sim::CurrentWindow(QStringLiteral("TfrmMyCP"));
        check(mycp && mycp->isVisible(),
              QStringLiteral("a double-click at %1,%2 (the icon in the picture) opened nothing")
                  .arg(ie.x())
                  .arg(ie.y()));
        if (mycp) {
            // Whole when the screen can hold it; else (854 x 642 on 1366 x 768 at 125 %)
            // its title bar and menus are on the screen.
            const QRect r = mycp->frameGeometry();
            const bool fits = r.width() <= available.width() && r.height() <= available.height();
            check(fits ? available.contains(r) : available.contains(r.topLeft()),
                  QStringLiteral("My Computer at %1,%2 %3x%4")
                      .arg(r.x())
                      .arg(r.y())
                      .arg(r.width())
                      .arg(r.height()));
            // Its pictures (the shared documents, the drives) are drawn for the screen's pixels.
            for (const QLabel* l : mycp->findChildren<QLabel*>()) {
                if (!l->pixmap().isNull() && l->isVisible())
                    check(qFuzzyCompare(l->pixmap().devicePixelRatio(), ratio),
                          QStringLiteral("My Computer's picture %1 drawn at ratio %2")
                              .arg(l->objectName())
                              .arg(l->pixmap().devicePixelRatio()));
            }
            shoot(mycp, name, QStringLiteral("mycomputer"));
            sim::DestroyWindow(QStringLiteral("TfrmMyCP"));
        }
    }

    // "Internet 属性", its security page: a click on the restricted zone's icon selects it.
    auto* ie5 = qobject_cast<TfrmIESet*>(sim::OpenWindow(QStringLiteral("TfrmIESet")));
    check(ie5 != nullptr, QStringLiteral("no Internet options"));
    if (ie5) {
        ie5->pgIE->setCurrentIndex(1);
        simtest::pump(100);
        check(available.contains(ie5->frameGeometry()),
              QStringLiteral("Internet options not whole on the screen"));
        const QImage ieShot = shoot(ie5, name, QStringLiteral("ieset-security"));
        const QPoint restricted = centreOfColour(ieShot, ratio, ie5->rect(), QColor(210, 60, 50));
        check(restricted.x() >= 0, QStringLiteral("no restricted zone in the picture"));
        if (restricted.x() >= 0) {
            QTest::mouseClick(ie5->windowHandle(), Qt::LeftButton, {}, restricted);
            simtest::pump(50);
            check(ie5->lblZoneName->text() == QStringLiteral("受限制的站点"),
                  QStringLiteral("a click at %1,%2 (the restricted zone in the picture) selected %3")
                      .arg(restricted.x())
                      .arg(restricted.y())
                      .arg(ie5->lblZoneName->text()));
        }
        shoot(ie5, name, QStringLiteral("ieset-restricted"));
        delete ie5;
    }
    delete desk;
    sim::SetCurrentQuestion(nullptr);
    for (const QString& f : failures)
        printf("%s: %s\n", qPrintable(name), qPrintable(f));
    fflush(stdout);
    return int(failures.size());
}

PRAVIK_CHILD_MODE("scaled-screen", scaledScreen);

struct ScreenCase {
    const char* name;
    int width, height; // pixels
    int percent; // the desktop's scale
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

const ScreenCase kScreens[] = {
    {"1366x768_100", 1366, 768, 100},   {"1366x768_125", 1366, 768, 125},
    {"1920x1080_125", 1920, 1080, 125}, {"1920x1080_150", 1920, 1080, 150},
    {"2560x1440_200", 2560, 1440, 200},
};

class ScaledScreen : public ::testing::TestWithParam<ScreenCase> { };

TEST_P(ScaledScreen, WindowsAreWholeSharpAndClickableWhereTheirPicturesShow)
{
    const ScreenCase& c = GetParam();
    const QString config = pravik::test::TestEnv::freshDir(QStringLiteral("screen"))
        + QStringLiteral("/screen.json");
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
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
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(c.percent / 100.0));
    child.setProcessEnvironment(env);
    child.start(pravik::test::SelfExecutable(),
                pravik::test::ChildArguments(QStringLiteral("scaled-screen"),
                                             {QString::fromLatin1(c.name), QString::number(c.percent)}));
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString() << child.readAllStandardError().toStdString();
    EXPECT_TRUE(
        QFile::exists(shotsDir() + QStringLiteral("/scale-%1-desktop.png").arg(QString::fromLatin1(c.name))));
}

INSTANTIATE_TEST_SUITE_P(Screens, ScaledScreen, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
