/*
 * Runs a five-page wizard on a QStackedWidget that collects a virtual directory alias, a content
 * path and three access rights. showPage and updateButtons keep the Back, Next and Cancel buttons
 * in step with the 1-based page number from Page(), and typing in either edit re-runs
 * updateButtons. Nothing reaches IISSettings until Next is clicked on the last page. There
 * btNextClick writes five values and, when SetTarget supplied a manager, asks it to add the
 * directory node. Every show returns to the first page, but the edits and boxes keep their
 * contents.
 */
#include "simulation/iis/ufrmIISGuide.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "simulation/desktop/SimDialog.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/iis/IISSettings.h"
#include "simulation/iis/ufrmIIS.h"

namespace {

// Must equal the number of pages added in the constructor, because Page, showPage and
// updateButtons all treat this value as the finish page.
constexpr int kPageCount = 5;

// A page: a white heading band with its title and explanation, then the body.
QWidget* makePage(const QString& title, const QString& text, QWidget* body = nullptr)
{
    // The heading band is white and a fixed 60 pixels tall. It needs autoFillBackground for the
    // palette's Window colour to be painted. The content layout gets stretch 1 so it, not the
    // heading, takes any extra height.
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    auto* head = new QFrame;
    head->setAutoFillBackground(true);
    QPalette pal = head->palette();
    pal.setColor(QPalette::Window, Qt::white);
    head->setPalette(pal);
    head->setFixedHeight(60);
    auto* hv = new QVBoxLayout(head);
    auto* t = new QLabel(title);
    t->setFont(sim::SongFont(12, true));
    hv->addWidget(t);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    v->addWidget(head);
    v->addWidget(line);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(40, 10, 40, 10);
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    content->addWidget(l);
    // The welcome and finish pages pass no body, so they show only the explanation text above the
    // stretch.
    if (body)
        content->addWidget(body);
    content->addStretch();
    v->addLayout(content, 1);
    return page;
}

QWidget* labelled(const QString& caption, QLineEdit* edit)
{
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 10, 0, 0);
    v->addWidget(new QLabel(caption));
    v->addWidget(edit);
    return w;
}

} // namespace

TfrmIISGuide::TfrmIISGuide(QWidget* parent) : QDialog(parent)
{
    sim::FrameSheet(this, {"frmIISGuide", QStringLiteral("虚拟目录创建向导"), QSize(471, 341)});
    sim::Ref<TfrmIISGuide>() = this;

    pages = new QStackedWidget;
    pages->setObjectName(QStringLiteral("pages"));
    pages->addWidget(
        makePage(QStringLiteral("欢迎使用虚拟目录创建向导"),
                 QStringLiteral("此向导帮助您在网站上创建虚拟目录。\n\n要继续，请单击“下一步”。")));
    txtAlias = new QLineEdit;
    txtAlias->setObjectName(QStringLiteral("txtAlias"));
    pages->addWidget(makePage(QStringLiteral("虚拟目录别名"),
                              QStringLiteral("为虚拟目录指定一个短名称或别名。"),
                              labelled(QStringLiteral("别名(&A)："), txtAlias)));
    txtPath = new QLineEdit;
    txtPath->setObjectName(QStringLiteral("txtPath"));
    pages->addWidget(makePage(QStringLiteral("网站内容目录"), QStringLiteral("输入内容所在目录的路径。"),
                              labelled(QStringLiteral("路径(&P)："), txtPath)));
    chgPower = new QWidget;
    chgPower->setObjectName(QStringLiteral("chgPower"));
    auto* cv = new QVBoxLayout(chgPower);
    ckRead = new QCheckBox(QStringLiteral("读取(&R)"));
    ckWrite = new QCheckBox(QStringLiteral("写入(&W)"));
    ckBrowse = new QCheckBox(QStringLiteral("目录浏览(&O)"));
    for (QCheckBox* c : {ckRead, ckWrite, ckBrowse})
        cv->addWidget(c);
    pages->addWidget(makePage(QStringLiteral("虚拟目录访问权限"),
                              QStringLiteral("设置虚拟目录的访问权限。\n允许下列权限："), chgPower));
    pages->addWidget(makePage(QStringLiteral("已成功完成虚拟目录创建向导。"),
                              QStringLiteral("要关闭此向导，请单击“完成”。")));

    btBack = sim::Button(QStringLiteral("< 上一步"), "btBack");
    btNext = sim::Button(QStringLiteral("下一步 >"), "btNext");
    btCancel = sim::Button(QStringLiteral("取消"), "btCancel");
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 6, 10, 10);
    buttons->addStretch();
    buttons->addWidget(btBack);
    buttons->addWidget(btNext);
    buttons->addSpacing(10);
    buttons->addWidget(btCancel);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(pages, 1);
    v->addWidget(line);
    v->addLayout(buttons);
    sim::UseDialogKeys(this);

    // Only Read starts from the table; Write and Directory browsing always start unchecked.
    ckRead->setChecked(iis::IsChecked(IISSettings().value(iis::Read), true));

    connect(btBack, &QPushButton::clicked, this, &TfrmIISGuide::btBackClick);
    connect(btNext, &QPushButton::clicked, this, &TfrmIISGuide::btNextClick);
    connect(btCancel, &QPushButton::clicked, this, &TfrmIISGuide::btCancelClick);
    connect(txtAlias, &QLineEdit::textChanged, this, &TfrmIISGuide::updateButtons);
    connect(txtPath, &QLineEdit::textChanged, this, &TfrmIISGuide::updateButtons);

    // Sets the button states before the first show; showEvent repeats this each time the wizard is
    // shown.
    showPage(1);
}

void TfrmIISGuide::SetTarget(TfrmIIS* manager, QTreeWidgetItem* parent)
{
    m_manager = manager;
    m_parentNode = parent;
}

int TfrmIISGuide::Page() const { return pages->currentIndex() + 1; }

void TfrmIISGuide::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    showPage(1);
}

void TfrmIISGuide::showPage(int page)
{
    // page is 1-based and is clamped to 1..kPageCount before it becomes a stack index. For
    // example, showPage(5) selects index 4 and relabels Next as the finish button.
    pages->setCurrentIndex(qBound(1, page, kPageCount) - 1);
    btNext->setText(page == kPageCount ? QStringLiteral("完成") : QStringLiteral("下一步 >"));
    updateButtons();
    if (page == 2)
        txtAlias->setFocus();
    else if (page == 3)
        txtPath->setFocus();
}

void TfrmIISGuide::updateButtons()
{
    const int page = Page();
    // Back is off on the first and last pages, and Cancel is off on the last page, so only the
    // finish button or closing the window ends the wizard from there. On pages 2 and 3, Next needs
    // non-blank text: an alias of three spaces trims to empty and keeps Next disabled.
    btBack->setEnabled(page != 1 && page != kPageCount);
    btCancel->setEnabled(page != kPageCount);
    if (page == 2)
        btNext->setEnabled(!txtAlias->text().trimmed().isEmpty());
    else if (page == 3)
        btNext->setEnabled(!txtPath->text().trimmed().isEmpty());
    else
        btNext->setEnabled(true);
}

void TfrmIISGuide::btBackClick()
{
    // Uses the same guard as the button state, so a programmatic click on page 1 or 5 does
    // nothing.
    if (Page() > 1 && Page() < kPageCount)
        showPage(Page() - 1);
}

void TfrmIISGuide::btNextClick()
{
    const int page = Page();
    // On page 4, Next calls showPage(5). A second click finds page equal to kPageCount and falls
    // through to the store below.
    if (page < kPageCount) {
        showPage(page + 1);
        return;
    }
    // "完成": only now does the new directory exist, in the table and in the tree.
    iis::Settings& s = IISSettings();
    // Alias and path are stored trimmed, and the three access rights become truth text from their
    // boxes.
    s[iis::Alias] = txtAlias->text().trimmed();
    s[iis::LocalPath] = txtPath->text().trimmed();
    s[iis::Read] = iis::TruthText(ckRead->isChecked());
    s[iis::Write] = iis::TruthText(ckWrite->isChecked());
    s[iis::DirectoryBrowsing] = iis::TruthText(ckBrowse->isChecked());
    // Without SetTarget only the table changes, and no tree node is added.
    if (m_manager)
        m_manager->AddVirtualDirectory(m_parentNode, txtAlias->text());
    close();
}

void TfrmIISGuide::btCancelClick() { close(); }
