/*
 * Builds the TCP/IP properties sheet. It holds five TIPAddressEdit fields in m_fields, in answer
 * order, and edtIP through edtDNS2 point to the same objects. Each show caused by the program runs
 * FormShow, which resets both groups to manual, enables every field and loads either zeros or the
 * stored answer. The radio handlers enable, or clear and disable, fields 0–2 or 3–4 through
 * setFieldsEnabled. btOKClick joins the trimmed texts, stores them as the IP question's answer and
 * closes.
 */
#include "simulation/network/ufrmIPSet.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/DelimitedText.h"
#include "question/TQuestion.h"
#include "simulation/desktop/SimDialog.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/network/NetworkWindows.h"
#include "simulation/network/TIPAddressEdit.h"

namespace {

// This must equal the size of m_fields, which is declared with 5 elements.
constexpr int kFieldCount = 5;

} // namespace

TfrmIPSet::TfrmIPSet(QWidget* parent) : QWidget(parent)
{
    sim::FrameSheet(
        this, net::WindowFrame("frmIPSet", QStringLiteral("Internet 协议 (TCP/IP) 属性"), QSize(413, 355)));

    auto* tabs = sim::SheetTabs();
    auto* page = new QWidget;
    auto* pv = new QVBoxLayout(page);
    pv->setContentsMargins(8, 6, 8, 4);
    pv->setSpacing(4);
    auto* intro = new QLabel(QStringLiteral(
        "如果网络支持此功能，则可以获得自动指定的 IP设置。否则，您需要从网络系统管理员处获得适当的 IP 设置"));
    intro->setWordWrap(true);
    pv->addWidget(intro);

    rbAutoIP = new QRadioButton(QStringLiteral("自动获得IP地址(&O)"));
    rbAutoIP->setObjectName(QStringLiteral("rbAutoIP"));
    rbManualIP = new QRadioButton(QStringLiteral("使用下面的IP地址(&S)"));
    rbManualIP->setObjectName(QStringLiteral("rbManualIP"));
    rbAutoDNS = new QRadioButton(QStringLiteral("自动获得DNS 服务器地址(&E)"));
    rbAutoDNS->setObjectName(QStringLiteral("rbAutoDNS"));
    // Disabled from the start, so a user click never reaches rbAutoDNSClick and the DNS fields
    // stay manual.
    rbAutoDNS->setEnabled(false);
    rbManualDNS = new QRadioButton(QStringLiteral("使用下面的 DNS 服务器地址(&E)："));
    rbManualDNS->setObjectName(QStringLiteral("rbManualDNS"));
    // Two separate groups make each pair mutually exclusive, while the IP choice and the DNS
    // choice stay independent.
    auto* ipChoice = new QButtonGroup(this);
    ipChoice->addButton(rbAutoIP);
    ipChoice->addButton(rbManualIP);
    auto* dnsChoice = new QButtonGroup(this);
    dnsChoice->addButton(rbAutoDNS);
    dnsChoice->addButton(rbManualDNS);

    const char* names[kFieldCount] = {"edtIP", "edtMask", "edtGateway", "edtDNS", "edtDNS2"};
    for (int i = 0; i < kFieldCount; ++i) {
        m_fields[i] = new TIPAddressEdit;
        m_fields[i]->setObjectName(QString::fromLatin1(names[i]));
    }
    edtIP = m_fields[0];
    edtMask = m_fields[1];
    edtGateway = m_fields[2];
    edtDNS = m_fields[3];
    edtDNS2 = m_fields[4];

    // The radio button sits in row 0 across both columns. Each label and field pair follows on
    // rows 1, 2 and so on, with the field left-aligned in the stretching column.
    auto fieldGroup = [](QRadioButton* title, const QList<QPair<QString, TIPAddressEdit*>>& rows) {
        auto* box = new QGroupBox;
        auto* g = new QGridLayout(box);
        g->setContentsMargins(8, 2, 8, 4);
        g->setVerticalSpacing(3);
        g->addWidget(title, 0, 0, 1, 2);
        int r = 1;
        for (const auto& row : rows) {
            g->addWidget(new QLabel(row.first), r, 0);
            g->addWidget(row.second, r, 1, Qt::AlignLeft);
            ++r;
        }
        g->setColumnStretch(1, 1);
        return box;
    };
    pv->addWidget(rbAutoIP);
    pv->addWidget(fieldGroup(rbManualIP,
                             {{QStringLiteral("IP地址："), edtIP},
                              {QStringLiteral("子网掩码："), edtMask},
                              {QStringLiteral("默认网关："), edtGateway}}));
    pv->addWidget(rbAutoDNS);
    pv->addWidget(fieldGroup(rbManualDNS,
                             {{QStringLiteral("首选 DNS 服务器地址(&P)："), edtDNS},
                              {QStringLiteral("备选 DNS 服务器地址(&A)："), edtDNS2}}));
    tabs->addTab(page, QStringLiteral("常规"));

    std::tie(btOK, btCancel) = sim::OkCancel("btOK", "btCancel");
    sim::SheetLayout(this, tabs, sim::ButtonRow({btOK, btCancel}));
    // "确定" answers Return; Escape does nothing.
    sim::UseDialogKeys(this, btOK);
    sim::ShowMnemonics(this);

    connect(rbAutoIP, &QRadioButton::clicked, this, &TfrmIPSet::rbAutoIPClick);
    connect(rbManualIP, &QRadioButton::clicked, this, &TfrmIPSet::rbManualIPClick);
    connect(rbAutoDNS, &QRadioButton::clicked, this, &TfrmIPSet::rbAutoDNSClick);
    connect(rbManualDNS, &QRadioButton::clicked, this, &TfrmIPSet::rbManualDNSClick);
    connect(btOK, &QPushButton::clicked, this, &TfrmIPSet::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmIPSet::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Spontaneous shows, such as restoring from minimised, come from the window system and keep
    // the user's edits. Only shows caused by the program reset the fields.
    if (!e->spontaneous())
        FormShow();
}

void TfrmIPSet::FormShow()
{
    rbManualIP->setChecked(true);
    rbManualDNS->setChecked(true);
    // All five fields are enabled without clearing, so old texts survive unless they are
    // overwritten below.
    setFieldsEnabled(0, kFieldCount - 1, true, false);
    // When OpType() returns 1, every field starts at 0.0.0.0. A stored five-value answer still
    // overrides these below.
    if (sim::OpType() == 1)
        for (TIPAddressEdit* f : m_fields)
            f->SetText(QStringLiteral("0.0.0.0"));
    if (!sim::AnswerTextIsFor(net::IPOperationType))
        return;
    const QStringList values = delimited::Split(sim::CurrentQuestion()->GetAnswer());
    // Any other count leaves the fields as they are. For example, a stored answer of four values
    // loads nothing.
    if (values.size() != kFieldCount)
        return;
    for (int i = 0; i < kFieldCount; ++i)
        m_fields[i]->SetText(values.at(i));
}

// Always five values, with empty ones for fields cleared by the auto choices, so FormShow can
// split them back into exactly five.
QString TfrmIPSet::AnswerText() const
{
    QStringList values;
    for (TIPAddressEdit* f : m_fields)
        values << f->Text().trimmed();
    return delimited::Join(values);
}

// The range is inclusive, so (0, 2) covers IP, mask and gateway. Text is cleared before the field
// is disabled, and the background takes the palette's Base colour when enabled or Button when
// disabled.
void TfrmIPSet::setFieldsEnabled(int first, int last, bool enabled, bool clear)
{
    for (int i = first; i <= last; ++i) {
        if (clear)
            m_fields[i]->SetText(QString());
        m_fields[i]->setEnabled(enabled);
        m_fields[i]->SetColor(palette().color(enabled ? QPalette::Base : QPalette::Button));
    }
}

void TfrmIPSet::rbAutoIPClick()
{
    rbManualIP->setChecked(false);
    // Empties and disables the IP, mask and gateway fields; the DNS fields are not touched.
    setFieldsEnabled(0, 2, false, true);
}

void TfrmIPSet::rbManualIPClick()
{
    rbAutoIP->setChecked(false);
    // Re-enables the fields without restoring text that the auto choice cleared.
    setFieldsEnabled(0, 2, true, false);
}

void TfrmIPSet::rbAutoDNSClick()
{
    rbManualDNS->setChecked(false);
    setFieldsEnabled(3, 4, false, true);
}

void TfrmIPSet::rbManualDNSClick()
{
    rbAutoDNS->setChecked(false);
    setFieldsEnabled(3, 4, true, false);
}

void TfrmIPSet::btOKClick()
{
    // Stored only for IP questions. The window closes either way, and the frame keeps it hidden.
    if (sim::AnswerTextIsFor(net::IPOperationType))
        sim::CurrentQuestion()->SetAnswer(AnswerText());
    close();
}
