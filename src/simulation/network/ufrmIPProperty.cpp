/*
 * Builds the connection properties sheet: one "常规" tab that lists three fixed components with
 * read-only check marks. Of its buttons, only 属性(&R), OK and Cancel act. btPropertyClick opens the
 * TCP/IP properties window by class name, and only for the selected third row. OK and Cancel both
 * just close the sheet, which the frame keeps hidden, and nothing is stored.
 */
#include "simulation/network/ufrmIPProperty.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "simulation/desktop/SimDialog.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/network/NetworkWindows.h"

namespace {

// The index of the protocol row in lvComponents: the third of the three items added in order
// below.
constexpr int kProtocolRow = 2;

QPixmap adapterPicture()
{
    // A 20x16 transparent adapter glyph. The loop draws pins at x 3, 6, 9, 12 and 15, which is
    // five pins.
    QPixmap pix(20, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setPen(QColor(40, 70, 40));
    p.setBrush(QColor(60, 150, 70));
    p.drawRect(1, 3, 16, 9);
    p.setBrush(QColor(220, 190, 60));
    for (int x = 3; x < 16; x += 3)
        p.drawRect(x, 12, 1, 2);
    return pix;
}

} // namespace

TfrmIPProperty::TfrmIPProperty(QWidget* parent) : QWidget(parent)
{
    sim::FrameSheet(this,
                    net::WindowFrame("frmIPProperty", QStringLiteral("本地连接 属性"), QSize(387, 379)));

    auto* tabs = sim::SheetTabs();
    auto* page = new QWidget;
    auto* pv = new QVBoxLayout(page);
    pv->addWidget(new QLabel(QStringLiteral("连接时使用：")));
    auto* adapterRow = new QHBoxLayout;
    auto* adapter = new QLabel;
    adapter->setPixmap(adapterPicture());
    adapterRow->addWidget(adapter);
    auto* adapterName = new QLabel(QStringLiteral("Realtek RTL8139 Family PCI Fast Ethernet NIC"));
    adapterName->setFrameShape(QFrame::StyledPanel);
    adapterRow->addWidget(adapterName, 1);
    pv->addLayout(adapterRow);
    auto* configRow = new QHBoxLayout;
    configRow->addStretch();
    configRow->addWidget(new QPushButton(QStringLiteral("配置(&C)")));
    pv->addLayout(configRow);
    pv->addWidget(new QLabel(QStringLiteral("此连接使用下列定的组件：")));
    lvComponents = new QTreeWidget;
    lvComponents->setObjectName(QStringLiteral("lvComponents"));
    lvComponents->setHeaderHidden(true);
    lvComponents->setRootIsDecorated(false);
    lvComponents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvComponents->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (const char* c :
         {"Microsoft 网络客户端", "Microsoft 网络的文件和打印机共享", "Internet 协议(TCP/IP)"}) {
        auto* item = new QTreeWidgetItem(lvComponents, {QString::fromUtf8(c)});
        item->setCheckState(0, Qt::Checked);
        // Without Qt::ItemIsUserCheckable the Checked marks are shown but cannot be toggled.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable); // read-only check marks
    }
    // Seventy pixels fits the three rows without a large empty area.
    lvComponents->setFixedHeight(70);
    pv->addWidget(lvComponents);
    auto* compButtons = new QHBoxLayout;
    compButtons->addWidget(new QPushButton(QStringLiteral("安装(&I)...")));
    compButtons->addWidget(new QPushButton(QStringLiteral("卸载(&U)")));
    btProperty = new QPushButton(QStringLiteral("属性(&R)"));
    btProperty->setObjectName(QStringLiteral("btProperty"));
    compButtons->addWidget(btProperty);
    pv->addLayout(compButtons);
    auto* desc = new QGroupBox(QStringLiteral("描述"));
    auto* dv = new QVBoxLayout(desc);
    auto* descText = new QLabel(QStringLiteral("TCP/IP 是默认的广域网协议。它提供跨越多种互联网络的通讯"));
    descText->setWordWrap(true);
    dv->addWidget(descText);
    pv->addWidget(desc);
    pv->addWidget(new QCheckBox(QStringLiteral("连接后在任务栏中显示图标(&W)")));
    pv->addStretch();
    tabs->addTab(page, QStringLiteral("常规"));

    std::tie(btOK, btCancel) = sim::OkCancel("btOK", "btCancel");
    sim::SheetLayout(this, tabs, sim::ButtonRow({btOK, btCancel}), std::nullopt);
    // "确定" answers Return; Escape does nothing.
    sim::UseDialogKeys(this, btOK);
    sim::ShowMnemonics(this);

    connect(btProperty, &QPushButton::clicked, this, &TfrmIPProperty::btPropertyClick);
    // OK and Cancel behave the same. Because WindowFrame sets keepWhenClosed, closing only hides
    // the window.
    connect(btOK, &QPushButton::clicked, this, &QWidget::close);
    connect(btCancel, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmIPProperty::btPropertyClick()
{
    QTreeWidgetItem* item = lvComponents->currentItem();
    // A current item alone is not enough: it must also be selected, so a current row whose
    // selection was cleared does nothing. Any row other than index 2 is ignored as well.
    if (!item || !item->isSelected() || lvComponents->indexOfTopLevelItem(item) != kProtocolRow)
        return;
    sim::OpenOptions o;
    o.stayOnTop = true;
    sim::OpenWindow(QStringLiteral("TfrmIPSet"), o);
}
