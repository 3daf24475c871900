#pragma once

#include <QThread>

// A thread that starts operation software while the start sequence goes on. It frees
// itself: it is deleted on the GUI thread's loop after it finished, and the
// application's end waits for it (at most the time given to the constructor).
class TSoftwareStartThread : public QThread {
    Q_OBJECT
public:
    ~TSoftwareStartThread() override;
    // Waits for every such thread still running (tests, and the end of the application).
    static bool WaitForAll(int timeoutMs);

protected:
    explicit TSoftwareStartThread(int quitWaitMs);
};
