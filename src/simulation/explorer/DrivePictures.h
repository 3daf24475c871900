#pragma once
// The pictures My Computer paints for its drives: a drive of the overview, and the
// icons of the drive list in each of its presentations.
#include <QIcon>
#include <QPixmap>
#include <QString>

#include "platform/WinFileInfo.h"

namespace explorerart {

// One drive of the overview: the disk and, beside it, its name and "本地磁盘", greyed
// where `disabled`.
QPixmap DriveOverviewPicture(const QString& name, bool disabled);

// The icon of a drive list row of the kind in presentation `view` (1 thumbnails,
// 2 tiles, 3..5 the 16 x 16 icon).
QIcon DiskListIcon(win::FileIconKind kind, int view);

} // namespace explorerart
