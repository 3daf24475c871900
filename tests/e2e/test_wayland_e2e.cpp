// The toolbar on a Wayland desktop: GNOME's compositor (mutter) runs headless with its
// XWayland, the real client starts in that session with nothing but the session's
// environment (no platform chosen), and Writer opens the question's document, once as
// an X11 window (LibreOffice's plain X11 backend) and once as a native Wayland window
// (its GTK 3 backend). The client goes through XWayland, so its toolbar is an X11 window
// that mutter keeps above Writer, in the bottom-right corner of the work area where the
// client put it, below Writer's menu bar. The X11 stacking is read from the window
// manager's client list; a Wayland window is not in that list, so for it the screen is
// read through mutter's screen cast (PipeWire) and the toolbar's pixels are compared with
// its own picture. The screens are kept in the build folder's shots/ (or
// $PRAVIK_SHOTS_DIR).
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "E2eSupport.h"
#include "app/AppArt.h"
#include "app/ufrmTool.h"
#include "platform/WinMessages.h"
#include "platform/WinPaths.h"
#include "support/TestEnv.h"

using namespace pravik::test;

namespace {

const QString kScreenCast = QStringLiteral("org.gnome.Mutter.ScreenCast");

// Receives the PipeWire node of a screen-cast stream.
class CastStream : public QObject {
    Q_OBJECT
public:
    quint32 node = 0;
public slots:
    void PipeWireStreamAdded(quint32 n) { node = n; }
};

// mutter --headless with one virtual monitor, in a D-Bus session of its own
// (dbus-run-session), with PipeWire and WirePlumber in that session for the screen cast.
class MutterDesktop {
public:
    ~MutterDesktop()
    {
        for (QProcess* p : {&m_wireplumber, &m_pipewire}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                p->waitForFinished(3000);
            }
        }
        // mutter ends its XWayland; dbus-run-session then ends the session's bus.
        if (m_mutterPid > 0)
            ::kill(pid_t(m_mutterPid), SIGTERM);
        if (!m_session.waitForFinished(5000)) {
            m_session.kill();
            m_session.waitForFinished(2000);
        }
    }

    // Starts the compositor; "" when it runs, else what went wrong. Its runtime folder is
    // short, as the path of a Wayland socket is limited to 107 bytes.
    QString start()
    {
        if (!m_runtimeDir.isValid())
            return QStringLiteral("no runtime folder");
        m_runtime = m_runtimeDir.path();
        QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // XWayland's socket folder must be open to all with the sticky bit; an X server
        // started first (Xvfb under a umask) may have made it without the write bits.
        struct stat st { };
        if (::stat("/tmp/.X11-unix", &st) == 0 && (st.st_mode & 01777) != 01777 && st.st_uid == ::getuid())
            ::chmod("/tmp/.X11-unix", 01777);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS"})
            env.remove(QString::fromLatin1(v));
        m_session.setProcessEnvironment(env);
        m_session.setProcessChannelMode(QProcess::MergedChannels);
        m_session.start(
            QStringLiteral("dbus-run-session"),
            {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
             QStringLiteral("echo BUS=$DBUS_SESSION_BUS_ADDRESS PID=$$; exec mutter --headless "
                            "--wayland --virtual-monitor 1280x800 --wayland-display %1 --sm-disable")
                 .arg(kWaylandDisplay)});
        if (!m_session.waitForStarted(5000))
            return QStringLiteral("dbus-run-session did not start");
        QRegularExpressionMatch display, monitor, bus;
        const bool up = QTest::qWaitFor(
            [&] {
                m_log += QString::fromLocal8Bit(m_session.readAll());
                bus = QRegularExpression(QStringLiteral("BUS=(\\S+) PID=(\\d+)")).match(m_log);
                display = QRegularExpression(QStringLiteral("Using public X11 display (:\\d+)")).match(m_log);
                monitor = QRegularExpression(QStringLiteral("Added virtual monitor (\\S+)")).match(m_log);
                return (bus.hasMatch() && display.hasMatch() && monitor.hasMatch())
                    || m_session.state() == QProcess::NotRunning;
            },
            20000);
        if (!up || !display.hasMatch() || m_session.state() == QProcess::NotRunning)
            return QStringLiteral("mutter did not offer an X display:\n") + m_log;
        m_bus = bus.captured(1);
        m_mutterPid = bus.captured(2).toLongLong();
        m_display = display.captured(1);
        m_monitor = monitor.captured(1);
        const QStringList auth = QDir(m_runtime).entryList({QStringLiteral(".mutter-Xwaylandauth.*")},
                                                           QDir::Files | QDir::Hidden);
        if (auth.isEmpty())
            return QStringLiteral("no XWayland authority file in ") + m_runtime;
        m_xauthority = m_runtime + QLatin1Char('/') + auth.first();
        // The window manager answers on the X display once XWayland is up.
        if (!QTest::qWaitFor(
                [&] {
                    return x(QStringLiteral("xprop"),
                             {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                        .contains(QStringLiteral("window id #"));
                },
                20000))
            return QStringLiteral("XWayland did not answer on %1:\n%2")
                .arg(m_display, m_log + QString::fromLocal8Bit(m_session.readAll()));
        for (QProcess* p : {&m_pipewire, &m_wireplumber}) {
            p->setProcessEnvironment(session());
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->setStandardOutputFile(QProcess::nullDevice());
        }
        m_pipewire.start(QStringLiteral("pipewire"), {});
        if (!m_pipewire.waitForStarted(5000)
            || !QTest::qWaitFor([&] { return QFileInfo::exists(m_runtime + QStringLiteral("/pipewire-0")); },
                                10000))
            return QStringLiteral("PipeWire did not start");
        m_wireplumber.start(QStringLiteral("wireplumber"), {});
        if (!m_wireplumber.waitForStarted(5000))
            return QStringLiteral("WirePlumber did not start");
        return {};
    }

    // The environment of a program of the Wayland session: no platform chosen.
    QProcessEnvironment session() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), kWaylandDisplay);
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("XAUTHORITY"), m_xauthority);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus);
        return env;
    }

    // An X tool on XWayland's display, its standard output.
    QString x(const QString& program, const QStringList& args) const
    {
        QProcess p;
        p.setProcessEnvironment(session());
        p.start(program, args);
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(1000);
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The viewable X11 windows whose name matches the pattern.
    QStringList windowsNamed(const QString& pattern) const
    {
        return x(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                  pattern})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The window manager's X11 clients, bottom first.
    QList<qulonglong> stacking() const
    {
        QList<qulonglong> ids;
        const QString line = x(QStringLiteral("xprop"),
                               {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
        QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("0x[0-9a-f]+"))
                                                 .globalMatch(line);
        while (it.hasNext())
            ids << it.next().captured(0).toULongLong(nullptr, 16);
        return ids;
    }

    // A window's place on the screen.
    QRect geometry(const QString& window) const
    {
        const QString info = x(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        auto value = [&](const char* key) {
            return QRegularExpression(QString::fromLatin1(key) + QStringLiteral(":\\s+(-?\\d+)"))
                .match(info)
                .captured(1)
                .toInt();
        };
        return {value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                value("Height")};
    }

    // The work area (the screen without panels).
    QRect workArea() const
    {
        const QStringList v = x(QStringLiteral("xprop"),
                                {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")})
                                  .section(QLatin1Char('='), 1)
                                  .split(QLatin1Char(','));
        if (v.size() < 4)
            return {};
        return {v[0].trimmed().toInt(), v[1].trimmed().toInt(), v[2].trimmed().toInt(),
                v[3].trimmed().toInt()};
    }

    // The monitor's picture, through mutter's screen cast and PipeWire; also saved to
    // path. Null when no frame came.
    QImage screenshot(const QString& path) const
    {
        const QString name = QStringLiteral("mutter-cast-%1").arg(++m_casts);
        QImage image;
        {
            QDBusConnection bus = QDBusConnection::connectToBus(m_bus, name);
            QDBusInterface cast(kScreenCast, QStringLiteral("/org/gnome/Mutter/ScreenCast"), kScreenCast,
                                bus);
            const QDBusReply<QDBusObjectPath> created = cast.call(QStringLiteral("CreateSession"),
                                                                  QVariantMap());
            if (!created.isValid()) {
                ADD_FAILURE() << "screen cast: " << created.error().message().toStdString();
                return {};
            }
            QDBusInterface s(kScreenCast, created.value().path(), kScreenCast + QStringLiteral(".Session"),
                             bus);
            const QDBusReply<QDBusObjectPath> stream = s.call(QStringLiteral("RecordMonitor"), m_monitor,
                                                              QVariantMap());
            if (!stream.isValid()) {
                ADD_FAILURE() << "screen cast: " << stream.error().message().toStdString();
                return {};
            }
            CastStream added;
            bus.connect(kScreenCast, stream.value().path(), kScreenCast + QStringLiteral(".Stream"),
                        QStringLiteral("PipeWireStreamAdded"), &added, SLOT(PipeWireStreamAdded(quint32)));
            s.call(QStringLiteral("Start"));
            if (QTest::qWaitFor([&] { return added.node != 0; }, 10000)) {
                QFile::remove(path);
                QProcess gst;
                gst.setProcessEnvironment(session());
                gst.start(QStringLiteral("gst-launch-1.0"),
                          {QStringLiteral("-q"), QStringLiteral("pipewiresrc"),
                           QStringLiteral("path=%1").arg(added.node), QStringLiteral("num-buffers=1"),
                           QStringLiteral("!"), QStringLiteral("videoconvert"), QStringLiteral("!"),
                           QStringLiteral("pngenc"), QStringLiteral("!"), QStringLiteral("filesink"),
                           QStringLiteral("location=") + path});
                if (!gst.waitForFinished(20000)) {
                    gst.kill();
                    gst.waitForFinished(1000);
                }
                image.load(path);
            }
            s.call(QStringLiteral("Stop"));
        }
        QDBusConnection::disconnectFromBus(name);
        return image;
    }

    const QString& log() const { return m_log; }

private:
    static inline const QString kWaylandDisplay = QStringLiteral("wayland-pravik");
    QTemporaryDir m_runtimeDir{QDir::tempPath() + QStringLiteral("/pravik-wl-XXXXXX")};
    QProcess m_session, m_pipewire, m_wireplumber;
    qint64 m_mutterPid = 0;
    QString m_runtime, m_log, m_bus, m_display, m_monitor, m_xauthority;
    mutable int m_casts = 0;
};

struct WriterCase {
    const char* name;
    const char* backend; // LibreOffice's window-system backend, its library
    QMap<QString, QString> env;
    bool x11Window;
};

void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

const WriterCase kWriters[] = {
    {"x11_writer",
     "libvclplug_genlo.so",
     {{QStringLiteral("SAL_USE_VCLPLUGIN"), QStringLiteral("gen")}},
     true},
    {"wayland_writer",
     "libvclplug_gtk3lo.so",
     {{QStringLiteral("SAL_USE_VCLPLUGIN"), QStringLiteral("gtk3")},
      {QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland")}},
     false},
};

const QString kDocument = QStringLiteral("春天.doc");

// Points of the toolbar that no control covers (the title band right of the title, the
// path strip left of the path, the shelf above the buttons), in window coordinates; the
// toolbar's background picture starts 2 pixels above the window.
const QPoint kToolbarPoints[] = {{280, 12}, {300, 30}, {4, 50}, {6, 70}, {190, 466}, {20, 520}};

bool closeColour(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 8 && qAbs(qGreen(a) - qGreen(b)) <= 8 && qAbs(qBlue(a) - qBlue(b)) <= 8;
}

class ToolbarOnWayland : public E2eTest, public ::testing::WithParamInterface<WriterCase> {
protected:
    ToolbarOnWayland() : E2eTest(QStringLiteral("word")) { }

    void SetUp() override
    {
        E2eTest::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("mutter")).isEmpty())
            GTEST_SKIP() << "GNOME's compositor is needed (package mutter)";
        if (!QFileInfo(QStringLiteral("/usr/bin/lowriter")).isExecutable())
            GTEST_SKIP() << "Writer is needed (package libreoffice-writer)";
        if (!QFileInfo::exists(QStringLiteral("/usr/lib/libreoffice/program/")
                               + QString::fromLatin1(GetParam().backend)))
            GTEST_SKIP() << "LibreOffice's backend " << GetParam().backend
                         << " is needed (package libreoffice-gtk3)";
        const QString why = desktop.start();
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        QProcess admin;
        admin.start(TestEnv::buildBinDir() + QStringLiteral("/pravik-admin"),
                    {QStringLiteral("--user"), QStringLiteral("add"), QStringLiteral("word"),
                     QStringLiteral("/usr/bin/lowriter")});
        ASSERT_TRUE(admin.waitForFinished(10000));
        ASSERT_EQ(admin.exitCode(), 0) << admin.readAllStandardError().toStdString();
        home = dir + QStringLiteral("/home");
        QDir().mkpath(home);
        startSite();
        shots = qEnvironmentVariable("PRAVIK_SHOTS_DIR");
        if (shots.isEmpty())
            shots = QStringLiteral(PRAVIK_SHOTS_DEFAULT);
        QDir().mkpath(shots);
    }

    void TearDown() override
    {
        endClient();
        for (const qint64 pid : ProcessesMentioning({TestEnv::prefixDir().toUtf8()}))
            ::kill(pid_t(pid), SIGKILL);
        E2eTest::TearDown();
    }

    // The real client in the Wayland session, with the question's launch address.
    void startClient()
    {
        QProcessEnvironment env = desktop.session();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("PRAVIK_BROWSER"), QStringLiteral("none"));
        for (auto it = GetParam().env.begin(); it != GetParam().env.end(); ++it)
            env.insert(it.key(), it.value());
        client.setProcessEnvironment(env);
        client.setProcessChannelMode(QProcess::ForwardedChannels);
        client.start(TestEnv::buildBinDir() + QStringLiteral("/prjPractice"),
                     {launch(QStringLiteral("word"))});
        ASSERT_TRUE(client.waitForStarted(5000));
    }

    // The hand-over message of a further start ends the exercise. The client's window
    // handles are found in its session's runtime folder.
    void endClient()
    {
        if (client.state() == QProcess::NotRunning)
            return;
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", desktop.session().value(QStringLiteral("XDG_RUNTIME_DIR")).toLocal8Bit());
        const win::HWND h = win::FindWindow(QStringLiteral("TfrmTool"), QStringLiteral("Pravik"));
        if (h)
            win::SendMessage(h, WM_USER_SHOW, 0, 0);
        if (runtime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", runtime);
        if (!client.waitForFinished(30000)) {
            stuck = QStringLiteral("toolbar handle %1; windows shown:").arg(h);
            for (const QString& w : desktop.windowsNamed(QStringLiteral(".")))
                stuck += QLatin1Char('\n')
                    + desktop.x(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), w}).trimmed();
            desktop.screenshot(dir + QStringLiteral("/stuck.png"));
            client.kill();
            client.waitForFinished(3000);
        }
    }

    // The toolbar's own pixels at its points, on the screen at its place.
    QStringList toolbarPixelsDiffering(const QImage& screen, const QRect& toolbar) const
    {
        const QImage art = appart::ToolBackground(QSize(381, 537)).toImage();
        QStringList differing;
        for (const QPoint& p : kToolbarPoints) {
            const QRgb want = art.pixel(p + QPoint(0, 2));
            const QPoint at = toolbar.topLeft() + p;
            const QRgb seen = screen.valid(at) ? screen.pixel(at) : 0;
            if (!closeColour(want, seen))
                differing << QStringLiteral("(%1,%2) #%3 for #%4")
                                 .arg(p.x())
                                 .arg(p.y())
                                 .arg(seen & 0xffffff, 6, 16, QLatin1Char('0'))
                                 .arg(want & 0xffffff, 6, 16, QLatin1Char('0'));
        }
        return differing;
    }

    MutterDesktop desktop;
    QProcess client;
    QString home, shots;
    QString stuck; // what the screen showed when the client did not end
};

TEST_P(ToolbarOnWayland, ClientGoesThroughXWaylandAndItsToolbarStaysAboveWriterInItsCorner)
{
    const QImage empty = desktop.screenshot(dir + QStringLiteral("/empty.png"));
    ASSERT_FALSE(empty.isNull()) << "no picture of the empty desktop";
    startClient();

    // The toolbar is an X11 window of XWayland's display: the client did not go native.
    QStringList tools;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !(tools = desktop.windowsNamed(QStringLiteral("^Pravik$"))).isEmpty(); }, 60000))
        << "no toolbar on XWayland's display " << desktop.session().value("DISPLAY").toStdString();
    const QString toolbarId = tools.first();
    const qulonglong toolbar = toolbarId.toULongLong();

    // Writer shows the document: as an X11 window, or (a Wayland window) once it has the
    // document open (its lock file) and its frame covers the desktop around the toolbar.
    QString writerId;
    QRect tb;
    QImage screen;
    const QString shot = shots
        + QStringLiteral("/toolbar-over-writer-mutter-%1.png").arg(QString::fromLatin1(GetParam().name));
    if (GetParam().x11Window) {
        QStringList wins;
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !(wins = desktop.windowsNamed(kDocument)).isEmpty(); }, 120000))
            << "no X11 window named " << kDocument.toStdString();
        writerId = wins.first();
    } else {
        const QString lock = QStringLiteral(".~lock.") + kDocument + QLatin1Char('#');
        const QString questions = win::toHost(QStringLiteral("D:\\StuExamData"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                QDirIterator it(questions, {lock}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
                return it.hasNext();
            },
            120000))
            << "Writer did not open " << kDocument.toStdString();
    }
    tb = desktop.geometry(toolbarId);
    // Writer covers the corner around the toolbar: the desktop left of the toolbar's
    // bottom and above its right end is no longer the empty desktop.
    const QPoint left(tb.left() - 6, tb.bottom() - 6), above(tb.right() - 6, tb.top() - 6);
    const bool covered = QTest::qWaitFor(
        [&] {
            screen = desktop.screenshot(shot);
            return !screen.isNull() && screen.pixel(left) != empty.pixel(left)
                && screen.pixel(above) != empty.pixel(above);
        },
        60000);
    ASSERT_TRUE(covered) << "Writer does not cover the desktop around the toolbar; see "
                         << shot.toStdString();

    // For three seconds (Writer raises itself while it loads) the toolbar stays above it.
    QElapsedTimer watch;
    watch.start();
    int looks = 0;
    while (watch.elapsed() < 3000) {
        if (GetParam().x11Window) {
            const QList<qulonglong> order = desktop.stacking();
            ASSERT_TRUE(order.contains(toolbar) && order.contains(writerId.toULongLong()))
                << "toolbar or Writer not managed by mutter";
            ASSERT_GT(order.indexOf(toolbar), order.indexOf(writerId.toULongLong()))
                << "the toolbar is below Writer after " << watch.elapsed() << " ms";
        }
        screen = desktop.screenshot(shot);
        ASSERT_FALSE(screen.isNull());
        const QStringList differing = toolbarPixelsDiffering(screen, tb);
        ASSERT_TRUE(differing.isEmpty())
            << "the toolbar is not on the screen at its place after " << watch.elapsed()
            << " ms: " << differing.join(QStringLiteral(", ")).toStdString() << "; see "
            << shot.toStdString();
        ++looks;
    }
    EXPECT_GE(looks, 2);

    // Where the client put it: the bottom-right corner of the work area, below Writer's
    // menu bar (the first row of Writer's window, which begins at the top of the screen).
    const QRect work = desktop.workArea();
    EXPECT_EQ(tb.size(), QSize(381, 535));
    EXPECT_EQ(tb.right(), work.right()) << "toolbar at " << tb.x() << "," << tb.y();
    EXPECT_EQ(tb.bottom(), work.bottom()) << "toolbar at " << tb.x() << "," << tb.y();
    if (GetParam().x11Window) {
        const QRect writer = desktop.geometry(writerId);
        EXPECT_GE(tb.top(), writer.top() + 100) << "Writer at " << writer.y();
    }
    EXPECT_GE(tb.top(), work.top() + 100);

    endClient();
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit) << stuck.toStdString();
    EXPECT_EQ(client.exitCode(), 0);
    EXPECT_TRUE(
        QTest::qWaitFor([] { return ProcessesMentioning({TestEnv::prefixDir().toUtf8()}).isEmpty(); }, 10000))
        << "an office process outlived the exercise";
}

INSTANTIATE_TEST_SUITE_P(Mutter, ToolbarOnWayland, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

#include "test_wayland_e2e.moc"
