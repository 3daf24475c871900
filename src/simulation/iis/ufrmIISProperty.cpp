/*
 * Builds the three-page properties sheet of the virtual directory and moves its values between the
 * widgets and the shared IISSettings table. LoadSettings fills the widgets on each non-spontaneous
 * show. StoreSettings writes them back on OK (followed by close) or on Apply, while cancel closes
 * without storing. The default document list travels through the table as one '#'-joined string,
 * and its add, delete and move buttons change only the list widget until the next store. The
 * application configuration and authentication dialogs open modally through openSubDialog, which
 * reuses an existing instance.
 */
#include "simulation/iis/ufrmIISProperty.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/DelimitedText.h"
#include "simulation/desktop/SimDialog.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/iis/IISSettings.h"
#include "simulation/iis/ufrmIISAppConfig.h"
#include "simulation/iis/ufrmIdentityValidate.h"

namespace {

// Returns false and leaves value untouched when the box is not accepted. On OK, value takes the
// entered text, which may be empty.
bool defaultInputBox(QWidget* parent, const QString& caption, const QString& prompt, QString& value)
{
    QInputDialog box(parent);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextValue(value);
    box.setOkButtonText(QStringLiteral("确定"));
    box.setCancelButtonText(QStringLiteral("取消"));
    if (box.exec() != QDialog::Accepted)
        return false;
    value = box.textValue();
    return true;
}

// Looks up a registered instance through sim::Ref first and builds one parented to owner only when
// none is found. Qt::Window makes that new dialog a separate top-level window despite its parent.
// Either way the dialog is shown modally through sim::ShowWindow.
template <class Dialog> void openSubDialog(QWidget* owner)
{
    auto* d = sim::Ref<Dialog>().data();
    if (!d) {
        d = new Dialog(owner);
        d->setWindowFlag(Qt::Window, true);
    }
    sim::OpenOptions o;
    o.modal = true;
    sim::ShowWindow(d, o, true);
}

} // namespace

// The static seam starts out pointing at defaultInputBox. btAddDocClick always calls through the
// pointer, so replacing it changes how a document is asked for.
bool (*TfrmIISProperty::InputBox)(QWidget*, const QString&, const QString&, QString&) = defaultInputBox;

TfrmIISProperty::TfrmIISProperty(QWidget* parent) : QDialog(parent)
{
    sim::FrameSheet(this, {"frmIISProperty", QStringLiteral("属性"), QSize(420, 470)});
    sim::Ref<TfrmIISProperty>() = this;

    pcProperty = sim::SheetTabs("pcProperty");

    // ---- 虚拟目录
    auto* dirPage = new QWidget;
    auto* dv = new QVBoxLayout(dirPage);
    auto* source = new QGroupBox(QStringLiteral("此资源的内容来自:"));
    auto* sv = new QVBoxLayout(source);
    // The three radio buttons share the source group box, so Qt makes them mutually exclusive.
    // Only the first is checked, and none of them is read back.
    auto* here = new QRadioButton(QStringLiteral("此计算机上的目录"));
    here->setChecked(true);
    sv->addWidget(here);
    sv->addWidget(new QRadioButton(QStringLiteral("另一台计算机上的共享")));
    sv->addWidget(new QRadioButton(QStringLiteral("重定向到URL")));
    dv->addWidget(source);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("本地路径(&C)：")));
    txtLocalPath = new QLineEdit;
    txtLocalPath->setObjectName(QStringLiteral("txtLocalPath"));
    pathRow->addWidget(txtLocalPath, 1);
    pathRow->addWidget(sim::Button(QStringLiteral("浏览(&O)...")));
    dv->addLayout(pathRow);
    chpPPower = new QWidget;
    chpPPower->setObjectName(QStringLiteral("chpPPower"));
    auto* pg = new QGridLayout(chpPPower);
    pg->setContentsMargins(0, 0, 0, 0);
    // Of the six permission boxes, only ckScript is neither loaded nor stored.
    ckScript = new QCheckBox(QStringLiteral("脚本资源访问(&T)"));
    ckRead = new QCheckBox(QStringLiteral("读取(&R)"));
    ckWrite = new QCheckBox(QStringLiteral("写入(&W)"));
    ckBrowse = new QCheckBox(QStringLiteral("目录浏览(&B)"));
    ckLog = new QCheckBox(QStringLiteral("记录访问(&V)"));
    ckIndex = new QCheckBox(QStringLiteral("索引资源(&I)"));
    pg->addWidget(ckScript, 0, 0);
    pg->addWidget(ckRead, 1, 0);
    pg->addWidget(ckWrite, 2, 0);
    pg->addWidget(ckBrowse, 0, 1);
    pg->addWidget(ckLog, 1, 1);
    pg->addWidget(ckIndex, 2, 1);
    dv->addWidget(chpPPower);
    auto* app = new QGroupBox(QStringLiteral("应用程序设置"));
    auto* ag = new QGridLayout(app);
    ag->addWidget(new QLabel(QStringLiteral("应用程序名(&M)：")), 0, 0);
    txtAppName = new QLineEdit;
    txtAppName->setObjectName(QStringLiteral("txtAppName"));
    ag->addWidget(txtAppName, 0, 1);
    ag->addWidget(sim::Button(QStringLiteral("创建(&E)")), 0, 2);
    ag->addWidget(new QLabel(QStringLiteral("开始位置：")), 1, 0);
    lblStartPos = new QLabel(QStringLiteral("<默认网站>"));
    lblStartPos->setObjectName(QStringLiteral("lblStartPos"));
    // Plain text stops the leading '<' of '<默认网站>' from being taken as rich-text markup, so the
    // angle brackets and the alias after them show literally.
    lblStartPos->setTextFormat(Qt::PlainText);
    ag->addWidget(lblStartPos, 1, 1);
    btConfig = sim::Button(QStringLiteral("配置(&G)"), "btConfig");
    ag->addWidget(btConfig, 1, 2);
    ag->addWidget(new QLabel(QStringLiteral("执行权限(&P)：")), 2, 0);
    cbExecute = new QComboBox;
    cbExecute->setObjectName(QStringLiteral("cbExecute"));
    // These item texts are what LoadSettings matches and StoreSettings writes for the execute
    // permission.
    for (const char* p : iis::ExecutePermissions)
        cbExecute->addItem(QString::fromUtf8(p));
    ag->addWidget(cbExecute, 2, 1);
    ag->addWidget(new QLabel(QStringLiteral("应用程序池(&N)：")), 3, 0);
    auto* pool = new QComboBox;
    pool->addItem(QStringLiteral("DefaultAppPool"));
    ag->addWidget(pool, 3, 1);
    ag->addWidget(sim::Button(QStringLiteral("卸载(&L)")), 3, 2);
    dv->addWidget(app);
    dv->addStretch();
    pcProperty->addTab(dirPage, QStringLiteral("虚拟目录"));

    // ---- 文档
    auto* docPage = new QWidget;
    auto* docv = new QVBoxLayout(docPage);
    auto* enableDocs = new QCheckBox(QStringLiteral("启用默认内容文档(&C)"));
    enableDocs->setChecked(true);
    docv->addWidget(enableDocs);
    auto* listRow = new QHBoxLayout;
    ltbDefaultIndex = new QListWidget;
    ltbDefaultIndex->setObjectName(QStringLiteral("ltbDefaultIndex"));
    listRow->addWidget(ltbDefaultIndex, 1);
    auto* lb = new QVBoxLayout;
    btAddDoc = sim::Button(QStringLiteral("添加(&D)..."), "btAddDoc");
    btDelDoc = sim::Button(QStringLiteral("删除(&R)"), "btDelDoc");
    btUp = sim::Button(QStringLiteral("上移(&U)"), "btUp");
    btDown = sim::Button(QStringLiteral("下移(&V)"), "btDown");
    for (QPushButton* b : {btAddDoc, btDelDoc, btUp, btDown})
        lb->addWidget(b);
    lb->addStretch();
    listRow->addLayout(lb);
    docv->addLayout(listRow, 1);
    auto* footer = new QGroupBox;
    auto* fv = new QVBoxLayout(footer);
    fv->addWidget(new QCheckBox(QStringLiteral("启用文档页脚(&O)")));
    auto* footRow = new QHBoxLayout;
    footRow->addWidget(new QLineEdit, 1);
    footRow->addWidget(sim::Button(QStringLiteral("浏览(&B)...")));
    fv->addLayout(footRow);
    docv->addWidget(footer);
    pcProperty->addTab(docPage, QStringLiteral("文档"));

    // ---- 目录安全
    auto* secPage = new QWidget;
    auto* secv = new QVBoxLayout(secPage);
    auto* anon = new QGroupBox(QStringLiteral("匿名访问和验证控制"));
    auto* anh = new QHBoxLayout(anon);
    auto* anText = new QLabel(QStringLiteral("为此资源启用匿名访问及编辑验证方法。"));
    anText->setWordWrap(true);
    anh->addWidget(anText, 1);
    btEditAuth = sim::Button(QStringLiteral("编辑(&E)..."), "btEditAuth");
    anh->addWidget(btEditAuth);
    secv->addWidget(anon);
    auto* ipGroup = new QGroupBox(QStringLiteral("IP 地址及域名限制"));
    auto* iph = new QHBoxLayout(ipGroup);
    iph->addWidget(new QLabel(QStringLiteral("使用 IP 地址或 Internet 域名授权或拒绝对资源的访问。")), 1);
    iph->addWidget(sim::Button(QStringLiteral("编辑(&I)...")));
    // The IP restriction group is shown but disabled, so its edit button cannot be clicked.
    ipGroup->setEnabled(false);
    secv->addWidget(ipGroup);
    auto* secure = new QGroupBox(QStringLiteral("安全通信"));
    auto* sg = new QGridLayout(secure);
    sg->addWidget(new QLabel(QStringLiteral("访问资源时，要求安全通信并启用客户端证书。")), 0, 0, 3, 1);
    sg->addWidget(sim::Button(QStringLiteral("服务器证书(&S)...")), 0, 1);
    sg->addWidget(sim::Button(QStringLiteral("查看证书(&V)...")), 1, 1);
    sg->addWidget(sim::Button(QStringLiteral("编辑(&D)...")), 2, 1);
    secv->addWidget(secure);
    secv->addStretch();
    pcProperty->addTab(secPage, QStringLiteral("目录安全"));

    std::tie(btOK, btCancel, btApply) = sim::OkCancelApply("btOK", "btCancel", "btApply");
    sim::SheetLayout(this, pcProperty,
                     sim::ButtonRow({btOK, btCancel, btApply, sim::Button(QStringLiteral("帮助"))}),
                     std::nullopt);
    sim::UseDialogKeys(this, btOK);
    sim::ShowMnemonics(this);

    // OK stores before closing, whereas Apply stores and leaves the dialog open.
    connect(btOK, &QPushButton::clicked, this, [this] {
        StoreSettings();
        close();
    });
    connect(btApply, &QPushButton::clicked, this, &TfrmIISProperty::StoreSettings);
    connect(btCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btConfig, &QPushButton::clicked, this, [this] { openSubDialog<TfrmIISAppConfig>(this); });
    connect(btEditAuth, &QPushButton::clicked, this, [this] { openSubDialog<TfrmIdentityValidate>(this); });
    connect(btAddDoc, &QPushButton::clicked, this, &TfrmIISProperty::btAddDocClick);
    connect(btDelDoc, &QPushButton::clicked, this, &TfrmIISProperty::btDelDocClick);
    connect(btUp, &QPushButton::clicked, this, &TfrmIISProperty::btUpClick);
    connect(btDown, &QPushButton::clicked, this, &TfrmIISProperty::btDownClick);
}

void TfrmIISProperty::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps unsaved edits rather than reloading over them.
    if (!e->spontaneous())
        LoadSettings();
}

void TfrmIISProperty::LoadSettings()
{
    const iis::Settings& s = IISSettings();
    // Each load returns to the first tab.
    pcProperty->setCurrentIndex(0);
    txtLocalPath->setText(s.value(iis::LocalPath));
    // The application name shows the trimmed alias, while the start label appends the alias as
    // stored; alias 'shop' gives '<默认网站>\shop'.
    txtAppName->setText(s.value(iis::Alias).trimmed());
    lblStartPos->setText(QStringLiteral("<默认网站>\\") + s.value(iis::Alias));
    // These five boxes compare against the exact text True, so an empty value, another letter case
    // or any other text leaves a box unchecked.
    ckRead->setChecked(s.value(iis::Read) == QLatin1String("True"));
    ckWrite->setChecked(s.value(iis::Write) == QLatin1String("True"));
    ckBrowse->setChecked(s.value(iis::DirectoryBrowsing) == QLatin1String("True"));
    ckLog->setChecked(s.value(iis::LogVisits) == QLatin1String("True"));
    ckIndex->setChecked(s.value(iis::IndexResource) == QLatin1String("True"));
    // findText returns -1 when the stored permission is not one of the combo's items, including an
    // empty value, and the first item is selected instead.
    const int item = cbExecute->findText(s.value(iis::ExecutePermission));
    cbExecute->setCurrentIndex(item >= 0 ? item : 0);
    // Clearing first keeps repeated shows from appending the list twice. A stored
    // 'index.htm#default.asp' yields two rows in that order.
    ltbDefaultIndex->clear();
    ltbDefaultIndex->addItems(delimited::Split(s.value(iis::DefaultDocuments), QLatin1Char('#')));
}

void TfrmIISProperty::StoreSettings()
{
    iis::Settings& s = IISSettings();
    // The application name field is written to the alias key, so editing it renames the alias in
    // the table; this method does not touch the tree.
    s[iis::Alias] = txtAppName->text().trimmed();
    s[iis::LocalPath] = txtLocalPath->text().trimmed();
    s[iis::IndexResource] = iis::TruthText(ckIndex->isChecked());
    s[iis::Write] = iis::TruthText(ckWrite->isChecked());
    s[iis::LogVisits] = iis::TruthText(ckLog->isChecked());
    s[iis::Read] = iis::TruthText(ckRead->isChecked());
    s[iis::DirectoryBrowsing] = iis::TruthText(ckBrowse->isChecked());
    s[iis::ExecutePermission] = cbExecute->currentText();
    QStringList docs;
    for (int i = 0; i < ltbDefaultIndex->count(); ++i)
        docs << ltbDefaultIndex->item(i)->text();
    // Rows are joined in display order, so moves made with the up and down buttons change the
    // stored order.
    s[iis::DefaultDocuments] = delimited::Join(docs, QLatin1Char('#'));
}

void TfrmIISProperty::btAddDocClick()
{
    QString doc;
    // doc starts empty, so the input box opens with no text.
    if (!InputBox(this, QStringLiteral("添加内容页"), QStringLiteral("默认内容页"), doc))
        return; // cancelled: nothing is added
    // Blank input is ignored, but a non-blank entry is added untrimmed.
    if (doc.trimmed().isEmpty())
        return;
    // Duplicates are found by exact text, so 'a.htm', ' a.htm' and 'A.htm' count as different
    // entries.
    for (int i = 0; i < ltbDefaultIndex->count(); ++i)
        if (ltbDefaultIndex->item(i)->text() == doc)
            return;
    ltbDefaultIndex->addItem(doc);
}

void TfrmIISProperty::btDelDocClick()
{
    const int row = ltbDefaultIndex->currentRow();
    // Deletion needs a current row whose item is also selected, so a current but deselected row is
    // left alone. takeItem hands ownership of the item back, hence the delete.
    if (row >= 0 && ltbDefaultIndex->currentItem() && ltbDefaultIndex->currentItem()->isSelected())
        delete ltbDefaultIndex->takeItem(row);
}

void TfrmIISProperty::btUpClick()
{
    const int row = ltbDefaultIndex->currentRow();
    // row is -1 when there is no current item and 0 at the top; in both cases the item has nowhere
    // to go.
    if (row < 1)
        return;
    // Taking and then reinserting moves the item itself. Making it current again lets repeated
    // clicks keep moving it: row 2 goes to 1, then to 0, then stops.
    QListWidgetItem* item = ltbDefaultIndex->takeItem(row);
    ltbDefaultIndex->insertItem(row - 1, item);
    ltbDefaultIndex->setCurrentRow(row - 1);
}

void TfrmIISProperty::btDownClick()
{
    const int row = ltbDefaultIndex->currentRow();
    // With three rows, row 2 is the last and is not moved. An empty list gives row -1, which the
    // first test catches.
    if (row < 0 || row >= ltbDefaultIndex->count() - 1)
        return;
    QListWidgetItem* item = ltbDefaultIndex->takeItem(row);
    ltbDefaultIndex->insertItem(row + 1, item);
    ltbDefaultIndex->setCurrentRow(row + 1);
}
