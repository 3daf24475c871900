/*
 * Drives two click-through sequences of picture screens: Tfrm360safe1 to 7, and Tfrm360sd1 to 3.
 * Each step creates or reuses the next screen, shows it, records it in RememberedSafe or
 * RememberedSd, and closes the current screen. Timed steps run on tmrScan, whose interval is read
 * from ScanInterval when the timer starts. Showing the last safe screen sets slot 20 to "1", and
 * showing the last sd screen sets slot 27. Close hot spots also hide the matching desktop task
 * button, while the sd minimise hot spot only remembers and closes its screen.
 */
#include "simulation/security/ufrm360safe.h"

#include <QHideEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include "simulation/desktop/SimWindows.h"
#include "simulation/desktop/ufrmOperationMain.h"
#include "simulation/security/SecurityArt.h"

namespace secsuite {

QPointer<QWidget>& RememberedSafe()
{
    // A function-local static QPointer, which becomes null by itself when the remembered screen is
    // destroyed.
    static QPointer<QWidget> w;
    return w;
}

QPointer<QWidget>& RememberedSd()
{
    static QPointer<QWidget> w;
    return w;
}

namespace {
// The interval in milliseconds. A change affects only timers started after it, because SwitchTimer
// reads the value when it starts a timer.
int g_scanInterval = 5000;
} // namespace

int ScanInterval() { return g_scanInterval; }
void SetScanInterval(int ms) { g_scanInterval = ms; }

} // namespace secsuite

namespace {

const QRect kSafeClose(862, 0, 33, 25);
const QRect kSdMin(550, 0, 37, 21);
const QRect kSdClose(587, 0, 47, 21);
const QSize kSdSize(642, 479);

// The screen of class T, created (not shown) when it does not exist yet.
template <class T> T* ensure()
{
    // Reuses the existing screen of the class; otherwise it creates one through sim::Recreate.
    if (T* w = sim::Ref<T>().data())
        return w;
    return sim::Recreate<T>();
}

// A fresh screen of class T in place of an existing one, not shown.
template <class T> void replaceIfExists()
{
    // Creates nothing when no screen of the class exists yet.
    if (sim::Ref<T>())
        sim::Recreate<T>();
}

void hideTaskButton(bool safe)
{
    // The safe screens hide btn1 and the sd screens hide btn360sd. Nothing happens when there is
    // no desktop.
    if (TfrmOperationMain* desk = sim::Ref<TfrmOperationMain>().data())
        desk->SetTaskButtonVisible(safe ? desk->btn1 : desk->btn360sd, false);
}

// "switch on its timer, show it, remember it" of the next screen of the check.
template <class T> void takeOver()
{
    // The next screen's timer is started before it is shown. Its own non-spontaneous hide later
    // stops the timer through hideEvent.
    T* next = ensure<T>();
    next->SwitchTimer(true);
    next->show();
    next->raise();
    secsuite::RememberedSafe() = next;
}

// The close hot spot of a "360安全卫士" screen.
THotSpot* safeClose(Tfrm360salfBase* screen, const QRect& rect)
{
    THotSpot* spot = screen->AddHotSpot("lblClose", rect);
    // Closing hides the desktop's task button for the safe sequence as well as the screen.
    QObject::connect(spot, &THotSpot::clicked, screen, [screen] {
        screen->close();
        hideTaskButton(true);
    });
    return spot;
}

// The minimise and close hot spots of a "360杀毒" screen.
void sdCaption(Tfrm360salfBase* screen, const QRect& minRect, const QRect& closeRect, THotSpot*& min,
               THotSpot*& close)
{
    min = screen->AddHotSpot("lblMin", minRect);
    close = screen->AddHotSpot("lblClose", closeRect);
    QObject::connect(min, &THotSpot::clicked, screen, [screen] {
        // The screen is remembered before it closes, and its task button stays visible, unlike
        // with the close hot spot.
        secsuite::RememberedSd() = screen;
        screen->close();
    });
    QObject::connect(close, &THotSpot::clicked, screen, [screen] {
        screen->close();
        hideTaskButton(false);
    });
}

} // namespace

// ---- base ----------------------------------------------------------------------------

Tfrm360salfBase::Tfrm360salfBase(QWidget* parent, const QSize& size) : TPictureWindow(parent, size, true) { }

void Tfrm360salfBase::addScanTimer()
{
    // Only the timed screens call this. On the others, tmrScan stays null and SwitchTimer returns
    // early.
    tmrScan = new QTimer(this);
    tmrScan->setObjectName(QStringLiteral("tmrScan"));
}

void Tfrm360salfBase::SwitchTimer(bool on)
{
    if (!tmrScan)
        return;
    if (on)
        tmrScan->start(secsuite::ScanInterval());
    else
        tmrScan->stop();
}

void Tfrm360salfBase::hideEvent(QHideEvent* e)
{
    TPictureWindow::hideEvent(e);
    // Only hides caused by the program, such as close() or hide(), stop the timer. A hide from the
    // window system, such as minimising, leaves the scan running.
    if (!e->spontaneous())
        SwitchTimer(false);
}

// ---- 360安全卫士 ---------------------------------------------------------------------

Tfrm360safe1::Tfrm360safe1(QWidget* parent) : Tfrm360salfBase(parent)
{
    setObjectName(QStringLiteral("frm360safe1"));
    setWindowTitle(QStringLiteral("360安全卫士"));
    SetPicture(secart::SafeScreen(1));
    Draggable = true;
    lblStart = AddHotSpot("lblStart", QRect(208, 304, 297, 121), true);
    connect(lblStart, &THotSpot::clicked, this, &Tfrm360safe1::lblStartClick);
    lblClose = safeClose(this, QRect(864, 0, 33, 25));
}

void Tfrm360safe1::showEvent(QShowEvent* e)
{
    Tfrm360salfBase::showEvent(e);
    if (e->spontaneous())
        return;
    // Each show caused by the program pre-creates screens 2 to 7 when they are missing, so later
    // takeOver calls reuse them instead of building them.
    ensure<Tfrm360safe2>();
    ensure<Tfrm360safe3>();
    ensure<Tfrm360safe4>();
    ensure<Tfrm360safe5>();
    ensure<Tfrm360safe6>();
    ensure<Tfrm360safe7>();
}

void Tfrm360safe1::lblStartClick()
{
    // The next screen is shown before this one closes, so there is no moment without a visible
    // screen.
    takeOver<Tfrm360safe2>();
    close();
}

Tfrm360safe2::Tfrm360safe2(QWidget* parent) : Tfrm360salfBase(parent)
{
    setObjectName(QStringLiteral("frm360safe2"));
    setWindowTitle(QStringLiteral("360安全卫士"));
    SetPicture(secart::SafeScreen(2));
    addScanTimer();
    connect(tmrScan, &QTimer::timeout, this, &Tfrm360safe2::tmrScanTimer);
    lblClose = safeClose(this, kSafeClose);
}

void Tfrm360safe2::tmrScanTimer()
{
    takeOver<Tfrm360safe3>();
    // The handler stops its own timer, so each screen moves exactly one step per timeout.
    SwitchTimer(false);
    close();
}

Tfrm360safe3::Tfrm360safe3(QWidget* parent) : Tfrm360salfBase(parent)
{
    setObjectName(QStringLiteral("frm360safe3"));
    setWindowTitle(QStringLiteral("360安全卫士"));
    SetPicture(secart::SafeScreen(3));
    addScanTimer();
    connect(tmrScan, &QTimer::timeout, this, &Tfrm360safe3::tmrScanTimer);
    lblClose = safeClose(this, kSafeClose);
}

void Tfrm360safe3::tmrScanTimer()
{
    // sim::Open is used instead of takeOver, so no timer is switched on. Tfrm360safe4 has none and
    // advances only through its Repair and Clean hot spots.
    secsuite::RememberedSafe() = sim::Open<Tfrm360safe4>();
    SwitchTimer(false);
    close();
}

Tfrm360safe4::Tfrm360safe4(QWidget* parent) : Tfrm360salfBase(parent)
{
    setObjectName(QStringLiteral("frm360safe4"));
    setWindowTitle(QStringLiteral("360安全卫士"));
    SetPicture(secart::SafeScreen(4));
    Draggable = true;
    // Repair and Clean share one handler and lead to the same next screen.
    lblRepair = AddHotSpot("lblRepair", QRect(528, 128, 113, 73), true);
    lblClean = AddHotSpot("lblClean", QRect(528, 256, 113, 73), true);
    connect(lblRepair, &THotSpot::clicked, this, &Tfrm360safe4::lblActionClick);
    connect(lblClean, &THotSpot::clicked, this, &Tfrm360safe4::lblActionClick);
    lblClose = safeClose(this, kSafeClose);
}

void Tfrm360safe4::lblActionClick()
{
    takeOver<Tfrm360safe5>();
    close();
}

Tfrm360safe5::Tfrm360safe5(QWidget* parent) : Tfrm360salfBase(parent)
{
    setObjectName(QStringLiteral("frm360safe5"));
    setWindowTitle(QStringLiteral("360安全卫士"));
    SetPicture(secart::SafeScreen(5));
    addScanTimer();
    connect(tmrScan, &QTimer::timeout, this, &Tfrm360safe5::tmrScanTimer);
    lblClose = safeClose(this, kSafeClose);
}

void Tfrm360safe5::tmrScanTimer()
{
    takeOver<Tfrm360safe6>();
    SwitchTimer(false);
    close();
}

Tfrm360safe6::Tfrm360safe6(QWidget* parent) : Tfrm360salfBase(parent)
{
    setObjectName(QStringLiteral("frm360safe6"));
    setWindowTitle(QStringLiteral("360安全卫士"));
    SetPicture(secart::SafeScreen(6));
    addScanTimer();
    connect(tmrScan, &QTimer::timeout, this, &Tfrm360safe6::tmrScanTimer);
    lblClose = safeClose(this, kSafeClose);
}

void Tfrm360safe6::tmrScanTimer()
{
    // Like step 3, this uses sim::Open. Tfrm360safe7 has no timer, so the sequence ends here.
    secsuite::RememberedSafe() = sim::Open<Tfrm360safe7>();
    SwitchTimer(false);
    close();
}

Tfrm360safe7::Tfrm360safe7(QWidget* parent) : Tfrm360salfBase(parent)
{
    setObjectName(QStringLiteral("frm360safe7"));
    setWindowTitle(QStringLiteral("360安全卫士"));
    SetPicture(secart::SafeScreen(7));
    lblClose = safeClose(this, kSafeClose);
}

void Tfrm360safe7::showEvent(QShowEvent* e)
{
    Tfrm360salfBase::showEvent(e);
    // Sets slot 20 to "1" on every show caused by the program, including repeated ones.
    if (!e->spontaneous())
        sim::SetSlot(20, QStringLiteral("1"));
}

// ---- 360杀毒 -------------------------------------------------------------------------

Tfrm360sd1::Tfrm360sd1(QWidget* parent) : Tfrm360salfBase(parent, QSize(500, 374))
{
    setObjectName(QStringLiteral("frm360sd1"));
    setWindowTitle(QStringLiteral("360杀毒"));
    SetPicture(secart::SdScreen(1));
    lblStart = AddHotSpot("lblStart", QRect(40, 128, 137, 129), true);
    sdCaption(this, QRect(419, 0, 37, 21), QRect(456, 0, 41, 21), lblMin, lblClose);
    connect(lblStart, &THotSpot::clicked, this, [this] {
        // The opened sd2 screen is remembered before this screen closes.
        secsuite::RememberedSd() = sim::Open<Tfrm360sd2>();
        close();
    });
}

void Tfrm360sd1::showEvent(QShowEvent* e)
{
    Tfrm360salfBase::showEvent(e);
    if (e->spontaneous())
        return;
    // Each show caused by the program rebuilds sd2 and sd3, but only when they exist, so the next
    // run uses new instances.
    replaceIfExists<Tfrm360sd2>();
    replaceIfExists<Tfrm360sd3>();
}

Tfrm360sd2::Tfrm360sd2(QWidget* parent) : Tfrm360salfBase(parent, kSdSize)
{
    setObjectName(QStringLiteral("frm360sd2"));
    setWindowTitle(QStringLiteral("360杀毒"));
    SetPicture(secart::SdScreen(2));
    lblProcess = AddHotSpot("lblProcess", QRect(424, 432, 89, 27));
    lblLater = AddHotSpot("lblLater", QRect(526, 432, 89, 27));
    sdCaption(this, kSdMin, kSdClose, lblMin, lblClose);
    // Only "lblProcess" leads on; lblLater has no handler here.
    connect(lblProcess, &THotSpot::clicked, this, [this] {
        secsuite::RememberedSd() = sim::Open<Tfrm360sd3>();
        close();
    });
}

Tfrm360sd3::Tfrm360sd3(QWidget* parent) : Tfrm360salfBase(parent, kSdSize)
{
    setObjectName(QStringLiteral("frm360sd3"));
    setWindowTitle(QStringLiteral("360杀毒"));
    SetPicture(secart::SdScreen(3));
    sdCaption(this, kSdMin, kSdClose, lblMin, lblClose);
}

void Tfrm360sd3::showEvent(QShowEvent* e)
{
    Tfrm360salfBase::showEvent(e);
    // Sets slot 27 to "1" on every show caused by the program of the last sd screen.
    if (!e->spontaneous())
        sim::SetSlot(27, QStringLiteral("1"));
}
