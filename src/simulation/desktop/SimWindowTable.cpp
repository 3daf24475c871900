// The simulated window classes of the program, one row each: the class, its opener,
// whether a visible window of it keeps the desktop's exit button disabled, and what
// CloseOperationWindows does with it. CloseOperationWindows closes the windows of the
// Close rows first, then destroys those of the Destroy rows, each in the order below.
// A new simulated window is one row here (see CONTRIBUTING.md).
#include "simulation/desktop/SimWindows.h"

#include "simulation/controlpanel/ufrmAddPrint.h"
#include "simulation/controlpanel/ufrmControlForm.h"
#include "simulation/controlpanel/ufrmMouseSet.h"
#include "simulation/controlpanel/ufrmTimeandDate.h"
#include "simulation/controlpanel/ufrmWindowsmenu.h"
#include "simulation/controlpanel/ufrmtoolbar.h"
#include "simulation/desktop/ufrmOperationMain.h"
#include "simulation/explorer/ufrmMyCP.h"
#include "simulation/explorer/ufrmMydocumentProperty.h"
#include "simulation/explorer/ufrmRcyEandC.h"
#include "simulation/explorer/ufrmRecy.h"
#include "simulation/explorer/ufrmproperty.h"
#include "simulation/ieset/ufrmAddSafeWeb.h"
#include "simulation/ieset/ufrmAddUnSafeWeb.h"
#include "simulation/ieset/ufrmIESet.h"
#include "simulation/ieset/ufrmLanSet.h"
#include "simulation/iis/ufrmIIS.h"
#include "simulation/iis/ufrmIISAppConfig.h"
#include "simulation/iis/ufrmIISGuide.h"
#include "simulation/iis/ufrmIISProperty.h"
#include "simulation/iis/ufrmIdentityValidate.h"
#include "simulation/network/NetworkWindows.h"
#include "simulation/network/ufrmFTP.h"
#include "simulation/network/ufrmIP.h"
#include "simulation/network/ufrmIPProperty.h"
#include "simulation/network/ufrmIPSet.h"
#include "simulation/security/ufrm360safe.h"
#include "simulation/system/ufrmSystemInfo.h"
#include "simulation/system/ufrmSystemProperty.h"

namespace sim {

namespace {

template <class T> WindowClass row(const char* name, Opener open, TExitRule exit, TCloseRule close)
{
    return {QString::fromLatin1(name), [] { return static_cast<QWidget*>(Ref<T>().data()); }, std::move(open),
            exit, close};
}

// Destroy-create-show, centred on the screen.
template <class T> QWidget* openCentred(const OpenOptions& options)
{
    ShowWindow(Recreate<T>(), options, true);
    return Ref<T>().data(); // gone already when shown modally
}

// The plain destroy-create-show opener.
template <class T> QWidget* open(const OpenOptions& options) { return Open<T>(options); }

// The name column is the class's own name.
#define WINDOW(T, ...) row<T>(#T, __VA_ARGS__)

constexpr auto Blocks = TExitRule::Blocks;
constexpr auto Allows = TExitRule::Allows;
constexpr auto Keep = TCloseRule::Keep;
constexpr auto Close = TCloseRule::Close;
constexpr auto Destroy = TCloseRule::Destroy;

} // namespace

const QVector<WindowClass>& WindowClassTable()
{
    static const QVector<WindowClass> table{
        // The desktop itself, and the dialogs that only their owner opens.
        WINDOW(TfrmOperationMain, nullptr, Allows, Keep),
        WINDOW(TfrmLanSet, nullptr, Allows, Keep),
        WINDOW(TfrmAddSafeWeb, nullptr, Allows, Keep),
        WINDOW(TfrmAddUnSafeWeb, nullptr, Allows, Keep),
        WINDOW(TfrmIISGuide, nullptr, Allows, Keep),
        WINDOW(TfrmIISProperty, nullptr, Allows, Keep),
        WINDOW(TfrmIISAppConfig, nullptr, Allows, Keep),
        WINDOW(TfrmIdentityValidate, nullptr, Allows, Keep),
        // Each opening replaces the window by a fresh one, centred; the browser options
        // and the recycle bin's property sheet stay on top, the latter never modal.
        WINDOW(TfrmIIS, openCentred<TfrmIIS>, Blocks, Keep),
        WINDOW(
            TfrmIESet,
            [](OpenOptions o) -> QWidget* {
                o.stayOnTop = true;
                return openCentred<TfrmIESet>(o);
            },
            Blocks, Keep),
        // The network windows: every opening of a property sheet adds one more window,
        // kept by the desktop; CloseOperationWindows only closes them.
        WINDOW(TfrmIP, openCentred<TfrmIP>, Blocks, Close),
        WINDOW(TfrmIPProperty, net::OpenOwned<TfrmIPProperty>, Blocks, Close),
        WINDOW(TfrmIPSet, net::OpenOwned<TfrmIPSet>, Blocks, Close),
        WINDOW(TfrmFTP, TfrmFTP::OpenFromDesktop, Blocks, Keep),
        // My Computer and Explorer; the drive and My Documents property sheets.
        WINDOW(TfrmExplorer, TfrmExplorer::OpenFromDesktop, Blocks, Keep),
        WINDOW(
            Tfrmproperty,
            [](const OpenOptions& o) -> QWidget* {
                return Tfrmproperty::ShowDrive(o.verb == QLatin1String("D") ? QLatin1Char('D')
                                                                            : QLatin1Char('C'));
            },
            Allows, Keep),
        WINDOW(
            TfrmMydocumentProperty,
            [](const OpenOptions&) -> QWidget* { return TfrmMydocumentProperty::ShowProperties(); }, Allows,
            Keep),
        // The windows CloseOperationWindows destroys, in its order.
        WINDOW(TfrmRcyEandC, TfrmRcyEandC::OpenFromDesktop, Blocks, Destroy),
        WINDOW(TfrmMyCP, TfrmMyCP::OpenFromDesktop, Blocks, Destroy),
        WINDOW(
            TfrmRecy,
            [](const OpenOptions&) -> QWidget* {
                return openCentred<TfrmRecy>(OpenOptions{true, false, {}});
            },
            Blocks, Destroy),
        WINDOW(TfrmWindowsmenu, open<TfrmWindowsmenu>, Blocks, Destroy),
        WINDOW(TfrmTimeandDate, open<TfrmTimeandDate>, Blocks, Destroy),
        WINDOW(Tfrmtoolbar, open<Tfrmtoolbar>, Blocks, Destroy),
        WINDOW(TfrmSystemInfo, open<TfrmSystemInfo>, Blocks, Destroy),
        WINDOW(TfrmSystemProperty, open<TfrmSystemProperty>, Blocks, Destroy),
        WINDOW(TfrmControlForm, open<TfrmControlForm>, Blocks, Destroy),
        WINDOW(TfrmMouseSet, open<TfrmMouseSet>, Blocks, Destroy),
        WINDOW(TfrmAddPrint, open<TfrmAddPrint>, Blocks, Destroy),
        WINDOW(TfrmRegPrint2, open<TfrmRegPrint2>, Blocks, Destroy),
        WINDOW(TfrmRegPrint3, open<TfrmRegPrint3>, Blocks, Destroy),
        WINDOW(TfrmRegPrint4, open<TfrmRegPrint4>, Blocks, Destroy),
        WINDOW(TfrmRegPrint5, open<TfrmRegPrint5>, Blocks, Destroy),
        WINDOW(TfrmRegPrint6, open<TfrmRegPrint6>, Blocks, Destroy),
        WINDOW(TfrmRegPrintOK, open<TfrmRegPrintOK>, Blocks, Destroy),
        WINDOW(TfrmRegPrintSuccess, open<TfrmRegPrintSuccess>, Blocks, Destroy),
        WINDOW(TfrmNewRegPrint, open<TfrmNewRegPrint>, Blocks, Destroy),
        WINDOW(Tfrm360safe1, open<Tfrm360safe1>, Blocks, Destroy),
        WINDOW(Tfrm360safe2, open<Tfrm360safe2>, Blocks, Destroy),
        WINDOW(Tfrm360safe3, open<Tfrm360safe3>, Blocks, Destroy),
        WINDOW(Tfrm360safe4, open<Tfrm360safe4>, Blocks, Destroy),
        WINDOW(Tfrm360safe5, open<Tfrm360safe5>, Blocks, Destroy),
        WINDOW(Tfrm360safe6, open<Tfrm360safe6>, Blocks, Destroy),
        WINDOW(Tfrm360safe7, open<Tfrm360safe7>, Blocks, Destroy),
        WINDOW(Tfrm360sd1, open<Tfrm360sd1>, Blocks, Destroy),
        WINDOW(Tfrm360sd2, open<Tfrm360sd2>, Blocks, Destroy),
        WINDOW(Tfrm360sd3, open<Tfrm360sd3>, Blocks, Destroy),
        // The device manager, opened from the system properties.
        WINDOW(TfrmManagementConsole, open<TfrmManagementConsole>, Allows, Keep),
    };
    return table;
}

#undef WINDOW

} // namespace sim
