/*
 * Keeps the process's one logger reference behind a mutex, so it can be attached, detached and
 * read from any thread; an empty reference makes RunLog drop the line.
 */
#include "log/RunLog.h"

#include <mutex>

namespace {

std::mutex g_loggerLock;
ILogCtrlPtr g_logger;

} // namespace

void SetProcessLogger(ILogCtrlPtr logger)
{
    std::lock_guard<std::mutex> g(g_loggerLock);
    g_logger = std::move(logger);
}

ILogCtrlPtr ProcessLogger()
{
    std::lock_guard<std::mutex> g(g_loggerLock);
    return g_logger;
}

void RunLog(const QString& text, TLogType level, const QObject* sender)
{
    try {
        // The reference is fetched under the lock, but the write happens outside it.
        const ILogCtrlPtr logger = ProcessLogger();
        if (logger)
            logger->Write(level, sender, text);
    } catch (...) {
        // Logging never stops the exercise.
    }
}
