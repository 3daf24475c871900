/*
 * Builds the network connections window: a painted folder view with one hot spot over the local
 * connection icon. Double-clicking the hot spot, or choosing the context menu's property item,
 * opens the connection properties window on top by class name. The constructor frames the window
 * with net::WindowFrame and registers it as the current TfrmIP. Nothing here records an answer,
 * and the address combo and its go button have no handlers.
 */
#include "simulation/network/ufrmIP.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "simulation/desktop/ExplorerChrome.h"
#include "simulation/desktop/SimDialog.h"
#include "simulation/desktop/SimMenu.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/desktop/ufrmOperationMain.h"
#include "simulation/network/NetworkWindows.h"
#include "simulation/network/ufrmIPProperty.h"

namespace {

// The connections folder: a task pane on the left and the "本地连接" icon with its
// caption in the list (the hot spot lies over it at 216, 80).
QPixmap connectionsPicture(const QSize& size)
{
    QPixmap pix(size);
    // The pixmap is filled white first, because the pane and the drawn items cover only part of
    // it.
    pix.fill(Qt::white);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient pane(0, 0, 180, 0);
    pane.setColorAt(0, QColor(116, 138, 229));
    pane.setColorAt(1, QColor(99, 117, 214));
    // The pane is 190 pixels wide but the gradient runs only from 0 to 180. The last 10 pixels
    // therefore take the end colour.
    p.fillRect(0, 0, 190, size.height(), pane);
    p.setFont(sim::SongFont(12, true));
    const struct {
        const char* title;
        QStringList items;
    } boxes[] = {
        {"网络任务", {"创建一个新的连接", "设置家庭或小型办公网络"}},
        {"其它位置", {"控制面板", "网上邻居", "我的文档", "我的电脑"}},
        {"详细信息", {"网络连接", "系统文件夹"}},
    };
    // Each box advances y by 22 for its title, 18 per item and 20 after. The first box, with two
    // items, ends at 12+22+36+20=90, where the second title starts. The light fill is 8+18*n high,
    // so it ends 12 pixels before the next title.
    int y = 12;
    for (const auto& b : boxes) {
        p.setBrush(QColor(198, 211, 247));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRect(10, y, 170, 22), 4, 4);
        p.setPen(QColor(33, 93, 198));
        p.setFont(sim::SongFont(12, true));
        p.drawText(QRect(18, y, 160, 22), Qt::AlignVCenter, QString::fromUtf8(b.title));
        y += 22;
        p.fillRect(QRect(10, y, 170, 8 + 18 * int(b.items.size())), QColor(214, 223, 247));
        p.setFont(sim::SongFont(12));
        for (const QString& item : b.items) {
            p.drawText(QRect(24, y + 4, 150, 18), Qt::AlignVCenter, item);
            y += 18;
        }
        y += 20;
    }
    p.setPen(Qt::black);
    p.setFont(sim::SongFont(12, true));
    p.drawText(QRect(205, 52, 300, 18), Qt::AlignVCenter, QStringLiteral("LAN 或高速 Internet"));
    p.setPen(QColor(120, 150, 220));
    p.drawLine(205, 72, size.width() - 20, 72);
    // The connection's icon: two screens and a cable.
    const QRect icon(222, 86, 40, 40);
    p.setPen(QColor(40, 60, 110));
    p.setBrush(QColor(170, 200, 240));
    p.drawRect(icon.adjusted(0, 0, -14, -14));
    p.drawRect(icon.adjusted(14, 14, 0, 0));
    p.setPen(QPen(QColor(30, 140, 40), 2));
    p.drawLine(icon.left() + 13, icon.bottom() - 6, icon.left() + 20, icon.bottom() + 2);
    p.setPen(Qt::black);
    p.setFont(sim::SongFont(12));
    p.drawText(QRect(270, 84, 160, 16), Qt::AlignVCenter, QStringLiteral("本地连接"));
    p.setPen(QColor(90, 90, 90));
    p.drawText(QRect(270, 100, 160, 16), Qt::AlignVCenter, QStringLiteral("已连接上"));
    p.drawText(QRect(270, 116, 160, 16), Qt::AlignVCenter, QStringLiteral("Realtek RTL8139 Family..."));
    return pix;
}

} // namespace

TfrmIP::TfrmIP(QWidget* parent) : QWidget(parent)
{
    sim::FrameSheet(this, net::WindowFrame("frmIP", QStringLiteral("网络连接"), QSize(740, 492)));
    // Registering here makes every constructed TfrmIP the class's current window, whoever creates
    // it.
    sim::Ref<TfrmIP>() = this;

    auto* address = new QWidget;
    auto* ah = new QHBoxLayout(address);
    ah->setContentsMargins(4, 2, 4, 2);
    ah->addWidget(new QLabel(QStringLiteral("地址(&D)")));
    cbAddress = new QComboBox;
    cbAddress->setObjectName(QStringLiteral("cbAddress"));
    cbAddress->addItem(QStringLiteral("网络连接"));
    ah->addWidget(cbAddress, 1);
    // Flat and left unconnected, so clicking it does nothing.
    auto* go = sim::Button(QStringLiteral("转到"));
    go->setFlat(true);
    ah->addWidget(go);

    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("imgConnections"));
    // The picture is the window's 492 pixels less 80 for the menu, toolbar and address rows.
    picture->setFixedSize(740, 492 - 80);
    picture->setPixmap(connectionsPicture(picture->size()));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    using namespace sim::menus;
    // Of these items, only "属性" (mnuProperty) is connected; the others do nothing.
    ppConnection = MakePlainMenu(
        this, "ppConnection",
        {I("禁用"), I("状态"), I("创建快捷方式"), I("删除"), I("重命名"), Named(I("属性"), "mnuProperty")});
    connect(NamedAction(ppConnection, "mnuProperty"), &QAction::triggered, this,
            &TfrmIP::lblLocalConnectionDblClick);

    // The hot spot is a child of the picture, so its geometry is in picture coordinates. The
    // rectangle 216..433 by 80..137 covers the icon, which starts at x 222, and the three caption
    // lines at x 270..430, y 84..132.
    lblLocalConnection = new THotSpot(picture);
    lblLocalConnection->setObjectName(QStringLiteral("lblLocalConnection"));
    lblLocalConnection->setGeometry(216, 80, 217, 57);
    lblLocalConnection->setCursor(Qt::PointingHandCursor);
    lblLocalConnection->PopupMenu = ppConnection;
    connect(lblLocalConnection, &THotSpot::doubleClicked, this, &TfrmIP::lblLocalConnectionDblClick);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->setMenuBar(sim::ExplorerMenuBar(this));
    v->addWidget(sim::ExplorerToolBar(this, false));
    v->addWidget(address);
    v->addWidget(picture, 1);
    sim::ShowMnemonics(this);
}

void TfrmIP::lblLocalConnectionDblClick()
{
    // The properties window is opened by class name and forced to stay on top.
    sim::OpenOptions o;
    o.stayOnTop = true;
    sim::OpenWindow(QStringLiteral("TfrmIPProperty"), o);
}
