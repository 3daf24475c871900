// Window messages inside this process and between processes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QUuid>

#include <atomic>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "HelperProcess.h"
#include "platform/PlatformInternal.h"
#include "platform/WinMessages.h"

using namespace win;
using pravik::test::HelperProcess;

namespace {

// A class name that is unique on each call, "T" plus 32 hex digits, so windows or records from
// other tests and runs never match.
QString uniqueClass() { return "T" + QUuid::createUuid().toString(QUuid::Id128); }

// Pumps events until done() or 5 s passed.
template <typename F> bool pumpUntil(F done)
{
    QElapsedTimer t;
    t.start();
    // Each pass processes events for at most 20 ms. The final done() call counts a condition met
    // on the last pass.
    while (!done() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(Messages, InsideOneProcess)
{
    const QString cls = uniqueClass();
    QList<unsigned> seen;
    // The handler records each message and returns w + l, so sending 40 and 2 gives 42.
    const HWND h = RegisterWindow(cls, "Pravik", [&](unsigned msg, WPARAM w, LPARAM l) -> LRESULT {
        seen << msg;
        return LRESULT(w) + l;
    });
    ASSERT_GT(h, 0u);
    // Handles are expected to be nonzero and to fit in 31 bits.
    EXPECT_LE(h, 0x7FFFFFFFu);
    EXPECT_TRUE(IsWindow(h));
    struct Find {
        QString cls;
        QString caption;
        // Class and caption are expected to match ignoring case, and an empty string matches any
        // value; a wrong caption or an unknown class gives 0.
        bool found;
    } finds[] = {
        {cls, "Pravik", true}, {cls.toLower(), "PRAVIK", true}, {cls, "", true},
        {"", "Pravik", true},  {cls, "Other", false},           {"NoSuchClass", "", false},
    };
    for (const auto& f : finds)
        EXPECT_EQ(FindWindow(f.cls, f.caption) == h, f.found)
            << f.cls.toStdString() << "/" << f.caption.toStdString();

    EXPECT_EQ(SendMessage(h, WM_USER + 111, 40, 2), 42);
    EXPECT_EQ(seen, (QList<unsigned>{WM_USER + 111}));

    // From another thread the call is carried out on the window's thread.
    std::atomic<LRESULT> fromThread{-1};
    // The worker's SendMessage waits until the main thread, which owns the window, runs the
    // handler; pumpUntil supplies that event loop. With 7 and 0 the result is 7.
    std::thread worker([&] { fromThread = SendMessage(h, 1, 7, 0); });
    // -1 marks that no answer has arrived yet.
    EXPECT_TRUE(pumpUntil([&] { return fromThread.load() != -1; }));
    worker.join();
    EXPECT_EQ(fromThread.load(), 7);

    seen.clear();
    EXPECT_TRUE(PostMessage(h, 5));
    // PostMessage returns before the handler runs; only processing events delivers it.
    EXPECT_TRUE(seen.isEmpty()) << "a posted message waits for the event loop";
    EXPECT_TRUE(pumpUntil([&] { return !seen.isEmpty(); }));

    // A new caption replaces the old one for FindWindow.
    SetWindowCaption(h, "Renamed");
    EXPECT_EQ(FindWindow(cls, "Renamed"), h);
    EXPECT_EQ(FindWindow(cls, "Pravik"), 0u);

    UnregisterWindow(h);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(FindWindow(cls, ""), 0u);
    // After unregistering, sends return 0 and posts fail; handle 0 and a handle never issued
    // behave the same.
    EXPECT_EQ(SendMessage(h, WM_USER + 111), 0);
    EXPECT_FALSE(PostMessage(h, WM_USER + 111));
    EXPECT_EQ(SendMessage(0, WM_USER), 0);
    EXPECT_EQ(SendMessage(0x12345678, WM_USER), 0);
}

TEST(Messages, SentFromAnotherProcessReturnsTheHandlersResult)
{
    const QString cls = uniqueClass();
    QList<unsigned> seen;
    const HWND h = RegisterWindow(cls, "Pravik", [&](unsigned msg, WPARAM w, LPARAM l) -> LRESULT {
        seen << msg;
        // Only WM_USER + 111 gets 1000 + w + l; with 20 and 3 the helper prints 1023.
        return msg == WM_USER + 111 ? LRESULT(1000 + w + l) : -1;
    });
    ASSERT_NE(h, 0u);
    HelperProcess sender({"send", cls, "Pravik", QString::number(WM_USER + 111), "20", "3"});
    QString reply;
    // This thread must process events while the helper waits, or the message is never handled and
    // no reply line comes.
    EXPECT_TRUE(pumpUntil([&] { return sender.process().canReadLine(); }));
    reply = sender.readLine();
    EXPECT_EQ(reply, "1023");
    EXPECT_EQ(seen, (QList<unsigned>{WM_USER + 111}));
    // No window has caption "NotThis", so the helper prints 0.
    EXPECT_EQ(HelperProcess::run({"send", cls, "NotThis", "1", "0", "0"}), "0") << "no such window";
    UnregisterWindow(h);
}

TEST(Messages, WindowOfAnotherProcess)
{
    const QString cls = uniqueClass();
    HelperProcess owner({"window", cls, "Engine"});
    // The helper's first output line is its window's handle.
    const HWND h = owner.readLine().toUInt();
    ASSERT_NE(h, 0u);
    EXPECT_EQ(FindWindow(cls, "engine"), h);
    EXPECT_TRUE(IsWindow(h));
    EXPECT_EQ(SendMessage(h, WM_USER + 1, 4, 2), 42);
    EXPECT_TRUE(PostMessage(h, WM_USER + 3, 9));
    // The helper prints a line when its handler gets the posted message, here with w = 9.
    EXPECT_EQ(owner.readLine(), "posted 9");
    // The handler ends its process without answering: the sender gets 0.
    EXPECT_EQ(SendMessage(h, WM_USER + 2), 0);
    // Once the owner has exited, its window is expected to be gone from every lookup.
    EXPECT_EQ(owner.finish(), 0);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(FindWindow(cls, ""), 0u);
    EXPECT_EQ(SendMessage(h, WM_USER + 1, 1, 1), 0);
}

TEST(Messages, AStaleRecordCannotMakeAnotherFileGo)
{
    // A record left by a process that ended names the socket to remove with it; a name
    // that is not one of this layer's sockets is left alone.
    QTemporaryDir outside;
    const QString victim = outside.filePath("notes.sock");
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    // Window records lie in this session folder; one is written here by hand as a stale process
    // would leave it.
    const QString dir = win::detail::SessionDir(QStringLiteral("windows"));
    ASSERT_FALSE(dir.isEmpty());
    const QString record = dir + QStringLiteral("/123457.win");
    QFile r(record);
    ASSERT_TRUE(r.open(QIODevice::WriteOnly));
    // The last line names victim, a file outside the session folder.
    r.write("999999999\n1\nTStale\nStale\n" + victim.toUtf8() + "\n");
    r.close();
    // The lookup drops the stale record yet leaves the named file in place.
    EXPECT_EQ(FindWindow("TStale", ""), 0u);
    EXPECT_FALSE(QFileInfo::exists(record)) << "the stale record goes";
    EXPECT_TRUE(QFileInfo::exists(victim)) << "the file it named stays";
}

TEST(Messages, OnlyProcessesOfTheSameUserAreServed)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    // A socket anyone may reach, so that only the peer check stands in the way.
    QTemporaryDir dir;
    // The 0755 folder and WorldAccessOption let uid 65534 reach the socket.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    QLocalServer server;
    server.setSocketOptions(QLocalServer::WorldAccessOption);
    ASSERT_TRUE(server.listen(dir.filePath("t.sock")));
    const QByteArray name = QFile::encodeName(server.fullServerName());

    struct Row {
        const char* who;
        uid_t uid;
        bool served;
    } rows[] = {{"same user", ::getuid(), true}, {"another user", 65534, false}};
    for (const Row& row : rows) {
        // Exit codes 2, 3 and 4 tell setuid, connect and read failures apart; the parent expects
        // 0.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (row.uid != ::getuid() && ::setuid(row.uid) != 0)
                ::_exit(2);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            // addr is zero-initialised, so the copied path stays terminated when it is shorter
            // than sun_path.
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
                ::_exit(3);
            char c = 0;
            // Blocks until the parent aborts its end; read then returns 0 and the child exits 0.
            const ssize_t got = ::read(fd, &c, 1); // until the server closes
            ::_exit(got < 0 ? 4 : 0);
        }
        ASSERT_TRUE(server.waitForNewConnection(5000)) << row.who;
        QLocalSocket* s = server.nextPendingConnection();
        ASSERT_NE(s, nullptr);
        // Expected true for the caller's own uid and false for uid 65534.
        EXPECT_EQ(win::detail::PeerIsSameUser(s->socketDescriptor()), row.served) << row.who;
        // Closing the server side unblocks the child's read, so waitpid below returns.
        s->abort();
        delete s;
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << row.who << " connected";
    }
}
