/*
 * Paints the fixed artwork of the simulated Explorer with QPainter on canvases from
 * simart::Canvas: file-type icons, toolbar icons, a disk, and whole static panes such as the task
 * strip, a drive's property sheet, the My Documents view and pages, and the recycle bin's side
 * panes. The icon routines give every coordinate as a fraction of the side s, so one routine
 * serves 16, 32, 48 or 64 pixels. The helpers in the anonymous namespace share that convention and
 * only draw into the painter they are handed. Each public function returns a new pixmap and keeps
 * no state, and all texts and figures are fixed.
 */
#include "simulation/explorer/ExplorerArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "simulation/desktop/SimArt.h"
#include "simulation/desktop/SimWindows.h"

namespace explorerart {

namespace {

using win::FileIconKind;

// A sheet of paper with a folded corner and a coloured band for its kind.
void drawSheet(QPainter& p, qreal s, const QColor& band, const QString& glyph)
{
    // The outline runs clockwise from the top left, and its top-right corner is cut on the
    // diagonal from (0.62, 0.06) to (0.82, 0.26); the triangle filled just after covers that cut
    // to look like the folded flap.
    QPainterPath sheet;
    sheet.moveTo(s * 0.18, s * 0.06);
    sheet.lineTo(s * 0.62, s * 0.06);
    sheet.lineTo(s * 0.82, s * 0.26);
    sheet.lineTo(s * 0.82, s * 0.94);
    sheet.lineTo(s * 0.18, s * 0.94);
    sheet.closeSubpath();
    // The pen width is clamped at 1 so that small icons keep a visible edge: at s = 16, 0.03 * s
    // is 0.48 and becomes 1, while at s = 64 it is 1.92.
    p.setPen(QPen(QColor(150, 160, 175), qMax(1.0, s * 0.03)));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(215, 222, 232));
    p.drawPolygon(
        QPolygonF({QPointF(s * 0.62, s * 0.06), QPointF(s * 0.62, s * 0.26), QPointF(s * 0.82, s * 0.26)}));
    // A default-constructed QColor is invalid, so callers that pass QColor() get a bare sheet and
    // then draw their own mark on it (text lines, picture, note or link arrow).
    if (!band.isValid())
        return;
    p.setBrush(band);
    p.drawRoundedRect(QRectF(s * 0.08, s * 0.48, s * 0.56, s * 0.34), s * 0.05, s * 0.05);
    // The letters are skipped when the glyph is empty or the side is under 14 pixels. The font
    // size is at least 6: at s = 16, int(3.84) = 3 is raised to 6, and at s = 48 it is 11.
    if (glyph.isEmpty() || s < 14)
        return;
    QFont f = sim::SongFont(qMax(6, int(s * 0.24)), true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(s * 0.08, s * 0.48, s * 0.56, s * 0.34), Qt::AlignCenter, glyph);
}

void drawLines(QPainter& p, qreal s)
{
    p.setPen(QPen(QColor(140, 150, 165), qMax(1.0, s * 0.03)));
    // Four ruled lines at 36, 48, 60 and 72 percent of the height, inset to 28..72 percent of the
    // width, stand for text on the sheet.
    for (qreal y : {0.36, 0.48, 0.60, 0.72})
        p.drawLine(QPointF(s * 0.28, s * y), QPointF(s * 0.72, s * y));
}

// Order matters because each fill overlaps the last. The darker tab is painted first and the body
// over its lower half, so only the tab's top shows. The light strip comes last, across the body.
void drawFolder(QPainter& p, qreal s)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 180, 60));
    p.drawRoundedRect(QRectF(s * 0.06, s * 0.18, s * 0.36, s * 0.16), s * 0.04, s * 0.04);
    p.setBrush(QColor(250, 205, 90));
    p.drawRoundedRect(QRectF(s * 0.06, s * 0.26, s * 0.88, s * 0.60), s * 0.05, s * 0.05);
    p.setBrush(QColor(255, 225, 130));
    p.drawRect(QRectF(s * 0.06, s * 0.36, s * 0.88, s * 0.05));
}

// A grey frame, a coloured title band over its top 0.14 s, and a white client area inset inside
// it; used for the Application icon.
void drawWindowGlyph(QPainter& p, qreal s, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(205, 212, 222));
    p.drawRoundedRect(QRectF(s * 0.08, s * 0.14, s * 0.84, s * 0.72), s * 0.06, s * 0.06);
    p.setBrush(c);
    p.drawRect(QRectF(s * 0.08, s * 0.14, s * 0.84, s * 0.14));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(s * 0.14, s * 0.34, s * 0.72, s * 0.46));
}

// The edge of a pie slice for a share 0..1 of the circle, starting at 0 degrees.
void drawPie(QPainter& p, const QRectF& r, qreal usedShare)
{
    // The whole ellipse is painted in the free-space colour first, and the used slice is then laid
    // over it. QPainter::drawPie takes angles in sixteenths of a degree, counter-clockwise from
    // three o'clock, hence the factor 360 * 16.
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(220, 60, 200));
    p.drawEllipse(r);
    p.setBrush(QColor(40, 80, 220));
    p.drawPie(r, 0, int(usedShare * 360 * 16));
}

void frameAndTitle(QPainter& p, QSize size)
{
    // The border rectangle is one pixel narrower and shorter than the size so that the 1-pixel
    // outline stays inside the pixmap. Only the background and the border are drawn here.
    p.fillRect(QRect(QPoint(0, 0), size), QColor(241, 239, 226));
    p.setPen(QColor(160, 160, 150));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
}

} // namespace

QPixmap FileIcon(win::FileIconKind kind, int size)
{
    // The canvas is cleared to transparent so that only the drawn shape shows when the icon lies
    // on a list or view background.
    QPixmap pm = simart::Canvas(QSize(size, size));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // Generic and any kind without a case of its own fall to the default, a bare sheet. Office,
    // PDF, help and web kinds differ only in the band colour and letters passed to drawSheet.
    switch (kind) {
    case FileIconKind::Folder:
        drawFolder(p, s);
        break;
    case FileIconKind::Text:
        drawSheet(p, s, QColor(), {});
        drawLines(p, s);
        break;
    // A small landscape on a bare sheet: a blue sky rectangle, a green triangular hill rising from
    // its bottom edge, and a yellow sun at its upper right.
    case FileIconKind::Image: {
        drawSheet(p, s, QColor(), {});
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 190, 240));
        p.drawRect(QRectF(s * 0.26, s * 0.36, s * 0.48, s * 0.40));
        p.setBrush(QColor(70, 160, 80));
        p.drawPolygon(QPolygonF(
            {QPointF(s * 0.26, s * 0.76), QPointF(s * 0.44, s * 0.50), QPointF(s * 0.60, s * 0.76)}));
        p.setBrush(QColor(250, 210, 60));
        p.drawEllipse(QRectF(s * 0.56, s * 0.40, s * 0.10, s * 0.10));
        break;
    }
    case FileIconKind::Word:
        drawSheet(p, s, QColor(40, 90, 190), QStringLiteral("W"));
        break;
    case FileIconKind::Excel:
        drawSheet(p, s, QColor(30, 130, 70), QStringLiteral("X"));
        break;
    case FileIconKind::PowerPoint:
        drawSheet(p, s, QColor(210, 90, 40), QStringLiteral("P"));
        break;
    case FileIconKind::Access:
        drawSheet(p, s, QColor(160, 40, 60), QStringLiteral("A"));
        break;
    case FileIconKind::Pdf:
        drawSheet(p, s, QColor(200, 30, 30), QStringLiteral("PDF"));
        break;
    case FileIconKind::Help:
        drawSheet(p, s, QColor(90, 110, 170), QStringLiteral("?"));
        break;
    case FileIconKind::Web:
        drawSheet(p, s, QColor(40, 140, 220), QStringLiteral("e"));
        break;
    // Three book spines, 0.22 s wide, placed 0.24 s apart from 0.14 s, so the last ends at 0.84 s.
    // A brown strap is drawn over all three afterwards.
    case FileIconKind::Archive: {
        p.setPen(Qt::NoPen);
        const QColor books[] = {QColor(150, 60, 160), QColor(60, 120, 200), QColor(60, 160, 90)};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(books[i]);
            p.drawRoundedRect(QRectF(s * (0.14 + 0.24 * i), s * 0.14, s * 0.22, s * 0.74), s * 0.03,
                              s * 0.03);
        }
        p.setBrush(QColor(120, 90, 60));
        p.drawRect(QRectF(s * 0.10, s * 0.44, s * 0.80, s * 0.12));
        break;
    }
    // A musical note on a sheet: a vertical stem, a short flag slanting down to the right from its
    // top, and an oval head at the stem's foot.
    case FileIconKind::Audio: {
        drawSheet(p, s, QColor(), {});
        p.setPen(QPen(QColor(60, 90, 170), qMax(1.0, s * 0.06), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.56, s * 0.30), QPointF(s * 0.56, s * 0.70));
        p.drawLine(QPointF(s * 0.56, s * 0.30), QPointF(s * 0.68, s * 0.38));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 90, 170));
        p.drawEllipse(QRectF(s * 0.38, s * 0.62, s * 0.20, s * 0.14));
        break;
    }
    // A film frame: a dark rounded body with four white sprocket holes along the top and four
    // along the bottom, 0.20 s apart, and a yellow play triangle in the middle.
    case FileIconKind::Video: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 60, 70));
        p.drawRoundedRect(QRectF(s * 0.08, s * 0.18, s * 0.84, s * 0.64), s * 0.06, s * 0.06);
        p.setBrush(Qt::white);
        for (int i = 0; i < 4; ++i) {
            p.drawRect(QRectF(s * (0.14 + 0.20 * i), s * 0.22, s * 0.10, s * 0.06));
            p.drawRect(QRectF(s * (0.14 + 0.20 * i), s * 0.72, s * 0.10, s * 0.06));
        }
        p.setBrush(QColor(240, 180, 40));
        p.drawPolygon(QPolygonF(
            {QPointF(s * 0.42, s * 0.36), QPointF(s * 0.62, s * 0.50), QPointF(s * 0.42, s * 0.64)}));
        break;
    }
    case FileIconKind::Application:
        drawWindowGlyph(p, s, QColor(40, 100, 200));
        break;
    // The shaft runs from the lower left up to (0.62, 0.44). The two short strokes from that
    // point, one leftward and one downward, form the head of an arrow pointing up and right.
    case FileIconKind::Link:
        drawSheet(p, s, QColor(), {});
        p.setPen(QPen(QColor(40, 100, 200), qMax(1.0, s * 0.07), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.34, s * 0.72), QPointF(s * 0.62, s * 0.44));
        p.drawLine(QPointF(s * 0.62, s * 0.44), QPointF(s * 0.46, s * 0.44));
        p.drawLine(QPointF(s * 0.62, s * 0.44), QPointF(s * 0.62, s * 0.60));
        break;
    case FileIconKind::Generic:
    default:
        drawSheet(p, s, QColor(), {});
        break;
    }
    return pm;
}

// Toolbar pictures for the Explorer tools. The canvas is cleared first, so a Tool value without a
// case below comes back as a fully transparent pixmap.
QPixmap ToolIcon(Tool tool, int size)
{
    QPixmap pm = simart::Canvas(QSize(size, size));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // The sign d mirrors the arrow about the centre cx. For Forward (d = 1) the tip is at cx +
    // 0.24 s = 0.74 s and the tail at 0.26 s. For Back (d = -1) the tip moves to 0.26 s.
    auto arrow = [&](const QColor& c, bool right) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88));
        p.setBrush(Qt::white);
        const qreal d = right ? 1 : -1;
        const qreal cx = s * 0.5;
        p.drawPolygon(QPolygonF({QPointF(cx + d * s * 0.24, s * 0.5), QPointF(cx - d * s * 0.02, s * 0.26),
                                 QPointF(cx - d * s * 0.02, s * 0.40), QPointF(cx - d * s * 0.24, s * 0.40),
                                 QPointF(cx - d * s * 0.24, s * 0.60), QPointF(cx - d * s * 0.02, s * 0.60),
                                 QPointF(cx - d * s * 0.02, s * 0.74)}));
    };
    switch (tool) {
    case Tool::Back:
        arrow(QColor(60, 160, 70), false);
        break;
    case Tool::Forward:
        arrow(QColor(60, 160, 70), true);
        break;
    // The Up tool reuses the folder shape and draws over it a green arrow whose shaft rises from
    // 0.78 s to 0.40 s, with two strokes forming the head.
    case Tool::Up:
        drawFolder(p, s);
        p.setPen(QPen(QColor(40, 120, 50), s * 0.10, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.5, s * 0.78), QPointF(s * 0.5, s * 0.40));
        p.drawLine(QPointF(s * 0.5, s * 0.40), QPointF(s * 0.36, s * 0.54));
        p.drawLine(QPointF(s * 0.5, s * 0.40), QPointF(s * 0.64, s * 0.54));
        break;
    case Tool::Search:
        p.setPen(QPen(QColor(60, 90, 150), s * 0.10));
        p.setBrush(QColor(200, 225, 250));
        p.drawEllipse(QRectF(s * 0.12, s * 0.12, s * 0.50, s * 0.50));
        p.setPen(QPen(QColor(120, 80, 40), s * 0.14, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.58, s * 0.58), QPointF(s * 0.86, s * 0.86));
        break;
    case Tool::Folders:
        drawFolder(p, s);
        break;
    // A 2 x 2 grid: i % 2 picks the column and the colour, and i / 2 picks the row. For i = 3 the
    // square sits at (0.52 s, 0.52 s) and is blue, like every square of the right column.
    case Tool::Views:
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) {
            p.setBrush(i % 2 ? QColor(60, 120, 200) : QColor(250, 190, 60));
            p.drawRect(QRectF(s * (0.12 + 0.40 * (i % 2)), s * (0.12 + 0.40 * (i / 2)), s * 0.34, s * 0.34));
        }
        break;
    }
    return pm;
}

// The disk body is painted twice. First comes a copy 15 percent darker, 0.10 s lower, and then the
// body over it, so the darker strip shows below as the disk's side. The light and the slot follow.
// When disabled, every part is grey.
QPixmap DiskPicture(int size, bool disabled)
{
    QPixmap pm = simart::Canvas(QSize(size, size));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QColor body = disabled ? QColor(200, 200, 200) : QColor(190, 196, 206);
    p.setPen(Qt::NoPen);
    p.setBrush(body.darker(115));
    p.drawRoundedRect(QRectF(s * 0.08, s * 0.40, s * 0.84, s * 0.34), s * 0.06, s * 0.06);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(s * 0.08, s * 0.30, s * 0.84, s * 0.34), s * 0.06, s * 0.06);
    p.setBrush(disabled ? QColor(170, 170, 170) : QColor(70, 180, 80));
    p.drawEllipse(QRectF(s * 0.74, s * 0.42, s * 0.08, s * 0.08));
    p.setBrush(disabled ? QColor(180, 180, 180) : QColor(120, 128, 140));
    p.drawRect(QRectF(s * 0.16, s * 0.44, s * 0.44, s * 0.05));
    return pm;
}

// A pane of three groups, each a white rounded heading over a pale body with one bulleted line per
// entry. The blue gradient runs top to bottom across the whole size, and groups that run past the
// height are clipped.
QPixmap TaskStrip(QSize size)
{
    QPixmap pm = simart::Canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(122, 160, 230));
    g.setColorAt(1, QColor(99, 117, 214));
    p.fillRect(QRect(QPoint(0, 0), size), g);
    const QStringList heads{QStringLiteral("系统任务"), QStringLiteral("其它位置"),
                            QStringLiteral("详细信息")};
    const QList<QStringList> items{
        {QStringLiteral("查看系统信息"), QStringLiteral("添加/删除程序"), QStringLiteral("更改一个设置")},
        {QStringLiteral("网上邻居"), QStringLiteral("我的文档"), QStringLiteral("共享文档"),
         QStringLiteral("控制面板")},
        {QStringLiteral("我的电脑"), QStringLiteral("系统文件夹")}};
    int y = 12;
    for (int i = 0; i < heads.size(); ++i) {
        const QRect head(12, y, size.width() - 24, 24);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(head, 4, 4);
        p.setFont(sim::SongFont(12, true));
        p.setPen(QColor(33, 93, 198));
        p.drawText(head.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, heads[i]);
        // The body grows with its entries: 12 pixels of padding plus 20 per line, so the three
        // entries of the first group give 72.
        const int h = 12 + 20 * int(items[i].size());
        const QRect body(12, y + 24, size.width() - 24, h);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(214, 223, 247));
        p.drawRect(body);
        p.setFont(sim::SongFont(12));
        p.setPen(QColor(33, 93, 198));
        for (int k = 0; k < items[i].size(); ++k) {
            const QRect line(body.left() + 10, body.top() + 6 + 20 * k, body.width() - 12, 20);
            p.setBrush(QColor(33, 93, 198));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRect(line.left(), line.center().y() - 3, 6, 6));
            p.setPen(QColor(33, 93, 198));
            p.drawText(line.adjusted(12, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, items[i][k]);
        }
        // The next group starts 14 pixels below this body. From y = 12, the first group (h = 72)
        // moves y to 122, and the second (four entries, h = 92) moves it to 252.
        y += 24 + h + 14;
    }
    return pm;
}

QPixmap DrivePropertyPage(QChar drive, QSize size)
{
    QPixmap pm = simart::Canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    frameAndTitle(p, size);
    // Only C or c selects the first set of figures. Every other letter gets the second set.
    const bool c = drive.toUpper() == QLatin1Char('C');
    // The tabs of the sheet.
    const QStringList tabs{QStringLiteral("常规"), QStringLiteral("工具"), QStringLiteral("硬件"),
                           QStringLiteral("共享"), QStringLiteral("配额")};
    p.setFont(sim::SongFont(12));
    // Five tabs, 48 pixels wide, are placed every 50 pixels from x = 6. Only the first tab gets
    // the page colour, so it looks joined to the page below it.
    int x = 6;
    for (int i = 0; i < tabs.size(); ++i) {
        const QRect t(x, 6, 48, 20);
        p.setPen(QColor(150, 150, 140));
        p.setBrush(i == 0 ? QColor(252, 252, 254) : QColor(236, 234, 222));
        p.drawRect(t);
        p.setPen(Qt::black);
        p.drawText(t, Qt::AlignCenter, tabs[i]);
        x += 50;
    }
    const QRect page(6, 26, size.width() - 12, size.height() - 32);
    p.setPen(QColor(150, 150, 140));
    p.setBrush(QColor(252, 252, 254));
    p.drawRect(page);
    p.drawPixmap(page.left() + 14, page.top() + 12, DiskPicture(32));
    p.setPen(QColor(127, 157, 185));
    p.setBrush(Qt::white);
    p.drawRect(QRect(page.left() + 70, page.top() + 18, page.width() - 90, 20));
    p.setPen(Qt::black);
    p.setFont(sim::SongFont(12));
    p.drawText(QRect(page.left() + 74, page.top() + 18, 200, 20), Qt::AlignVCenter, QString());
    const QStringList labels{QStringLiteral("类型:"), QStringLiteral("文件系统:")};
    const QStringList values{QStringLiteral("本地磁盘"), QStringLiteral("NTFS")};
    int y = page.top() + 56;
    for (int i = 0; i < 2; ++i) {
        p.drawText(QRect(page.left() + 14, y, 100, 18), Qt::AlignVCenter, labels[i]);
        p.drawText(QRect(page.left() + 110, y, 160, 18), Qt::AlignVCenter, values[i]);
        y += 22;
    }
    p.setPen(QColor(200, 200, 190));
    p.drawLine(page.left() + 10, y + 4, page.right() - 10, y + 4);
    y += 14;
    // The byte counts and the GB strings are fixed separately; the GB texts are not computed from
    // the bytes. Only the free bytes (total - used) and the pie share are derived.
    const qint64 total = c ? 15676850176LL : 26413875200LL;
    const qint64 used = c ? 9663676416LL : 6871947673LL;
    const QString totalGb = c ? QStringLiteral("14.6 GB") : QStringLiteral("24.6 GB");
    const QString usedGb = c ? QStringLiteral("9.00 GB") : QStringLiteral("6.40 GB");
    const QString freeGb = c ? QStringLiteral("5.60 GB") : QStringLiteral("18.2 GB");
    // The English locale groups digits with commas. For C, the free bytes 15676850176 - 9663676416
    // = 6013173760 print as "6,013,173,760 字节".
    const QLocale loc(QLocale::English);
    struct Row {
        QColor colour;
        QString label;
        qint64 bytes;
        QString gb;
    };
    const Row rows[] = {{QColor(40, 80, 220), QStringLiteral("已用空间:"), used, usedGb},
                        {QColor(220, 60, 200), QStringLiteral("可用空间:"), total - used, freeGb},
                        {QColor(), QStringLiteral("容量:"), total, totalGb}};
    for (const Row& r : rows) {
        // The capacity row has no colour. It gets a separator line above it instead of a colour
        // square, as the summary of the two rows before it.
        if (r.colour.isValid()) {
            p.setPen(QColor(90, 90, 90));
            p.setBrush(r.colour);
            p.drawRect(QRect(page.left() + 14, y + 4, 12, 12));
        } else {
            p.setPen(QColor(200, 200, 190));
            p.drawLine(page.left() + 10, y - 2, page.right() - 10, y - 2);
        }
        p.setPen(Qt::black);
        p.drawText(QRect(page.left() + 32, y, 80, 20), Qt::AlignVCenter, r.label);
        p.drawText(QRect(page.left() + 100, y, 120, 20), Qt::AlignVCenter | Qt::AlignRight,
                   loc.toString(r.bytes) + QStringLiteral(" 字节"));
        p.drawText(QRect(page.left() + 230, y, 80, 20), Qt::AlignVCenter | Qt::AlignRight, r.gb);
        y += 24;
    }
    // The 100 x 60 pie is centred under the rows. For C the used share is 9663676416 / 15676850176
    // ≈ 0.616, and drawPie takes int(0.616 * 5760) = 3550 sixteenths, about 222 degrees. For any
    // other drive the share is ≈ 0.260, which gives 1498.
    const QRectF pie(page.center().x() - 50, y + 4, 100, 60);
    drawPie(p, pie, qreal(used) / qreal(total));
    p.drawText(QRect(page.left(), int(pie.bottom()) + 4, page.width(), 18), Qt::AlignCenter,
               QStringLiteral("驱动器 %1").arg(drive.toUpper()));
    return pm;
}

// A white view with three folders in a row. Each cell is 100 pixels wide and the cells start 110
// pixels apart from x = 20, with a 48-pixel folder icon centred over its caption.
QPixmap MyDocumentsView(QSize size)
{
    QPixmap pm = simart::Canvas(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QStringList names{QStringLiteral("图片文件夹"), QStringLiteral("图片收藏"),
                            QStringLiteral("我的音乐")};
    p.setFont(sim::SongFont(12));
    for (int i = 0; i < names.size(); ++i) {
        const QRect cell(20 + 110 * i, 20, 100, 90);
        p.drawPixmap(cell.center().x() - 24, cell.top(), FileIcon(win::FileIconKind::Folder, 48));
        p.setPen(Qt::black);
        p.drawText(QRect(cell.left(), cell.top() + 52, cell.width(), 20), Qt::AlignCenter, names[i]);
    }
    return pm;
}

// One page of the My Documents property sheet, on a light background with a 32-pixel folder at the
// top left.
QPixmap MyDocumentsPage(int page, QSize size)
{
    QPixmap pm = simart::Canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(QPoint(0, 0), size), QColor(252, 252, 254));
    p.setFont(sim::SongFont(12));
    p.setPen(Qt::black);
    p.drawPixmap(14, 14, FileIcon(win::FileIconKind::Folder, 32));
    // Page 0 draws the target-location page and page 1 the general details with two empty
    // attribute boxes. Any other value, negative ones included, draws the sharing page.
    switch (page) {
    case 0:
        p.drawText(QRect(56, 14, size.width() - 70, 32), Qt::AlignVCenter | Qt::TextWordWrap,
                   QStringLiteral("“我的文档”文件夹是用于存储文档的快捷方式。"));
        p.drawText(QRect(14, 64, 120, 20), Qt::AlignVCenter, QStringLiteral("目标文件夹位置"));
        p.drawText(QRect(14, 88, 60, 20), Qt::AlignVCenter, QStringLiteral("目标(&T):"));
        p.setPen(QColor(127, 157, 185));
        p.setBrush(Qt::white);
        p.drawRect(QRect(76, 88, size.width() - 92, 20));
        p.setPen(Qt::black);
        p.drawText(QRect(80, 88, size.width() - 96, 20), Qt::AlignVCenter,
                   QStringLiteral("D:\\Documents and Settings\\student\\My Documents"));
        break;
    case 1: {
        const QStringList labels{QStringLiteral("类型:"), QStringLiteral("位置:"), QStringLiteral("大小:"),
                                 QStringLiteral("包含:"), QStringLiteral("创建时间:")};
        const QStringList values{
            QStringLiteral("系统文件夹"), QStringLiteral("D:\\Documents and Settings\\student"),
            QStringLiteral("1.25 MB (1,318,912 字节)"), QStringLiteral("12 个文件，3 个文件夹"),
            QStringLiteral("2012年2月2日，18:04:21")};
        p.drawText(QRect(56, 14, 200, 32), Qt::AlignVCenter, QStringLiteral("我的文档"));
        for (int i = 0; i < labels.size(); ++i) {
            p.drawText(QRect(14, 64 + 24 * i, 80, 20), Qt::AlignVCenter, labels[i]);
            p.drawText(QRect(96, 64 + 24 * i, size.width() - 110, 20), Qt::AlignVCenter, values[i]);
        }
        p.drawText(QRect(14, 200, 60, 20), Qt::AlignVCenter, QStringLiteral("属性:"));
        p.drawRect(QRect(96, 204, 12, 12));
        p.drawText(QRect(114, 200, 120, 20), Qt::AlignVCenter, QStringLiteral("只读(&R)"));
        p.drawRect(QRect(96, 228, 12, 12));
        p.drawText(QRect(114, 224, 120, 20), Qt::AlignVCenter, QStringLiteral("隐藏(&H)"));
        break;
    }
    default:
        p.drawText(QRect(14, 60, size.width() - 28, 20), Qt::AlignVCenter, QStringLiteral("本地共享和安全"));
        p.drawText(QRect(14, 84, size.width() - 28, 60), Qt::AlignTop | Qt::TextWordWrap,
                   QStringLiteral("要与该计算机的其他用户共享该文件夹，请将其拖到“共享文档”文件夹。"));
        p.drawText(QRect(14, 150, size.width() - 28, 20), Qt::AlignVCenter, QStringLiteral("网络共享和安全"));
        p.drawRect(QRect(14, 178, 12, 12));
        p.drawText(QRect(32, 174, size.width() - 46, 20), Qt::AlignVCenter,
                   QStringLiteral("在网络上共享这个文件夹(&S)"));
        break;
    }
    return pm;
}

// The recycle bin's task box: a white rounded heading over a pale body, with a full-bin icon and a
// folder icon at y = 44 and y = 64. No entry text is drawn beside the icons.
QPixmap RecycleTaskPane(QSize size)
{
    QPixmap pm = simart::Canvas(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect head(0, 0, size.width(), 24);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(head, 4, 4);
    p.setFont(sim::SongFont(12, true));
    p.setPen(QColor(33, 93, 198));
    p.drawText(head.adjusted(8, 0, 0, 0), Qt::AlignVCenter, QStringLiteral("回收站任务"));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(214, 223, 247));
    p.drawRect(QRect(0, 24, size.width(), size.height() - 24));
    p.drawPixmap(8, 44, simart::DrawIcon(simart::Icon::RecycleFull, 16));
    p.drawPixmap(8, 64, FileIcon(win::FileIconKind::Folder, 16));
    return pm;
}

// Two groups laid out like those of TaskStrip, but flush with the left edge and on a transparent
// background. Each body is 10 + 20 per entry, so the first is 90 and moves y from 0 to 24 + 90 +
// 12 = 126.
QPixmap RecycleDetailsPane(QSize size)
{
    QPixmap pm = simart::Canvas(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QStringList heads{QStringLiteral("其它位置"), QStringLiteral("详细信息")};
    const QList<QStringList> items{{QStringLiteral("桌面"), QStringLiteral("我的文档"),
                                    QStringLiteral("我的电脑"), QStringLiteral("网上邻居")},
                                   {QStringLiteral("回收站"), QStringLiteral("系统文件夹")}};
    int y = 0;
    for (int i = 0; i < heads.size(); ++i) {
        const QRect head(0, y, size.width(), 24);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(head, 4, 4);
        p.setFont(sim::SongFont(12, true));
        p.setPen(QColor(33, 93, 198));
        p.drawText(head.adjusted(8, 0, 0, 0), Qt::AlignVCenter, heads[i]);
        const int h = 10 + 20 * int(items[i].size());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(214, 223, 247));
        p.drawRect(QRect(0, y + 24, size.width(), h));
        p.setFont(sim::SongFont(12));
        p.setPen(QColor(33, 93, 198));
        for (int k = 0; k < items[i].size(); ++k)
            p.drawText(QRect(12, y + 29 + 20 * k, size.width() - 16, 20), Qt::AlignVCenter, items[i][k]);
        y += 24 + h + 12;
        // Drawing stops once the next group would start below the pane, so a short size shows only
        // the first group.
        if (y > size.height())
            break;
    }
    return pm;
}

} // namespace explorerart
