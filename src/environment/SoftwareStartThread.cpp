/*
 * Keeps a mutex-guarded set of every live start thread so that WaitForAll can poll whether any is
 * still running; each thread enters the set in its constructor and leaves it in its destructor.
 */
#include "environment/SoftwareStartThread.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSet>

#include "common/KelPubLib.h"

namespace {

QMutex g_threadsLock;
QSet<TSoftwareStartThread*> g_threads;

} // namespace

TSoftwareStartThread::TSoftwareStartThread(int quitWaitMs)
{
    {
        QMutexLocker g(&g_threadsLock);
        g_threads.insert(this);
    }
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(
            app, &QCoreApplication::aboutToQuit, this, [this, quitWaitMs] { wait(quitWaitMs); },
            Qt::DirectConnection);
        // Deleted on the GUI thread's loop after it finished.
        moveToThread(app->thread());
    }
}

TSoftwareStartThread::~TSoftwareStartThread()
{
    // Waits without limit before leaving the set, so that WaitForAll never holds a pointer to a
    // destroyed thread.
    wait();
    QMutexLocker g(&g_threadsLock);
    g_threads.remove(this);
}

bool TSoftwareStartThread::WaitForAll(int timeoutMs)
{
    const auto start = TKelPubLib::TickCount();
    for (;;) {
        bool running = false;
        {
            QMutexLocker g(&g_threadsLock);
            for (TSoftwareStartThread* t : std::as_const(g_threads))
                running = running || !t->isFinished();
        }
        if (!running)
            return true;
        // Polls every 10 ms until no registered thread is running or more than timeoutMs have
        // passed.
        if (static_cast<int>(TKelPubLib::TickCount() - start) > timeoutMs)
            return false;
        TKelPubLib::Delay(10, QThread::currentThread() == qApp->thread());
    }
}
