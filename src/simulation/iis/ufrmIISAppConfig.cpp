/*
 * Shows the application configuration sheet and ties three of its check boxes (session state,
 * buffering and parent paths) to the shared IISSettings table. The constructor builds the single
 * tab, fills the boxes from the table once, and wires the buttons. btOKClick writes the three
 * states back as truth text and closes; cancel only closes. The session timeout, ASP language and
 * script timeout edits start with fixed text and are never read or written.
 */
#include "simulation/iis/ufrmIISAppConfig.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "simulation/desktop/SimDialog.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/iis/IISSettings.h"

TfrmIISAppConfig::TfrmIISAppConfig(QWidget* parent) : QDialog(parent)
{
    sim::FrameSheet(this, {"frmIISAppConfig", QStringLiteral("应用程序配置"), QSize(380, 300)});
    // Registers this instance with sim::Ref, so openSubDialog in the properties dialog finds and
    // reuses it instead of building another.
    sim::Ref<TfrmIISAppConfig>() = this;

    auto* tabs = sim::SheetTabs();
    auto* page = new QWidget;
    auto* pv = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("应用程序配置"));
    auto* g = new QGridLayout(group);
    ckSession = new QCheckBox(QStringLiteral("启用会话状态(&S)"));
    ckSession->setObjectName(QStringLiteral("ckSession"));
    g->addWidget(ckSession, 0, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("会话超时(&T):")), 1, 0);
    auto* timeout = new QLineEdit(QStringLiteral("20"));
    timeout->setFixedWidth(50);
    g->addWidget(timeout, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("分钟")), 1, 2);
    ckBuffer = new QCheckBox(QStringLiteral("启用缓冲(&B)"));
    ckBuffer->setObjectName(QStringLiteral("ckBuffer"));
    g->addWidget(ckBuffer, 2, 0, 1, 3);
    ckParent = new QCheckBox(QStringLiteral("启用父目录(&P)"));
    ckParent->setObjectName(QStringLiteral("ckParent"));
    g->addWidget(ckParent, 3, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("默认 ASP 语言(&L):")), 4, 0);
    g->addWidget(new QLineEdit(QStringLiteral("VBScript")), 4, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("ASP 脚本超时(&M):")), 5, 0);
    auto* asp = new QLineEdit(QStringLiteral("90"));
    asp->setFixedWidth(50);
    g->addWidget(asp, 5, 1);
    g->addWidget(new QLabel(QStringLiteral("秒")), 5, 2);
    pv->addWidget(group);
    pv->addStretch();
    tabs->addTab(page, QStringLiteral("应用程序选项"));

    std::tie(btOK, btCancel) = sim::OkCancel("btOK", "btCancel");
    auto* buttons = sim::ButtonRow({btOK, btCancel, sim::Button(QStringLiteral("帮助"))});
    sim::SheetLayout(this, tabs, buttons, std::nullopt);
    sim::UseDialogKeys(this);
    sim::ShowMnemonics(this);

    // The table is read only here in the constructor. When openSubDialog reuses this instance, the
    // boxes keep whatever state they had when it was last closed, even if that close was a cancel.
    const iis::Settings& s = IISSettings();
    ckSession->setChecked(iis::IsChecked(s.value(iis::SessionState), true));
    ckBuffer->setChecked(iis::IsChecked(s.value(iis::Buffering), true));
    ckParent->setChecked(iis::IsChecked(s.value(iis::ParentPaths), true));

    connect(btOK, &QPushButton::clicked, this, &TfrmIISAppConfig::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmIISAppConfig::btOKClick()
{
    iis::Settings& s = IISSettings();
    // Each key gets the truth text of its own box, and no other key in the table changes.
    s[iis::SessionState] = iis::TruthText(ckSession->isChecked());
    s[iis::Buffering] = iis::TruthText(ckBuffer->isChecked());
    s[iis::ParentPaths] = iis::TruthText(ckParent->isChecked());
    close();
}
