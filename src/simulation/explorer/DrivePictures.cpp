/*
 * Builds My Computer's drive pictures from the artwork of ExplorerArt. DriveOverviewPicture draws
 * one overview tile: a 48-pixel DiskPicture with the drive name and "本地磁盘" beside it. DiskListIcon
 * places a FileIcon on a canvas of the size that each list presentation uses.
 */
#include "simulation/explorer/DrivePictures.h"

#include <QPainter>

#include "simulation/desktop/SimArt.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/explorer/ExplorerArt.h"

namespace explorerart {

QPixmap DriveOverviewPicture(const QString& name, bool disabled)
{
    QPixmap pm = simart::Canvas(QSize(200, 52));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.drawPixmap(4, 2, DiskPicture(48, disabled));
    p.setFont(sim::SongFont(12));
    // Only the disk and the name turn grey when disabled; the "本地磁盘" caption below is always the
    // same grey.
    p.setPen(disabled ? QColor(150, 150, 150) : QColor(0, 0, 0));
    p.drawText(QRect(58, 6, 140, 20), Qt::AlignVCenter | Qt::AlignLeft, name);
    p.setPen(QColor(120, 120, 120));
    p.drawText(QRect(58, 26, 140, 20), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("本地磁盘"));
    return pm;
}

QIcon DiskListIcon(win::FileIconKind kind, int view)
{
    // Any view other than 1 or 2, including 0 or negative values, falls to the plain 16 x 16 icon.
    switch (view) {
    case 1: {
        // A thumbnail: the icon in a white frame of the 101 x 100 image list.
        QPixmap pm = simart::Canvas(QSize(101, 100));
        pm.fill(Qt::white);
        QPainter p(&pm);
        p.setPen(QColor(200, 200, 200));
        // With a 1-pixel pen, a 100 x 99 rectangle outlines the whole 101 x 100 canvas.
        p.drawRect(0, 0, 100, 99);
        p.drawPixmap(18, 18, FileIcon(kind, 64));
        return QIcon(pm);
    }
    case 2: {
        QPixmap pm = simart::Canvas(QSize(51, 53));
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.drawPixmap(1, 2, FileIcon(kind, 48));
        return QIcon(pm);
    }
    default:
        return QIcon(FileIcon(kind, 16));
    }
}

} // namespace explorerart
