/*
 * Builds the site-list dialog shared by the trusted and restricted zones and ties it to one entry
 * of IESettings(). The constructor loads that entry split on '#', and Add and Delete edit only the
 * list widget. OK joins the list back with '#' into the same entry and closes, while Cancel closes
 * without writing. The entry reaches the question's answer only when the Internet options dialog
 * later saves its settings.
 */
#include "simulation/ieset/WebZoneSites.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/DelimitedText.h"
#include "simulation/desktop/SimArt.h"
#include "simulation/desktop/SimDialog.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/ieset/ufrmIESet.h"

// Setting 4 selects the trusted form: its name, title, icon and https check box, with no "网站"
// label. Any other value gives the restricted form.
TWebZoneSites::TWebZoneSites(int setting, QWidget* parent) : QDialog(parent), m_setting(setting)
{
    const bool trusted = setting == 4;
    sim::FrameSheet(this,
                    {.objectName = trusted ? "frmAddSafeWeb" : "frmAddUnSafeWeb",
                     .title = trusted ? QStringLiteral("可信站点") : QStringLiteral("受限站点"),
                     .size = QSize(400, 330),
                     .flags = sim::kDialogFlags | Qt::WindowStaysOnTopHint,
                     .resizable = true});

    auto* top = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(simart::DrawIcon(trusted ? simart::Icon::Trusted : simart::Icon::Restricted, 32));
    icon->setAlignment(Qt::AlignTop);
    auto* intro = new QLabel(
        QStringLiteral("可以添加和删除该区域的网站。该区域中的所有网站都具有该区域的安全设置。"));
    intro->setWordWrap(true);
    top->addWidget(icon);
    top->addWidget(intro, 1);

    txtWeb = new QLineEdit;
    txtWeb->setObjectName(QStringLiteral("txtWeb"));
    btAdd = sim::Button(QStringLiteral("添加"), "btAdd");
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(txtWeb, 1);
    addRow->addWidget(btAdd);

    lbWebList = new QListWidget;
    lbWebList->setObjectName(QStringLiteral("lbWebList"));
    lbWebList->setMinimumHeight(110);
    btDel = sim::Button(QStringLiteral("删除"), "btDel");
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(lbWebList, 1);
    auto* delCol = new QVBoxLayout;
    delCol->addWidget(btDel);
    delCol->addStretch();
    listRow->addLayout(delCol);

    std::tie(btOK, btCancel) = sim::OkCancel("btOK", "btCancel");
    auto* bottom = sim::ButtonRow({btOK, btCancel});

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(new QLabel(QStringLiteral("将该网站添加到区域中(&D):")));
    v->addLayout(addRow);
    if (!trusted)
        v->addWidget(new QLabel(QStringLiteral("网站(&W):")));
    else
        v->addSpacing(6);
    v->addLayout(listRow);
    if (trusted) {
        auto* https = new QCheckBox(QStringLiteral("对该区域中的所有站点要求服务器验证(https:)(&S)"));
        https->setObjectName(QStringLiteral("ckHttps"));
        https->setChecked(true);
        v->addWidget(https);
    }
    v->addLayout(bottom);
    sim::ShowMnemonics(this);
    sim::UseDialogKeys(this, btAdd);

    for (const QString& site : delimited::Split(IESettings().value(setting), QLatin1Char('#')))
        lbWebList->addItem(site);

    connect(btAdd, &QPushButton::clicked, this, &TWebZoneSites::btAddClick);
    connect(btDel, &QPushButton::clicked, this, &TWebZoneSites::btDelClick);
    connect(btOK, &QPushButton::clicked, this, &TWebZoneSites::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::close);
}

// Ignores blank input and any address already listed in another letter case, such as "Example.com"
// when "example.com" is present. In both cases the edit keeps its text; it is cleared only after a
// successful add.
void TWebZoneSites::btAddClick()
{
    const QString site = txtWeb->text().trimmed();
    if (site.isEmpty())
        return;
    for (int i = 0; i < lbWebList->count(); ++i)
        if (lbWebList->item(i)->text().compare(site, Qt::CaseInsensitive) == 0)
            return;
    lbWebList->addItem(site);
    txtWeb->clear();
}

// Removes the current row only when it is also selected, so a current row without a selection
// deletes nothing. takeItem hands the item over, hence the delete.
void TWebZoneSites::btDelClick()
{
    const int row = lbWebList->currentRow();
    if (row >= 0 && lbWebList->currentItem() && lbWebList->currentItem()->isSelected())
        delete lbWebList->takeItem(row);
}

// Writes back in list order: rows "a.com" and "b.com" give "a.com#b.com".
void TWebZoneSites::btOKClick()
{
    QStringList sites;
    for (int i = 0; i < lbWebList->count(); ++i)
        sites << lbWebList->item(i)->text();
    IESettings()[m_setting] = delimited::Join(sites, QLatin1Char('#')).trimmed();
    close();
}
