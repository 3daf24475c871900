/*
 * Builds the "局域网(LAN)设置" sheet and connects it to the shared IESettings table. The constructor
 * copies the proxy address (setting 3), port (setting 6) and the local-address checkbox (setting
 * 12) from the table into the widgets. Each click on the checkbox writes setting 12 straight back.
 * Address and port are written only by "确定", so cancelling keeps the checkbox change but drops any
 * edited address or port.
 */
#include "simulation/ieset/ufrmLanSet.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "simulation/desktop/SimDialog.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/ieset/ufrmIESet.h"

TfrmLanSet::TfrmLanSet(QWidget* parent) : QDialog(parent)
{
    sim::FrameSheet(this,
                    {.objectName = "frmLanSet",
                     .title = QStringLiteral("局域网(LAN)设置"),
                     .size = QSize(420, 330),
                     .flags = sim::kDialogFlags | Qt::WindowStaysOnTopHint,
                     .resizable = true});
    // Stores this instance in sim::Ref so other code can reach the open LAN sheet.
    sim::Ref<TfrmLanSet>() = this;

    auto* auto_ = new QGroupBox(QStringLiteral("自动配置"));
    auto* av = new QVBoxLayout(auto_);
    auto* autoText = new QLabel(
        QStringLiteral("自动配置会覆盖手动设置。要确保使用手动设置，请禁用自动配置。"));
    autoText->setWordWrap(true);
    av->addWidget(autoText);
    av->addWidget(new QCheckBox(QStringLiteral("自动检测设置(&A)")));
    av->addWidget(new QCheckBox(QStringLiteral("使用自动配置脚本(&S)")));
    auto* scriptRow = new QHBoxLayout;
    scriptRow->addSpacing(18);
    scriptRow->addWidget(new QLabel(QStringLiteral("地址(&R)   ")));
    auto* script = new QLineEdit;
    // No handler in this dialog enables the script address edit, and neither auto-configuration
    // checkbox is connected, so the edit stays greyed out.
    script->setEnabled(false);
    scriptRow->addWidget(script, 1);
    av->addLayout(scriptRow);

    auto* proxy = new QGroupBox(QStringLiteral("代理服务器"));
    auto* pv = new QVBoxLayout(proxy);
    auto* useProxy = new QCheckBox(
        QStringLiteral("为 LAN 使用代理服务器(&X) (这些设置不会应用于拨号或 VPN 连接)。"));
    // The "use proxy" checkbox starts checked and is neither read from nor written to the settings
    // table.
    useProxy->setChecked(true);
    pv->addWidget(useProxy);
    auto* addrRow = new QHBoxLayout;
    addrRow->addSpacing(18);
    addrRow->addWidget(new QLabel(QStringLiteral("地址(&E):")));
    txtIP = new QLineEdit;
    txtIP->setObjectName(QStringLiteral("txtIP"));
    addrRow->addWidget(txtIP, 1);
    addrRow->addWidget(new QLabel(QStringLiteral("端口(&T):")));
    txtPort = new QLineEdit;
    txtPort->setObjectName(QStringLiteral("txtPort"));
    txtPort->setFixedWidth(50);
    addrRow->addWidget(txtPort);
    addrRow->addWidget(sim::Button(QStringLiteral(" 高级(&C)...")));
    pv->addLayout(addrRow);
    auto* dlRow = new QHBoxLayout;
    dlRow->addSpacing(18);
    ckDL = new QCheckBox(QStringLiteral("对于本地地址不使用代理服务器(&B)"));
    ckDL->setObjectName(QStringLiteral("ckDL"));
    dlRow->addWidget(ckDL, 1);
    pv->addLayout(dlRow);

    std::tie(btOK, btCancel) = sim::OkCancel("btOK", "btCancel");
    auto* bottom = sim::ButtonRow({btOK, btCancel});

    auto* v = new QVBoxLayout(this);
    v->addWidget(auto_);
    v->addWidget(proxy);
    v->addLayout(bottom);
    sim::ShowMnemonics(this);
    sim::UseDialogKeys(this, btOK);

    // The table is read when the sheet is constructed, so a sheet built earlier shows the values
    // from that moment, not later changes to the table.
    const QMap<int, QString>& s = IESettings();
    txtIP->setText(s.value(3));
    txtPort->setText(s.value(6));
    const QString dl = s.value(12);
    // Either spelling the table can hold counts as checked: "1", or "True" in any letter case
    // ("TRUE" checks the box). "0", "False", empty or any other text leaves it unchecked.
    ckDL->setChecked(dl == QLatin1String("1") || dl.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);

    connect(ckDL, &QCheckBox::clicked, this, &TfrmLanSet::ckDLClick);
    connect(btOK, &QPushButton::clicked, this, &TfrmLanSet::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &TfrmLanSet::btCancelClick);
}

void TfrmLanSet::ckDLClick()
{
    // Writes "True"/"False", not "1"/"0"; the constructor accepts both forms when it reads the
    // value back.
    IESettings()[12] = ckDL->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
}

void TfrmLanSet::btOKClick()
{
    // Values are trimmed before they are stored, so " 8080 " is recorded as "8080"; an empty edit
    // stores an empty value.
    IESettings()[3] = txtIP->text().trimmed();
    IESettings()[6] = txtPort->text().trimmed();
    close();
}

void TfrmLanSet::btCancelClick() { close(); }
