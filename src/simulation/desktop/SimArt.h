#pragma once
// Pictures of the simulated desktop and dialogs, drawn for this program in a flat
// style: the icon column of the desktop, the full recycle bin, the taskbar and menu
// icons, and the zone picture of the Internet options.
#include <QColor>
#include <QPixmap>
#include <QRect>

namespace simart {

inline const QColor kDesktopBlue(0, 78, 152);

// An empty picture of a size in window units, with as many pixels as the screen shows
// for it (its device pixel ratio is the screen's). Drawn with a painter in window units,
// a picture stays sharp on a scaled screen (125 %, 150 %, 200 %), where a picture of
// one pixel per unit would be stretched and blurred.
QPixmap Canvas(const QSize& size);

enum class Icon {
    Computer,
    Network,
    RecycleEmpty,
    RecycleFull,
    Browser,
    Server,
    StartFlag,
    Tray,
    Drive,
    Folder,
    Settings,
    Document,
    Search,
    Help,
    Run,
    Power,
    Logoff,
    Shield,
    Update,
    Internet,
    Intranet,
    Trusted,
    Restricted
};

// One icon of the given size (square).
QPixmap DrawIcon(Icon icon, int size = 32);

// The icon column: 97 pixels wide, `height` high, desktop blue, with 我的电脑,
// 网上邻居, 回收站 (empty), Internet Explorer and IIS under the hot spots.
QPixmap IconColumn(int height);

// The full recycle bin drawn over the column at (0, 148), 60 x 64.
QPixmap FullRecycleBin();

// The zones picture of the security page, and the rectangles of its four zones
// (Internet, local intranet, trusted sites, restricted sites) in it.
QSize ZonesPictureSize();
QRect ZoneRect(int zone);
QPixmap ZonesPicture(int selectedZone);

} // namespace simart
